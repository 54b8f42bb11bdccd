/*
 * Keeps a record set's ids with erased entries marked as holes rather than removed. indexOf turns
 * a position into an index into m_ids and positionOf turns an id back into a position, both by
 * binary search over the sorted holes. erase adds a hole, and squeeze drops every holed id at once
 * when MostHoles is reached. undo builds a fresh list by merging, with no holes.
 */
#include "RecordList.h"

#include <algorithm>

namespace {
// Few enough that keeping them sorted costs little, many enough that squeezing is rare.
constexpr size_t MostHoles = 4096;
} // namespace

size_t RecordList::indexOf(size_t position) const {
    // m_holes[j] - j live entries come before hole j; count the holes at or before the entry.
    size_t low = 0;
    size_t high = m_holes.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (m_holes[mid] - mid <= position)
            low = mid + 1;
        else
            high = mid;
    }
    return position + low;
}

std::optional<size_t> RecordList::positionOf(RecordId id) const {
    const std::optional<size_t> found = m_ids.find(id);
    if (!found)
        return std::nullopt;
    const size_t index = *found;
    const auto hole = std::lower_bound(m_holes.begin(), m_holes.end(), index);
    // An id whose index is a hole was erased, so it has no position.
    if (hole != m_holes.end() && *hole == index)
        return std::nullopt;
    // The holes before the index are subtracted to give the position.
    return index - static_cast<size_t>(hole - m_holes.begin());
}

void RecordList::erase(size_t position) {
    const size_t index = indexOf(position);
    // The hole is inserted in order, because indexOf and positionOf rely on m_holes being
    // ascending.
    m_holes.insert(std::lower_bound(m_holes.begin(), m_holes.end(), index), index);
    if (m_holes.size() >= MostHoles)
        squeeze();
}

void RecordList::squeeze() {
    size_t hole = 0;
    // One cursor walks m_holes, and the id at each hole index is dropped.
    m_ids.keepIf([&](size_t index) {
        if (hole < m_holes.size() && m_holes[hole] == index) {
            ++hole;
            return false;
        }
        return true;
    });
    m_holes.clear();
}

void RecordList::undo(std::vector<RecordId> added, std::vector<RecordId> erased) {
    std::sort(added.begin(), added.end());
    std::sort(erased.begin(), erased.end());
    auto isAdded = [&added](RecordId id) { return std::binary_search(added.begin(), added.end(), id); };
    PackedIds ids;
    ids.reserve(size() + erased.size());
    auto back = erased.begin();
    // Merges the live ids with the sorted erased ones and skips any that are in added, so the
    // result stays ascending. Example: live {1, 4}, erased {2}, added {4} gives {1, 2}.
    forEachFrom(0, [&](RecordId id) {
        for (; back != erased.end() && *back < id; ++back)
            if (!isAdded(*back))
                ids.push_back(*back);
        if (!isAdded(id))
            ids.push_back(id);
        return true;
    });
    for (; back != erased.end(); ++back)
        if (!isAdded(*back))
            ids.push_back(*back);
    m_ids = std::move(ids);
    // The rebuilt list has no holes, so the old hole indices no longer apply.
    m_holes.clear();
}
