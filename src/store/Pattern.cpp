#include "Pattern.h"

#include "base/TextFile.h"

#include <algorithm>

namespace {

constexpr char AnyOne = '?';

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
    while (start <= folded.size()) {
        size_t star = folded.find('*', start);
        if (star == std::string::npos)
            star = folded.size();
        Piece piece;
        piece.bytes = folded.substr(start, star - start);
        piece.hasAny = piece.bytes.find(AnyOne) != std::string::npos;
        piece.leadingAny = std::min(piece.bytes.find_first_not_of(AnyOne), piece.bytes.size());
        const size_t anchorEnd = piece.bytes.find(AnyOne, piece.leadingAny);
        piece.anchor = piece.bytes.substr(
            piece.leadingAny, anchorEnd == std::string::npos ? std::string::npos : anchorEnd - piece.leadingAny);
        if (!piece.bytes.empty() || !m_hasStar)
            m_pieces.push_back(std::move(piece));
        start = star + 1;
    }
}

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

size_t Pattern::find(const Piece& piece, std::string_view text, size_t from, size_t* end) {
    if (!piece.hasAny) {
        const size_t at = text.find(piece.bytes, from);
        if (at != std::string_view::npos)
            *end = at + piece.bytes.size();
        return at;
    }
    if (piece.anchor.empty()) {
        for (size_t pos = from; pos < text.size(); pos += charLength(text, pos)) {
            const size_t stop = matchAt(piece, text, pos);
            if (stop != std::string::npos) {
                *end = stop;
                return pos;
            }
        }
        return std::string::npos;
    }
    // Jump between places of the literal anchor; the piece can only start the leading '?' count of
    // characters before one.
    for (size_t at = text.find(piece.anchor, from); at != std::string_view::npos;
         at = text.find(piece.anchor, at + 1)) {
        size_t start = at;
        size_t back = 0;
        while (back < piece.leadingAny && start > from) {
            do
                --start;
            while (start > from && isContinuation(static_cast<unsigned char>(text[start])));
            ++back;
        }
        if (back < piece.leadingAny)
            continue;
        const size_t stop = matchAt(piece, text, start);
        if (stop != std::string::npos) {
            *end = stop;
            return start;
        }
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
        size_t end = 0;
        if (find(m_pieces[i], text, pos, &end) == std::string::npos)
            return false;
        pos = end;
    }
    if (!m_anchoredEnd)
        return true;
    const Piece& tail = m_pieces.back();
    if (!tail.hasAny)
        return text.size() >= pos + tail.bytes.size() && text.ends_with(tail.bytes);
    // A '?' spans one to four bytes, so the tail can only start in a short window before the end.
    const size_t longest = tail.bytes.size() * 4;
    size_t start = text.size() > pos + longest ? text.size() - longest : pos;
    while (start < text.size() && isContinuation(static_cast<unsigned char>(text[start])))
        ++start;
    for (; start <= text.size(); start += start < text.size() ? charLength(text, start) : 1)
        if (matchAt(tail, text, start) == text.size())
            return true;
    return false;
}
