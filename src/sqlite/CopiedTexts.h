#pragma once

#include "store/HugePageAllocator.h"
#include "store/PackedIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The store's live record ids in ascending order and, when withText, each one's text as stored
// (UTF-8). At a million taglines the texts are most of it: an entry costs about ten bytes beside its
// text (a packed id, a five-byte offset, a one-byte length before the text, two bits).
//
// A deleted record stays as a dead entry, and an edit leaves its old text behind, until there are
// enough of either to be worth squeezing out.
class CopiedTexts {
public:
    explicit CopiedTexts(bool withText = false) : m_withText(withText) {}

    bool withText() const { return m_withText; }
    size_t entries() const { return m_ids.size(); }
    size_t liveCount() const { return m_ids.size() - m_deadCount; }
    const PackedIds& ids() const { return m_ids; }
    bool live(size_t index) const { return !bit(m_dead, index); }
    // Whether the entry's text is all ASCII, so that folding it only lowers its capitals.
    bool ascii(size_t index) const { return !bit(m_nonAscii, index); }
    std::string_view text(size_t index) const;
    // Where the entry's length and text begin in buffer(), which holds every text with its length.
    std::uint64_t start(size_t index) const { return offset(index); }
    std::string_view buffer() const { return {m_text.data(), m_text.size()}; }
    // Whether every entry's text follows the one before in buffer(), as from a reading or a squeeze
    // until an edit moves one to the end.
    bool inOrder() const { return m_inOrder; }
    // Calls visit with each entry in [from, to) whose text is not all ASCII, in order.
    template <typename F> void forEachOther(size_t from, size_t to, F visit) const;

    // Room for so many entries and bytes of text: growing 70 MB by doubling costs more than reading it.
    void reserve(size_t entries, size_t textBytes);
    // id must be above every id held.
    void append(RecordId id, std::string_view utf8);
    // After our own write of a record; false when the copy cannot follow it (an id below the highest
    // that it does not hold: a store of an earlier build that could not be brought up to date).
    bool put(RecordId id, std::string_view utf8);
    void remove(RecordId id);
    size_t bytes() const;

private:
    template <typename T> using Array = std::vector<T, HugePageAllocator<T>>;
    static bool bit(const Array<std::uint64_t>& bits, size_t index) {
        return index / 64 < bits.size() && (bits[index / 64] >> (index % 64) & 1);
    }
    static void setBit(Array<std::uint64_t>& bits, size_t index, bool on);
    std::uint64_t offset(size_t index) const {
        return m_offsetLow[index] | static_cast<std::uint64_t>(m_offsetHigh[index]) << 32;
    }
    void setOffset(size_t index, std::uint64_t at);
    // Writes the text at the end of the buffer and points the entry at it.
    void store(size_t index, std::string_view utf8);
    void squeezeIfWasteful();

    bool m_withText;
    PackedIds m_ids;
    Array<std::uint32_t> m_offsetLow; // where the entry's length and text begin
    Array<std::uint8_t> m_offsetHigh;
    Array<std::uint64_t> m_dead;     // one bit an entry
    Array<std::uint64_t> m_nonAscii; // one bit an entry
    std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>> m_text;
    size_t m_deadCount = 0;
    size_t m_garbage = 0; // bytes of text that no entry uses
    bool m_inOrder = true;
};

template <typename F> void CopiedTexts::forEachOther(size_t from, size_t to, F visit) const {
    for (size_t word = from / 64; word < m_nonAscii.size() && word * 64 < to; ++word) {
        std::uint64_t bits = m_nonAscii[word];
        if (word == from / 64)
            bits &= ~std::uint64_t{0} << (from % 64);
        for (; bits != 0; bits &= bits - 1) {
            const size_t index = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
            if (index >= to)
                return;
            visit(index);
        }
    }
}
