#include "TextMatcher.h"

#include "store/Pattern.h"

#include <QChar>
#include <QString>

#include "CopiedTexts.h"
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ASCII capitals to small letters, eight bytes at a time.
std::string_view lowerAscii(std::string_view ascii, std::vector<char>& buffer) {
    if (buffer.size() < ascii.size() + 8)
        buffer.resize(ascii.size() + 8);
    constexpr std::uint64_t High = 0x8080808080808080ull;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
    const char* from = ascii.data();
    char* to = buffer.data();
    size_t i = 0;
    for (; i + 8 <= ascii.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        // Per byte: the high bit of atLeastA is set from 'A' on, that of pastZ from '[' on.
        const std::uint64_t seven = word & Low7;
        const std::uint64_t atLeastA = seven + 0x3f3f3f3f3f3f3f3full;
        const std::uint64_t pastZ = seven + 0x2525252525252525ull;
        word |= (atLeastA & ~pastZ & ~word & High) >> 2;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < ascii.size(); ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        to[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) ? 32 : 0));
    }
    return {to, ascii.size()};
}

} // namespace

TextMatcher::TextMatcher(const Pattern& pattern) : m_pattern(pattern), m_literal(pattern.requiredLiteral()) {
    m_asciiCannotMatch = false;
    for (const char c : m_literal) {
        const auto u = static_cast<unsigned char>(c);
        m_asciiCannotMatch = m_asciiCannotMatch || u >= 0x80;
        m_caseBits.push_back(u >= 'a' && u <= 'z' ? 0x20 : 0);
    }
    m_literalIsMatch = pattern.isContains();
}

// The characters beyond ASCII that fold into ASCII (the Kelvin sign, the long s), as UTF-8. Case
// folding maps no character above the supplementary multilingual plane.
const std::vector<std::string>& TextMatcher::foldingIntoAscii() {
    static const std::vector<std::string> found = [] {
        std::vector<std::string> list;
        for (char32_t c = 0x80; c < 0x20000; ++c)
            if (QChar::toCaseFolded(c) < 0x80)
                list.push_back(QString::fromUcs4(&c, 1).toStdString());
        return list;
    }();
    return found;
}

// A text with characters beyond ASCII is folded only when it may match: when it holds an ASCII literal
// in either case, or a character that folds into ASCII. Folding any other character leaves every
// ASCII byte where it stands, so without those the literal cannot appear.
bool TextMatcher::otherMayMatch(std::string_view utf8) const {
    if (m_literal.empty() || m_asciiCannotMatch || holdsLiteral(utf8))
        return true;
    for (const std::string& c : foldingIntoAscii())
        if (utf8.find(c) != std::string_view::npos)
            return true;
    return false;
}

std::string_view TextMatcher::fold(std::string_view utf8, bool ascii, std::vector<char>& buffer) {
    if (ascii)
        return lowerAscii(utf8, buffer);
    const std::string folded = foldUtf8(utf8);
    buffer.assign(folded.begin(), folded.end());
    return {buffer.data(), buffer.size()};
}

bool TextMatcher::matches(std::string_view utf8, bool ascii) {
    if (!ascii)
        return otherMayMatch(utf8) && m_pattern.matches(foldUtf8(utf8));
    if (m_asciiCannotMatch || !holdsLiteral(utf8))
        return false;
    return m_literalIsMatch || m_pattern.matches(lowerAscii(utf8, m_buffer));
}

