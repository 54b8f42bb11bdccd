#include "Pattern.h"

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

} // namespace

std::string foldText(QStringView text) {
    return text.toString().toCaseFolded().toStdString();
}

std::string foldUtf8(std::string_view utf8) {
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return foldText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    std::string folded(utf8);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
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
        Piece piece{folded.substr(start, star - start)};
        piece.hasAny = piece.bytes.find(AnyOne) != std::string::npos;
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
    for (size_t pos = from; pos < text.size(); pos += charLength(text, pos)) {
        const size_t stop = matchAt(piece, text, pos);
        if (stop != std::string::npos) {
            *end = stop;
            return pos;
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
