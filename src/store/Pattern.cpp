/*
 * Folds text to case-folded UTF-8 and matches folded text against patterns in which '*' stands for
 * any run of characters and '?' for any one character. The constructor folds the pattern and
 * splits it at each '*' into pieces: the first must stand at the text's start unless the pattern
 * begins with '*', the last at its end unless it ends with '*', and each one between is found at
 * its earliest end after the one before. A piece without '?' is found by substring search, and one
 * with '?' by a Shift-And automaton built in makePiece. Text given to matches is compared byte for
 * byte with the folded pieces, so it must already be folded.
 */
#include "Pattern.h"

#include "base/TextFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char AnyOne = '?';
// Literals up to this length are found by the library's plain search, at most this many comparisons
// per byte of text, which beats a two-way search's set-up on short texts.
constexpr size_t ShortLiteral = 32;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

size_t charLength(std::string_view text, size_t pos) {
    size_t end = pos + 1;
    while (end < text.size() && isContinuation(static_cast<unsigned char>(text[end])))
        ++end;
    return end - pos;
}

// Text that is not valid UTF-8 is decoded leniently and folded whole.
std::string foldLeniently(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded().toStdString();
}

// The character at pos and its length in bytes; a byte that starts no character stands alone.
char32_t decode(std::string_view text, size_t pos, size_t* length) {
    const auto c = static_cast<unsigned char>(text[pos]);
    *length = charLength(text, pos);
    // An ASCII byte or a lone continuation byte is returned as it is; a run of continuation bytes
    // without a lead, or a sequence longer than four bytes, gives 0xFFFD.
    if (c < 0xC0 || *length > 4)
        return *length == 1 ? c : 0xFFFD;
    // Shifting 0x7F right by the length keeps the lead byte's payload: for C3 A9 the mask is 0x1F,
    // giving 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = c & (0x7F >> *length);
    for (size_t k = 1; k < *length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    return code;
}

} // namespace

std::string foldText(QStringView text) {
    return foldUtf8(TextFile::toUtf8(text).toStdString());
}

std::string foldUtf8(std::string_view utf8) {
    // One code point at a time with the library's own folding; the same result as folding the whole
    // string, without building one. Anything that is not valid UTF-8 takes the slow, forgiving road.
    std::string folded;
    folded.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
            ++i;
            continue;
        }
        // The length comes from the lead byte alone. A continuation byte in lead position (0x80 to
        // 0xBF) has none, and that case, a cut-off sequence or a wrong follower sends the whole
        // text to foldLeniently.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > utf8.size())
            return foldLeniently(utf8);
        char32_t code = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if (!isContinuation(next))
                return foldLeniently(utf8);
            code = (code << 6) | (next & 0x3F);
        }
        const char32_t lower = QChar::toCaseFolded(code);
        // An unchanged character keeps its own bytes; a changed one is encoded again, as "É" (C3
        // 89, 0xC9) becomes 0xE9, written C3 A9.
        if (lower == code) {
            folded.append(utf8.substr(i, static_cast<size_t>(length)));
        } else {
            const QString one = QString::fromUcs4(&lower, 1);
            folded += one.toStdString();
        }
        i += static_cast<size_t>(length);
    }
    return folded;
}

Pattern::Pattern(const QString& pattern) {
    m_hasStar = pattern.contains(QLatin1Char('*'));
    m_anchoredStart = !pattern.startsWith(QLatin1Char('*'));
    m_anchoredEnd = !pattern.endsWith(QLatin1Char('*'));
    const std::string folded = foldText(pattern);
    size_t start = 0;
    // The bound is <= so that the piece after the last '*' is read. With a star, empty pieces are
    // dropped; without one, the whole pattern, even empty, is the only piece. "*ab*c" gives the
    // pieces "ab" and "c", anchored at the end only.
    while (start <= folded.size()) {
        size_t star = folded.find('*', start);
        if (star == std::string::npos)
            star = folded.size();
        if (star > start || !m_hasStar)
            m_pieces.push_back(makePiece(folded.substr(start, star - start)));
        start = star + 1;
    }
    for (const Piece& piece : m_pieces)
        if (piece.longest.size() > m_required.size())
            m_required = piece.longest;
}

