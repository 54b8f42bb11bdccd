#pragma once

#include "HugePageAllocator.h"
#include "TaglineStore.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Ascending record ids in four bytes each: the low half of every id, and the few places where the
// high half changes. A store's ids fit one high half unless some four billion rows were ever added,
// so a million ids take 4 MB instead of 8, and finding one is still a binary search.
class PackedIds {
public:
    size_t size() const { return m_low.size(); }
    bool empty() const { return m_low.empty(); }
    RecordId operator[](size_t index) const { return join(highAt(index), m_low[index]); }
    RecordId back() const { return (*this)[size() - 1]; }
    // The first index whose id is not below id.
    size_t lowerBound(RecordId id) const;
    std::optional<size_t> find(RecordId id) const;

    void reserve(size_t count) { m_low.reserve(count); }
    // id must be above every id held.
    void push_back(RecordId id);
    void clear();
    // Keeps the ids whose index passes keep, in order.
    template <typename Keep> void keepIf(Keep keep);
    size_t bytes() const { return m_low.capacity() * sizeof(std::uint32_t) + m_highs.capacity() * sizeof(High); }

    // Calls visit(index, id) for each index from `from` on, while visit returns true.
    template <typename F> void forEachFrom(size_t from, F visit) const;

private:
    struct High {
        size_t first; // the first index with this high half
        std::int64_t high;
    };
    static RecordId join(std::int64_t high, std::uint32_t low) {
        return static_cast<RecordId>(static_cast<std::uint64_t>(high) << 32 | low);
    }
    static std::int64_t highOf(RecordId id) { return id >> 32; }
    std::int64_t highAt(size_t index) const;

    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> m_low;
    std::vector<High> m_highs; // ascending in both
};

template <typename Keep> void PackedIds::keepIf(Keep keep) {
    PackedIds kept;
    size_t to = 0;
    forEachFrom(0, [&](size_t index, RecordId id) {
        if (keep(index)) {
            if (kept.m_highs.empty() || kept.m_highs.back().high != highOf(id))
                kept.m_highs.push_back({to, highOf(id)});
            m_low[to++] = static_cast<std::uint32_t>(id);
        }
        return true;
    });
    m_low.resize(to);
    m_highs = std::move(kept.m_highs);
}

template <typename F> void PackedIds::forEachFrom(size_t from, F visit) const {
    if (from >= size())
        return;
    // The high half is looked up once per run of ids that share it, not once per id.
    size_t run = 0;
    while (run + 1 < m_highs.size() && m_highs[run + 1].first <= from)
        ++run;
    for (; run < m_highs.size(); ++run) {
        const size_t end = run + 1 < m_highs.size() ? m_highs[run + 1].first : size();
        const std::int64_t high = m_highs[run].high;
        for (size_t index = from; index < end; ++index)
            if (!visit(index, join(high, m_low[index])))
                return;
        from = end;
    }
}
