#include "PatternSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t Keys = size_t{1} << 16;

// The longest run of the folded pattern without "*" or "?", the first of equal ones.
std::string_view longestLiteral(std::string_view folded) {
    std::string_view longest;
    size_t start = 0;
    while (start <= folded.size()) {
        size_t end = folded.find_first_of("*?", start);
        if (end == std::string_view::npos)
            end = folded.size();
        if (end - start > longest.size())
            longest = folded.substr(start, end - start);
        start = end + 1;
    }
    return longest;
}

// How common a byte is in English text, from 27 for the space down; other bytes count as rare.
int commonness(unsigned char c) {
    static constexpr std::string_view ByFrequency = " etaoinshrdlcumwfgypbvkjxqz";
    const size_t rank = ByFrequency.find(static_cast<char>(c));
    return rank == std::string_view::npos ? 0 : static_cast<int>(ByFrequency.size() - rank);
}

// Where in the run its two-byte key is taken: at the pair of the least common letters, so that the
// text's places that hold the key, and with them the checks of the whole run, are few.
size_t anchorOf(std::string_view run) {
    size_t best = 0;
    int bestScore = 0;
    for (size_t at = 0; at + 1 < run.size(); ++at) {
        const int score =
            commonness(static_cast<unsigned char>(run[at])) + commonness(static_cast<unsigned char>(run[at + 1]));
        if (at == 0 || score < bestScore) {
            best = at;
            bestScore = score;
        }
    }
    return best;
}

std::uint64_t load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

} // namespace

PatternSet::PatternSet(const QStringList& patterns) {
    m_entries.reserve(static_cast<size_t>(patterns.size()));
    const size_t words = (static_cast<size_t>(patterns.size()) + 63) / 64;
    m_always.assign(words, 0);
    for (const QString& source : patterns) {
        const auto index = static_cast<std::uint32_t>(m_entries.size());
        const std::string folded = foldText(source);
        const std::string_view literal = longestLiteral(folded);
        Entry& entry = m_entries.emplace_back(Entry{Pattern(source)});
        if (literal.size() < 2) {
            m_always[index / 64] |= std::uint64_t{1} << (index % 64);
            continue;
        }
        entry.literalIsWhole = folded.size() == literal.size() + 2 && folded.front() == '*' && folded.back() == '*';
        Indexed run;
        run.anchor = static_cast<std::uint32_t>(anchorOf(literal));
        run.key = keyAt(literal.data() + run.anchor);
        run.entry = index;
        run.offset = static_cast<std::uint32_t>(m_literals.size());
        run.length = static_cast<std::uint32_t>(literal.size());
        char head[8] = {};
        std::memcpy(head, literal.data(), std::min<size_t>(8, literal.size()));
        run.head = load8(head);
        run.headMask = literal.size() >= 8 ? ~std::uint64_t{0} : 0;
        for (size_t k = 0; k < std::min<size_t>(8, literal.size()); ++k) {
            char ones[8] = {};
            ones[k] = static_cast<char>(0xFF);
            run.headMask |= load8(ones);
        }
        m_indexed.push_back(run);
        m_literals.append(literal);
    }
    if (m_indexed.empty())
        return;
    std::stable_sort(m_indexed.begin(), m_indexed.end(),
                     [](const Indexed& a, const Indexed& b) { return a.key < b.key; });
    m_starts.assign(Keys / 64, 0);
    m_firstOf.assign(Keys, 0);
    for (size_t k = m_indexed.size(); k-- > 0;) {
        const std::uint32_t key = m_indexed[k].key;
        m_starts[key / 64] |= std::uint64_t{1} << (key % 64);
        m_firstOf[key] = static_cast<std::uint32_t>(k);
    }
}

// Whether the run stands in the text at start. Its first eight bytes are compared in one word where
// the text has them, as most places that hold a run's key hold no more of it.
bool PatternSet::runAt(const Indexed& run, const char* text, size_t size, size_t start) const {
    if (run.length > size - start)
        return false;
    const char* const literal = m_literals.data() + run.offset;
    if (size - start < 8)
        return std::memcmp(text + start, literal, run.length) == 0;
    if ((load8(text + start) & run.headMask) != run.head)
        return false;
    return run.length <= 8 || std::memcmp(text + start + 8, literal + 8, run.length - 8) == 0;
}

void PatternSet::match(std::string_view text, Matches& matches) const {
    matches.m_indices.clear();
    std::vector<std::uint64_t>& candidates = matches.m_candidates;
    candidates.assign(m_always.begin(), m_always.end());
    const char* const data = text.data();
    const size_t size = text.size();
    if (!m_indexed.empty()) {
        const std::uint64_t* const starts = m_starts.data();
        for (size_t i = 0; i + 1 < size; ++i) {
            const std::uint32_t key = keyAt(data + i);
            if (!((starts[key / 64] >> (key % 64)) & 1))
                continue;
            for (size_t k = m_firstOf[key]; k < m_indexed.size() && m_indexed[k].key == key; ++k) {
                const Indexed& run = m_indexed[k];
                if (run.anchor <= i && runAt(run, data, size, i - run.anchor))
                    candidates[run.entry / 64] |= std::uint64_t{1} << (run.entry % 64);
            }
        }
    }
    for (size_t word = 0; word < candidates.size(); ++word) {
        for (std::uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
            const auto index = static_cast<std::uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
            const Entry& entry = m_entries[index];
            // A pattern that is only its run between stars has matched once the run was found.
            if (entry.literalIsWhole || entry.pattern.matches(text))
                matches.m_indices.push_back(index);
        }
    }
}