Pattern::Piece Pattern::makePiece(std::string bytes) {
    Piece piece;
    piece.bytes = std::move(bytes);
    const std::string& b = piece.bytes;
    std::vector<std::pair<char32_t, size_t>> literals; // non-ASCII characters and their places
    size_t runStart = 0;
    size_t longestStart = 0;
    size_t longestLength = 0;
    size_t runLength = 0; // in characters
    for (size_t pos = 0; pos < b.size(); ++piece.chars) {
        size_t length = 0;
        const char32_t c = decode(b, pos, &length);
        if (c == static_cast<char32_t>(AnyOne)) {
            piece.hasAny = true;
            runStart = pos + 1;
            runLength = 0;
        } else {
            ++runLength;
            if (c >= 0x80)
                literals.emplace_back(c, piece.chars);
            // Run lengths are counted in bytes from the run's start; for "ab?cde" the longest run
            // is "cde", with three characters (a, b and ?) before it.
            if (pos + length - runStart > longestLength) {
                longestStart = runStart;
                longestLength = pos + length - runStart;
                piece.charsBeforeLongest = piece.chars + 1 - runLength;
            }
        }
        pos += length;
    }
    piece.longest = b.substr(longestStart, longestLength);
    if (!piece.hasAny)
        return piece;

    // Shift-And: bit j of a character's row is set when place j of the piece accepts that character.
    piece.words = (piece.chars + 63) / 64;
    const size_t words = piece.words;
    piece.any.assign(words, 0);
    piece.ascii.assign(128 * words, 0);
    size_t place = 0;
    for (size_t pos = 0; pos < b.size(); ++place) {
        size_t length = 0;
        const char32_t c = decode(b, pos, &length);
        const std::uint64_t bit = std::uint64_t{1} << (place % 64);
        if (c == static_cast<char32_t>(AnyOne))
            piece.any[place / 64] |= bit;
        else if (c < 0x80)
            piece.ascii[c * words + place / 64] |= bit;
        pos += length;
    }
    for (size_t row = 0; row < 128; ++row)
        for (size_t w = 0; w < words; ++w)
            piece.ascii[row * words + w] |= piece.any[w];
    // Sorting brings equal characters together, so each distinct non-ASCII character gets one row
    // that starts as a copy of the '?' places, and nonAscii stays sorted for the binary search in
    // rowOf.
    std::sort(literals.begin(), literals.end());
    for (const auto& [c, at] : literals) {
        if (piece.nonAscii.empty() || piece.nonAscii.back().first != c) {
            piece.nonAscii.emplace_back(c, piece.rows.size());
            piece.rows.insert(piece.rows.end(), piece.any.begin(), piece.any.end());
        }
        piece.rows[piece.nonAscii.back().second + at / 64] |= std::uint64_t{1} << (at % 64);
    }
    return piece;
}

// Compares the piece byte for byte from pos, '?' taking one whole character; returns the position
// after the piece, or npos when the text ends early or a byte differs.
size_t Pattern::matchAt(const Piece& piece, std::string_view text, size_t pos) {
    for (char p : piece.bytes) {
        if (pos >= text.size())
            return std::string::npos;
        if (p == AnyOne)
            pos += charLength(text, pos);
        else if (text[pos++] != p)
            return std::string::npos;
    }
    return pos;
}

