#include "TextMatcher.h"

#include "store/Pattern.h"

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

bool TextMatcher::matches(std::string_view utf8, bool ascii) {
    if (!ascii)
        return m_pattern.matches(foldUtf8(utf8));
    if (m_asciiCannotMatch || !holdsLiteral(utf8))
        return false;
    return m_literalIsMatch || m_pattern.matches(lowerAscii(utf8, m_buffer));
}

// Candidates are the places where the literal's first and last bytes both stand, found sixteen at a
// time; each is then compared whole.
bool TextMatcher::holdsLiteral(std::string_view text) const {
    const size_t n = m_literal.size();
    if (n == 0)
        return true;
    if (text.size() < n)
        return false;
    const auto equalAt = [&](size_t at) {
        for (size_t k = 0; k < n; ++k)
            if ((text[at + k] | m_caseBits[k]) != m_literal[k])
                return false;
        return true;
    };
    const size_t last = text.size() - n; // the last place the literal can start
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(m_literal.front());
    const __m128i firstCase = _mm_set1_epi8(m_caseBits.front());
    const __m128i end = _mm_set1_epi8(m_literal.back());
    const __m128i endCase = _mm_set1_epi8(m_caseBits.back());
    for (; at + 16 <= last + 1; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + n - 1));
        const __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstCase), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, endCase), end));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            if (equalAt(at + static_cast<size_t>(__builtin_ctz(mask))))
                return true;
    }
#endif
    for (; at <= last; ++at)
        if ((text[at] | m_caseBits.front()) == m_literal.front() && equalAt(at))
            return true;
    return false;
}
