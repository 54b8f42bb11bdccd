#pragma once

#include "PackedIds.h"
#include "TaglineStore.h"

#include <algorithm>
#include <optional>
#include <vector>

// The record ids of a record set, in set order, which is ascending (new records get ever larger
// ids and join at the end). Erasing leaves a hole instead of shifting what follows, so a deletion
// costs O(log n + holes) at any size; the holes are squeezed out once there are many.
class RecordList {
public:
    RecordList() = default;
    explicit RecordList(PackedIds ids) : m_ids(std::move(ids)) {}

    size_t size() const { return m_ids.size() - m_holes.size(); }
    bool empty() const { return size() == 0; }
    RecordId at(size_t position) const { return m_ids[indexOf(position)]; }
    std::optional<size_t> positionOf(RecordId id) const;
    // Ids from the position on, in order, while visit returns true.
    template <typename F> void forEachFrom(size_t position, F visit) const;

    void push_back(RecordId id) { m_ids.push_back(id); }
    void erase(size_t position);
    // Takes the ids in `added` out again and puts those in `erased` back, as before a group began.
    void undo(std::vector<RecordId> added, std::vector<RecordId> erased);
    size_t bytes() const { return m_ids.bytes() + m_holes.capacity() * sizeof(size_t); }

private:
    size_t indexOf(size_t position) const;
    void squeeze();

    PackedIds m_ids;             // holes keep their ids, so the list stays sorted
    std::vector<size_t> m_holes; // indices into m_ids, ascending
};

template <typename F> void RecordList::forEachFrom(size_t position, F visit) const {
    if (position >= size())
        return;
    size_t index = indexOf(position);
    auto hole = std::lower_bound(m_holes.begin(), m_holes.end(), index);
    m_ids.forEachFrom(index, [&](size_t at, RecordId id) {
        if (hole != m_holes.end() && *hole == at) {
            ++hole;
            return true;
        }
        return static_cast<bool>(visit(id));
    });
}
