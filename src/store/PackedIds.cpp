/*
 * Looks up and appends ids in PackedIds, whose run table m_highs holds, for each high half, the
 * first index that carries it; a lookup finds the run by binary search and then the low half
 * within that run.
 */
#include "PackedIds.h"

#include <algorithm>

std::int64_t PackedIds::highAt(size_t index) const {
    if (m_highs.size() == 1)
        return m_highs.front().high;
    const auto after =
        std::upper_bound(m_highs.begin(), m_highs.end(), index, [](size_t i, const High& h) { return i < h.first; });
    return std::prev(after)->high;
}

// Example: runs (0, high 0) and (5, high 1), with low halves 1, 3 and 9 at indices 5 to 7; for the
// id with high 1 and low 3 the run is the second, and searching indices 5 to 8 gives 6.
size_t PackedIds::lowerBound(RecordId id) const {
    const std::int64_t high = highOf(id);
    const auto run = std::lower_bound(m_highs.begin(), m_highs.end(), high,
                                      [](const High& h, std::int64_t x) { return h.high < x; });
    if (run == m_highs.end())
        return size();
    if (run->high > high)
        return run->first;
    const size_t end = std::next(run) != m_highs.end() ? std::next(run)->first : size();
    return static_cast<size_t>(std::lower_bound(m_low.begin() + static_cast<std::ptrdiff_t>(run->first),
                                                m_low.begin() + static_cast<std::ptrdiff_t>(end),
                                                static_cast<std::uint32_t>(id)) -
                               m_low.begin());
}

std::optional<size_t> PackedIds::find(RecordId id) const {
    const size_t index = lowerBound(id);
    if (index < size() && (*this)[index] == id)
        return index;
    return std::nullopt;
}

void PackedIds::push_back(RecordId id) {
    if (m_highs.empty() || m_highs.back().high != highOf(id))
        m_highs.push_back({size(), highOf(id)});
    m_low.push_back(static_cast<std::uint32_t>(id));
}

void PackedIds::clear() {
    m_low.clear();
    m_highs.clear();
}
