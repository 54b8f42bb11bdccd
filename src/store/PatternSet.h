#pragma once

#include "Pattern.h"

#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Many patterns of the search language (as Pattern), matched against one folded text in a single
// reading of it, so that a store is walked once for all of them.
//
// A text that a pattern matches holds the pattern's longest literal run (the bytes between its "*"s
// and "?"s) somewhere. Each run of two bytes or more is indexed by its first two bytes; the text is
// read once, and at each place a table of 2^16 bits tells whether any run starts with the two bytes
// there. A run found makes its pattern a candidate, which its own Pattern then confirms, unless the
// pattern is that run between two stars. A pattern whose longest run is shorter than two bytes ("*",
// "*?*", "*a*") is always a candidate. So the answer is always Pattern::matches's.
class PatternSet {
public:
    explicit PatternSet(const QStringList& patterns);

    size_t size() const { return m_entries.size(); }

    // What one text matched. Kept by the caller from one text to the next, so that matching allocates
    // nothing; one per thread.
    class Matches {
    public:
        // The indices of the patterns that matched, ascending.
        const std::vector<std::uint32_t>& indices() const { return m_indices; }

    private:
        friend class PatternSet;
        std::vector<std::uint32_t> m_indices;
        std::vector<std::uint64_t> m_candidates; // a bit for each pattern
    };

    // The patterns that match a text folded as foldUtf8 folds it.
    void match(std::string_view folded, Matches& matches) const;

private:
    struct Entry {
        Pattern pattern;
        bool literalIsWhole = false; // the pattern is its indexed run between two stars: finding it is a match
    };
    // A run of two bytes or more, kept in m_literals.
    struct Indexed {
        std::uint32_t key;    // the two bytes of the run at anchor
        std::uint32_t anchor; // where in the run its key stands
        std::uint32_t entry;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint64_t head; // its first eight bytes as a word, those past its end 0
        std::uint64_t headMask;
    };
    bool runAt(const Indexed& run, const char* text, size_t size, size_t start) const;

    static std::uint32_t keyAt(const char* at) {
        return static_cast<unsigned char>(at[0]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(at[1])) << 8);
    }

    std::vector<Entry> m_entries;
    std::vector<std::uint64_t> m_always;  // the candidates before the text is read, a bit for each pattern
    std::vector<std::uint64_t> m_starts;  // 2^16 bits: whether some run starts with these two bytes
    std::vector<std::uint32_t> m_firstOf; // 2^16: where the runs of a key start in m_indexed
    std::vector<Indexed> m_indexed;       // by key
    std::string m_literals;
};
