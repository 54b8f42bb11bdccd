#pragma once

#include "HugePageAllocator.h"
#include "store/RecordList.h"
#include "store/TaglineStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Connection;
class Pattern;
class PatternSet;
struct sqlite3;

// Every record id of the store in store order and, once a search or an export needs them, every
// text as stored (UTF-8), kept in step with our own writes. Searches and exports run over it.
//
// Two threads started at opening read it while the program starts, so the first search is as quick
// as the later ones; a change committed by another connection (PRAGMA data_version) makes the next
// sync load it again.
class TextCopy {
public:
    explicit TextCopy(Connection& connection);
    ~TextCopy();
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;

    // Starts the loader threads, each on a connection of its own to the same file.
    void startLoading(const char* vfs);
    // Stops the loader threads; called before the store's connection closes.
    void stopLoading();
    // Takes the loaders' copy when it is ready (or, with wait, once it is), if no other connection has
    // committed since their snapshot; our own writes all come after this.
    void joinLoader(bool wait);
    // Brings the copy up to the file, with the texts when withText; true when the store may hold other
    // records than when the copy was made.
    bool sync(bool withText);
    // Drops the copy; the next sync reads it from the file (after a group was rolled back).
    void forget() { m_copy = Copy(); }

    // After our own write or deletion of a record.
    void put(RecordId id, std::string_view utf8) { m_copy.put(id, utf8); }
    void remove(RecordId id) { m_copy.remove(id); }

    // Every live id, in store order.
    std::vector<RecordId> liveIds() const;
    // The ids whose texts match, in store order; needs the texts.
    std::vector<RecordId> matching(const Pattern& pattern) const;
    // For each pattern of the set, the ids whose texts it matches, in store order; needs the texts.
    std::vector<std::vector<RecordId>> matchingEach(const PatternSet& patterns) const;
    // The first position in set whose text matches; needs the texts.
    std::optional<size_t> firstMatch(const RecordList& set, const Pattern& pattern) const;
    // The text of every record of set, in its order; needs the texts.
    void forEachText(const RecordList& set, const std::function<void(std::string_view utf8)>& visit) const;
    size_t bytes() const;

private:
    // A deleted record stays as a dead entry, and an edit leaves its old text behind, until there are
    // enough of either to be worth squeezing out.
    struct Copy {
        static constexpr std::uint32_t Dead = UINT32_MAX;
        template <typename T> using Array = std::vector<T, HugePageAllocator<T>>;
        Array<RecordId> ids; // ascending: the store's order
        Array<std::uint32_t> lengths;
        Array<std::uint64_t> offsets; // with the texts only
        std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>> text;
        size_t dead = 0;
        size_t garbage = 0; // bytes of text that no entry uses
        long long dataVersion = -1;
        bool loaded = false;
        bool textLoaded = false;

        std::string_view at(size_t index) const {
            return std::string_view(text).substr(offsets[index], lengths[index]);
        }
        bool live(size_t index) const { return lengths[index] != Dead; }
        void reserveFor(sqlite3* db, bool withText);
        void append(RecordId id, std::string_view utf8);
        void appendAll(Copy&& later);
        void put(RecordId id, std::string_view utf8);
        void remove(RecordId id);
        void squeezeIfWasteful();
    };
    struct Loader;

    void load(bool withText);

    Connection& m_connection;
    Copy m_copy;
    std::unique_ptr<Loader> m_loader;
};