size_t Pattern::find(std::string_view text, std::string_view literal, size_t from) {
    if (literal.size() <= ShortLiteral)
        return text.find(literal, from);
    const void* at = memmem(text.data() + from, text.size() - from, literal.data(), literal.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : std::string::npos;
}

// Returns the earliest end of an occurrence at or after from; ending as early as possible leaves
// the most text for the pieces that follow.
size_t Pattern::findEnd(const Piece& piece, std::string_view text, size_t from) {
    if (piece.hasAny)
        return findEndWithAny(piece, text, from);
    const size_t at = find(text, piece.bytes, from);
    return at == std::string::npos ? at : at + piece.bytes.size();
}

size_t Pattern::firstStart(const Piece& piece, std::string_view text, size_t from) {
    if (piece.longest.empty())
        return from;
    // A match holds the longest literal run, the piece's characters before that run ahead of it.
    const size_t at = find(text, piece.longest, from);
    if (at == std::string::npos)
        return at;
    // No match can start earlier, since its run would be an occurrence before at. Stepping back
    // charsBeforeLongest characters, never behind from, gives the earliest start: for "ab?cde"
    // with "cde" at 10 in ASCII text, that is 7.
    size_t start = at;
    for (size_t k = 0; k < piece.charsBeforeLongest && start > from; ++k) {
        do
            --start;
        while (start > from && isContinuation(static_cast<unsigned char>(text[start])));
    }
    return start;
}

// The automaton reads the text once. Whenever no partial match is alive it skips ahead to the next
// place a match can start, never behind the character it has read last.
size_t Pattern::findEndWithAny(const Piece& piece, std::string_view text, size_t from) {
    const size_t words = piece.words;
    const size_t lastWord = (piece.chars - 1) / 64;
    const std::uint64_t lastBit = std::uint64_t{1} << ((piece.chars - 1) % 64);
    // Reads one character, moves pos past it and returns its row; a non-ASCII character the piece
    // does not name gets the row of the '?' places only.
    auto rowOf = [&piece, words](std::string_view t, size_t& pos) -> const std::uint64_t* {
        const auto c = static_cast<unsigned char>(t[pos]);
        if (c < 0x80) {
            ++pos;
            return &piece.ascii[c * words];
        }
        size_t length = 0;
        const char32_t code = decode(t, pos, &length);
        pos += length;
        const auto at = std::lower_bound(piece.nonAscii.begin(), piece.nonAscii.end(), std::make_pair(code, size_t{0}));
        return at != piece.nonAscii.end() && at->first == code ? &piece.rows[at->second] : piece.any.data();
    };
    if (words == 1) {
        std::uint64_t state = 0;
        for (size_t pos = from; pos < text.size();) {
            if (state == 0 && (pos = firstStart(piece, text, pos)) == std::string::npos)
                return pos;
            // Shifting in a 1 starts a partial match at every character. For "a?c" on "xabc", the
            // search first skips to "a" at 1; the states are then 1, 2 and 4, and bit 2, the last
            // place, ends the match at 4.
            state = ((state << 1) | 1) & *rowOf(text, pos);
            if (state & lastBit)
                return pos;
        }
        return std::string::npos;
    }
    std::vector<std::uint64_t> state(words, 0);
    bool alive = false;
    for (size_t pos = from; pos < text.size();) {
        if (!alive && (pos = firstStart(piece, text, pos)) == std::string::npos)
            return pos;
        const std::uint64_t* row = rowOf(text, pos);
        std::uint64_t carry = 1;
        alive = false;
        for (size_t w = 0; w < words; ++w) {
            const std::uint64_t out = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & row[w];
            alive = alive || state[w] != 0;
            carry = out;
        }
        if (state[lastWord] & lastBit)
            return pos;
    }
    return std::string::npos;
}

bool Pattern::matches(std::string_view text) const {
    if (!m_hasStar)
        return matchAt(m_pieces.front(), text, 0) == text.size();
    size_t pos = 0;
    size_t first = 0;
    size_t last = m_pieces.size();
    if (m_anchoredStart) {
        pos = matchAt(m_pieces.front(), text, 0);
        if (pos == std::string::npos)
            return false;
        first = 1;
    }
    if (m_anchoredEnd)
        --last;
    for (size_t i = first; i < last; ++i) {
        pos = findEnd(m_pieces[i], text, pos);
        if (pos == std::string::npos)
            return false;
    }
    if (!m_anchoredEnd)
        return true;
    // The tail has a fixed number of characters, so it can only start that many characters before the end.
    const Piece& tail = m_pieces.back();
    // Example: for "a*a" on "a" the first piece ends at 1, so stepping back one character would
    // take the tail behind it, and the match fails.
    size_t start = text.size();
    for (size_t k = 0; k < tail.chars; ++k) {
        if (start <= pos)
            return false;
        do
            --start;
        while (start > pos && isContinuation(static_cast<unsigned char>(text[start])));
    }
    return matchAt(tail, text, start) == text.size();
}
