#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CopiedTexts;
class Pattern;

// Matches texts as stored against a pattern, as Pattern::matches does on their folded form, without
// folding most of them. An ASCII text is first searched for the pattern's required literal without
// regard to case, sixteen bytes at a time; only one that holds it is folded and matched, and for a
// pattern "*literal*" finding it is the match. A text with other characters is folded and matched
// whole, since folding may turn them into ASCII letters (the Kelvin sign into "k").
class TextMatcher {
public:
    explicit TextMatcher(const Pattern& pattern);
    bool matches(std::string_view utf8, bool ascii);
    // A stored text folded as Pattern matches it, in buffer when that takes a copy: an ASCII text has
    // only its capitals lowered, eight bytes at a time.
    static std::string_view fold(std::string_view utf8, bool ascii, std::vector<char>& buffer);
    // Calls found with each live entry of texts in [from, to) that matches, in order.
    void scan(const CopiedTexts& texts, size_t from, size_t to, const std::function<void(size_t)>& found);

private:
    static const std::vector<std::string>& foldingIntoAscii();
    bool otherMayMatch(std::string_view utf8) const;
    bool holdsLiteral(std::string_view ascii) const;
    // The first place at or after from where the literal stands, in any case; npos if none.
    size_t findLiteral(std::string_view text, size_t from) const;

    const Pattern& m_pattern;
    std::string m_literal;   // folded, so lower case
    std::string m_caseBits;  // 0x20 where the literal has a letter, so that either case matches
    bool m_asciiCannotMatch; // the literal has a character that no ASCII text folds to
    bool m_literalIsMatch;
    std::vector<char> m_buffer;
};