// Candidates are the places where the literal's first and last bytes both stand, found sixteen at a
// time; each is then compared whole.
size_t TextMatcher::findLiteral(std::string_view text, size_t from) const {
    const size_t n = m_literal.size();
    if (text.size() < n || from > text.size() - n)
        return std::string_view::npos;
    const auto equalAt = [&](size_t at) {
        for (size_t k = 0; k < n; ++k)
            if ((text[at + k] | m_caseBits[k]) != m_literal[k])
                return false;
        return true;
    };
    const size_t last = text.size() - n; // the last place the literal can start
    size_t at = from;
#if defined(__SSE2__)
    if (last + 1 - at >= 16) {
        const __m128i first = _mm_set1_epi8(m_literal.front());
        const __m128i firstCase = _mm_set1_epi8(m_caseBits.front());
        const __m128i end = _mm_set1_epi8(m_literal.back());
        const __m128i endCase = _mm_set1_epi8(m_caseBits.back());
        const auto candidates = [&](size_t block) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + block));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + block + n - 1));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(_mm_or_si128(a, firstCase), first), _mm_cmpeq_epi8(_mm_or_si128(b, endCase), end))));
        };
        const auto firstEqual = [&](size_t block, unsigned mask) {
            for (; mask != 0; mask &= mask - 1)
                if (const size_t place = block + static_cast<size_t>(__builtin_ctz(mask)); equalAt(place))
                    return place;
            return std::string_view::npos;
        };
        for (; at + 16 <= last + 1; at += 16)
            if (const size_t found = firstEqual(at, candidates(at)); found != std::string_view::npos)
                return found;
        if (at > last)
            return std::string_view::npos;
        // The places left are the last sixteen's end: that block again, without the places seen.
        const size_t block = last + 1 - 16;
        return firstEqual(block, candidates(block) >> (at - block) << (at - block));
    }
#endif
    for (; at <= last; ++at)
        if ((text[at] | m_caseBits.front()) == m_literal.front() && equalAt(at))
            return at;
    return std::string_view::npos;
}

bool TextMatcher::holdsLiteral(std::string_view text) const {
    return m_literal.empty() || findLiteral(text, 0) != std::string_view::npos;
}

// Texts that lie one after another in the copy are searched as one stretch, so the cost of a text
// without the literal is little more than that of its bytes. A place found is checked against the
// bounds of the text it falls in, since a literal may span two texts and their lengths between.
void TextMatcher::scan(const CopiedTexts& texts, size_t from, size_t to, const std::function<void(size_t)>& found) {
    // A single byte stands in most texts: each text is then matched alone, as cheaply as a place found.
    if (m_literal.size() < 2 && !m_asciiCannotMatch) {
        for (size_t i = from; i < to; ++i)
            if (texts.live(i) && matches(texts.text(i), texts.ascii(i)))
                found(i);
        return;
    }
    // The texts with other characters than ASCII, which the stretch's search does not answer for.
    const auto others = [&](size_t begin, size_t end) {
        texts.forEachOther(begin, end, [&](size_t i) {
            if (texts.live(i) && matches(texts.text(i), false))
                found(i);
        });
    };
    if (m_asciiCannotMatch)
        return others(from, to);
    const std::string_view buffer = texts.buffer();
    const auto endOf = [&](size_t i) {
        const std::string_view t = texts.text(i);
        return static_cast<size_t>(t.data() - buffer.data()) + t.size();
    };
    for (size_t i = from; i < to;) {
        // The stretch: entries [i, last) whose texts run from start to end.
        size_t last = to;
        size_t end = to < texts.entries() ? texts.start(to) : buffer.size();
        if (!texts.inOrder())
            for (last = i + 1, end = endOf(i); last < to && texts.start(last) == end; ++last)
                end = endOf(last);
        const auto entryEnd = [&](size_t k) { return k + 1 < last ? texts.start(k + 1) : end; };
        const std::string_view stretch = buffer.substr(0, end);
        size_t at = texts.start(i);
        while (i < last) {
            const size_t place = findLiteral(stretch, at);
            if (place == std::string_view::npos) {
                others(i, last);
                i = last;
                break;
            }
            size_t k = i;
            while (entryEnd(k) <= place)
                ++k;
            others(i, k);
            i = k;
            const std::string_view t = texts.text(i);
            const auto textStart = static_cast<size_t>(t.data() - buffer.data());
            if (place < textStart || place + m_literal.size() > textStart + t.size()) {
                at = place + 1;
                continue;
            }
            if (texts.live(i) && (!texts.ascii(i) ? m_pattern.matches(foldUtf8(t))
                                                  : m_literalIsMatch || m_pattern.matches(lowerAscii(t, m_buffer))))
                found(i);
            at = textStart + t.size();
            ++i;
        }
    }
}
