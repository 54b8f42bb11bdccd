/*
 * Holds record ids in ascending order and, when texts are kept, each text in one growing buffer
 * behind a seven-bit variable length, found through a 40-bit offset split into a 32-bit low array
 * and an 8-bit high array. append only extends at the end. put and remove leave old texts as
 * garbage and deleted entries as dead bits, and squeezeIfWasteful compacts both once the waste
 * grows too large. m_nonAscii keeps one bit per entry that store and the squeeze keep current.
 */
#include "CopiedTexts.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint64_t High = 0x8080808080808080ull;

// ORs every byte together, eight at a time through memcpy so no alignment is needed, then byte by
// byte for the tail; a single test at the end finds any byte with its top bit set.
bool allAscii(std::string_view utf8) {
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + i, 8);
        high |= word;
    }
    for (; i < utf8.size(); ++i)
        high |= static_cast<unsigned char>(utf8[i]);
    return (high & High) == 0;
}

} // namespace

void CopiedTexts::setBit(Array<std::uint64_t>& bits, size_t index, bool on) {
    // A bit past the array already reads as off in bit(), so clearing it there does nothing;
    // setting it grows the array with zero words. For example, index 130 needs word 2, so a
    // one-word array grows to three.
    if (index / 64 >= bits.size()) {
        if (!on)
            return;
        bits.resize(index / 64 + 1, 0);
    }
    const std::uint64_t mask = std::uint64_t{1} << (index % 64);
    bits[index / 64] = on ? bits[index / 64] | mask : bits[index / 64] & ~mask;
}

void CopiedTexts::setOffset(size_t index, std::uint64_t at) {
    // Forty bits of offset limit the buffer to under 2^40 bytes.
    if (at >> 40)
        throw std::length_error("more than a terabyte of taglines");
    m_offsetLow[index] = static_cast<std::uint32_t>(at);
    m_offsetHigh[index] = static_cast<std::uint8_t>(at >> 32);
}

// The length goes before the text, seven bits a byte: one byte for a text of up to 127 bytes.
std::string_view CopiedTexts::text(size_t index) const {
    const char* at = m_text.data() + offset(index);
    std::uint32_t length = 0;
    // Each byte gives seven bits, lowest first, and a byte below 0x80 ends the length. For
    // example, the bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
        const auto c = static_cast<unsigned char>(*at++);
        length |= static_cast<std::uint32_t>(c & 0x7f) << shift;
        if (c < 0x80)
            break;
    }
    return {at, length};
}

void CopiedTexts::store(size_t index, std::string_view utf8) {
    setOffset(index, m_text.size());
    auto length = static_cast<std::uint32_t>(utf8.size());
    // The cast keeps the low eight bits, so each byte carries seven bits of length plus the
    // continuation bit.
    while (length >= 0x80) {
        m_text.push_back(static_cast<char>(length | 0x80));
        length >>= 7;
    }
    m_text.push_back(static_cast<char>(length));
    m_text.append(utf8);
    setBit(m_nonAscii, index, !allAscii(utf8));
}

void CopiedTexts::reserve(size_t entries, size_t textBytes) {
    m_ids.reserve(entries);
    if (m_withText) {
        m_offsetLow.reserve(entries);
        m_offsetHigh.reserve(entries);
        m_text.reserve(textBytes);
    }
}

void CopiedTexts::append(RecordId id, std::string_view utf8) {
    const size_t index = m_ids.size();
    m_ids.push_back(id);
    if (!m_withText)
        return;
    m_offsetLow.push_back(0);
    m_offsetHigh.push_back(0);
    store(index, utf8);
}

bool CopiedTexts::put(RecordId id, std::string_view utf8) {
    const size_t index = m_ids.lowerBound(id);
    if (index == m_ids.size()) {
        append(id, utf8);
        return true;
    }
    if (m_ids[index] != id)
        return false;
    // Reviving a dead entry adds no garbage, because remove already counted its text.
    if (!live(index)) {
        --m_deadCount;
        setBit(m_dead, index, false);
    } else if (m_withText) {
        m_garbage += text(index).size() + 1;
    }
    if (m_withText) {
        store(index, utf8);
        // The new text lies at the end of the buffer, so the texts no longer follow the entries'
        // order.
        m_inOrder = false;
    }
    squeezeIfWasteful();
    return true;
}

void CopiedTexts::remove(RecordId id) {
    const std::optional<size_t> index = m_ids.find(id);
    if (!index || !live(*index))
        return;
    if (m_withText)
        m_garbage += text(*index).size() + 1;
    setBit(m_dead, *index, true);
    ++m_deadCount;
    squeezeIfWasteful();
}

// Dead entries and old texts cost a pass over the copy to squeeze out, so that is done once they are
// a fair share of the whole: the copy stays within an eighth of its live size, whatever the edits.
// The entries are squeezed in place; the texts too while they still lie in the entries' order, as
// they do until an edit, otherwise into a fresh buffer.
void CopiedTexts::squeezeIfWasteful() {
    const size_t liveBytes = m_text.size() - m_garbage;
    // Squeezes when dead entries exceed an eighth of all entries, or garbage exceeds an eighth of
    // the live bytes plus 4096. With 1000 entries, 125 dead ones pass and 126 trigger a squeeze.
    if (m_deadCount <= m_ids.size() / 8 && m_garbage <= liveBytes / 8 + 4096)
        return;
    bool inOrder = true;
    // The order is checked from the real offsets rather than from m_inOrder.
    for (size_t i = 1; m_withText && i < m_ids.size() && inOrder; ++i)
        inOrder = offset(i) > offset(i - 1);
    decltype(m_text) fresh;
    if (m_withText && !inOrder)
        fresh.reserve(liveBytes);
    size_t to = 0;
    std::uint64_t written = 0;
    for (size_t from = 0; from < m_ids.size(); ++from) {
        if (!live(from))
            continue;
        if (m_withText) {
            const std::string_view t = text(from);
            const auto begin = static_cast<std::uint64_t>(t.data() - m_text.data());
            const std::uint64_t start = offset(from);
            // The size includes the length bytes before the text, so each moved entry stays
            // readable.
            const std::uint64_t size = begin - start + t.size();
            // Moving in place is possible because written never passes start, and memmove allows
            // the overlap.
            if (inOrder)
                std::memmove(m_text.data() + written, m_text.data() + start, size);
            else
                fresh.append(m_text.data() + start, size);
            setOffset(to, written);
            written += size;
        }
        // The ascii bit is read at from before being written at to; since to never passes from, no
        // bit still waiting to be read is overwritten.
        setBit(m_nonAscii, to, !ascii(from));
        ++to;
    }
    m_ids.keepIf([this](size_t index) { return live(index); });
    if (m_withText) {
        m_offsetLow.resize(to);
        m_offsetHigh.resize(to);
        if (inOrder)
            m_text.resize(written);
        else
            m_text = std::move(fresh);
    }
    m_inOrder = true;
    m_dead.clear();
    m_nonAscii.resize(std::min(m_nonAscii.size(), (to + 63) / 64));
    m_deadCount = 0;
    m_garbage = 0;
}

// Counts the arrays by capacity but the text buffer by its size.
size_t CopiedTexts::bytes() const {
    return m_ids.bytes() + m_offsetLow.capacity() * sizeof(std::uint32_t) + m_offsetHigh.capacity() +
           (m_dead.capacity() + m_nonAscii.capacity()) * sizeof(std::uint64_t) + m_text.size();
}
