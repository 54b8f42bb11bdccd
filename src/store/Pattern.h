#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Folds a text for comparison without regard to letter case (Unicode simple case folding), as
// UTF-8. Every tagline and pattern is compared and matched in this form, through foldUtf8 alone.
std::string foldText(QStringView text);
std::string foldUtf8(std::string_view utf8);

// The search pattern language: "*" is any run of characters, "?" exactly one character, every
// other character itself; letters match without regard to case.
//
// Matching runs on folded UTF-8. The pattern is cut at its stars into pieces; each piece is found
// at its earliest place after the previous one, which is exact for this language, and the text is
// read once from left to right. A literal of up to 32 bytes is found by std::string_view::find (at
// most 32 comparisons per byte), a longer one by memmem (two-way, linear); a piece with "?" by a
// bit-parallel automaton over the text's characters, one 64-bit word per 64 characters of the piece.
// For a text of n bytes and a pattern of m characters the time is therefore O(n + m) when every
// piece with "?" is at most 64 characters long, and O(n * m / 64) at worst.
class Pattern {
public:
    explicit Pattern(const QString& pattern);
    bool matches(std::string_view folded) const;
    // Folded bytes that every matching text holds (the longest run of characters without a wildcard),
    // for finding candidates fast; empty when the pattern has none.
    std::string_view requiredLiteral() const { return m_required; }
    // Whether a text matches exactly when it holds requiredLiteral(): a pattern "*literal*".
    bool isContains() const {
        return m_pieces.size() == 1 && !m_anchoredStart && !m_anchoredEnd && !m_pieces[0].hasAny;
    }

private:
    struct Piece {
        std::string bytes; // '?' marks "any one character"
        size_t chars = 0;  // its length in characters
        bool hasAny = false;
        std::string longest; // its longest literal run: a text without it cannot hold the piece
        size_t charsBeforeLongest = 0;
        // The automaton for a piece with '?': for each character, the pattern places it may fill.
        size_t words = 0;
        std::vector<std::uint64_t> ascii;                  // 128 rows of `words`
        std::vector<std::uint64_t> any;                    // the places of '?'
        std::vector<std::pair<char32_t, size_t>> nonAscii; // sorted; the row's start in `rows`
        std::vector<std::uint64_t> rows;
    };
    static Piece makePiece(std::string bytes);
    // The end of a match of the piece that starts at pos exactly, or npos.
    static size_t matchAt(const Piece& piece, std::string_view text, size_t pos);
    // The end of the earliest match of the piece at or after from, or npos.
    static size_t findEnd(const Piece& piece, std::string_view text, size_t from);
    static size_t findEndWithAny(const Piece& piece, std::string_view text, size_t from);
    // The first place at or after from where a match of a piece with '?' can start, or npos.
    static size_t firstStart(const Piece& piece, std::string_view text, size_t from);
    static size_t find(std::string_view text, std::string_view literal, size_t from);

    std::vector<Piece> m_pieces;
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
    bool m_hasStar = false;
    std::string m_required;
};
