#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// Folds a text for comparison without regard to letter case (Unicode simple case folding), as
// UTF-8. Every tagline and pattern is compared and matched in this form, through foldUtf8 alone.
std::string foldText(QStringView text);
std::string foldUtf8(std::string_view utf8);

// The search pattern language: "*" is any run of characters, "?" exactly one character, every
// other character itself; letters match without regard to case.
//
// Matching runs on folded UTF-8. The pattern is cut at its stars into pieces; each piece is found
// at its leftmost place after the previous one, which is exact for this language and keeps the
// work linear in the text for every pattern.
class Pattern {
public:
    explicit Pattern(const QString& pattern);
    bool matches(std::string_view folded) const;

private:
    struct Piece {
        std::string bytes; // '?' marks "any one character"
        bool hasAny = false;
        size_t leadingAny = 0; // how many '?' the piece starts with
        std::string anchor;    // the literal run after them, found fast to place the piece
    };
    // Length in bytes of a match of the piece starting at pos, or npos.
    static size_t matchAt(const Piece& piece, std::string_view text, size_t pos);
    static size_t find(const Piece& piece, std::string_view text, size_t from, size_t* end);

    std::vector<Piece> m_pieces;
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
    bool m_hasStar = false;
};
