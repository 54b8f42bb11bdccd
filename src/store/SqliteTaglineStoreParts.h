#pragma once

// What the files of SqliteTaglineStore share, and nothing else includes: the lock wait, the row
// readers, the read transaction, the statement and loader types.
#include "Pattern.h"
#include "SqliteTaglineStore.h"
#include "base/StoreError.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace store_detail {

// How long a connection waits for another's lock before it gives up: 5 s for the program.
inline std::atomic<int> g_lockWaitMs{5000};

// SQLite's own busy handler sleeps longer and longer, up to 100 ms at a time, so a lock that another
// copy frees for a few milliseconds between two of its groups is seldom seen free, and a write can wait
// many times as long as any group holds the lock. Asking again every 2 ms takes the first gap.
inline constexpr int LockPollMs = 2;

inline int pollForLock(void* limit, int tries) {
    if (static_cast<long long>(tries) * LockPollMs >= reinterpret_cast<std::intptr_t>(limit))
        return 0;
    sqlite3_sleep(LockPollMs);
    return 1;
}

// Waits up to `milliseconds` for a lock another connection holds, as sqlite3_busy_timeout does.
inline void waitForLock(sqlite3* db, int milliseconds) {
    if (milliseconds <= 0)
        sqlite3_busy_handler(db, nullptr, nullptr);
    else
        sqlite3_busy_handler(db, pollForLock, reinterpret_cast<void*>(static_cast<std::intptr_t>(milliseconds)));
}

// Texts read around a row the views ask for, in one read transaction.
inline constexpr size_t BlockBehind = 16;
inline constexpr size_t BlockAhead = 48;
inline constexpr size_t TextsKept = 4096;

inline const QString Gone =
    QStringLiteral("another copy of Quillory deleted or changed this tagline since it was shown");

// FNV-1a over the folded text: equal texts in any letter case share a key, so the uniqueness check
// reads only the few rows with that key.
inline sqlite3_int64 keyOfFolded(std::string_view folded) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folded) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<sqlite3_int64>(hash);
}

// Whether a text as stored matches, folded into `buffer` first. The copy keeps the texts as stored,
// for the export; folding on the way costs a search less than a second copy would cost memory.
// ASCII, the common case, is folded eight bytes at a time; any other text a character at a time.
inline bool storedMatches(const Pattern& pattern, std::string_view utf8, std::vector<char>& buffer) {
    if (buffer.size() < utf8.size() + 8)
        buffer.resize(utf8.size() + 8);
    constexpr std::uint64_t High = 0x8080808080808080ull;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
    const char* from = utf8.data();
    char* to = buffer.data();
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        high |= word;
        // Per byte: the high bit of atLeastA is set from 'A' on, that of pastZ from '[' on.
        const std::uint64_t seven = word & Low7;
        const std::uint64_t atLeastA = seven + 0x3f3f3f3f3f3f3f3full;
        const std::uint64_t pastZ = seven + 0x2525252525252525ull;
        word |= (atLeastA & ~pastZ & ~word & High) >> 2;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        high |= c;
        to[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) ? 32 : 0));
    }
    if (high & High)
        return pattern.matches(foldUtf8(utf8));
    return pattern.matches(std::string_view(to, utf8.size()));
}

inline std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

inline QString columnQString(sqlite3_stmt* statement, int column) {
    const std::string_view text = columnText(statement, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Holds a read transaction for a burst of reads, unless one is open already (a group's).
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db)
        : m_db(db), m_began(sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == 0) {}
    ~ReadTransaction() {
        if (m_began && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
    bool m_began;
};

} // namespace store_detail

struct SqliteTaglineStore::Statement {
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr) != SQLITE_OK)
            throw StoreError(ErrorNo::NotAStore, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(handle); }
    // Resets on leaving scope, so that no statement keeps a read transaction open.
    struct Use {
        sqlite3_stmt* s;
        ~Use() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    };
    Use use() const { return Use{handle}; }
    sqlite3_stmt* handle = nullptr;
};

// Reads every text on threads of its own while the program starts.
struct SqliteTaglineStore::Loader {
    std::atomic<bool> stop{false};
    std::future<Copy> later;  // the upper half of the ids, taken in by result's thread
    std::future<Copy> result; // the whole copy; destroyed first, as its thread uses later
};

// Every move tells the observers, so no copy of the list is made: an observer that leaves while
// they are told leaves a gap, closed once the telling is over.
template <typename F> inline void SqliteTaglineStore::notify(F f) {
    ++m_notifying;
    for (size_t i = 0; i < m_observers.size(); ++i)
        if (StoreObserver* observer = m_observers[i])
            f(*observer);
    if (--m_notifying == 0 && m_observerLeft) {
        std::erase(m_observers, nullptr);
        m_observerLeft = false;
    }
}
