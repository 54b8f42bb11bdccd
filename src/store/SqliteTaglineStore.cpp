#include "SqliteTaglineStore.h"

#include "Pattern.h"
#include "RecordSource.h"
#include "base/StoreError.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <system_error>
#include <unordered_set>

namespace {

// How long a connection waits for another's lock before it gives up: 5 s for the program.
std::atomic<int> g_lockWaitMs{5000};

// SQLite's own busy handler sleeps longer and longer, up to 100 ms at a time, so a lock that another
// copy frees for a few milliseconds between two of its groups is seldom seen free, and a write can wait
// many times as long as any group holds the lock. Asking again every 2 ms takes the first gap.
constexpr int LockPollMs = 2;

int pollForLock(void* limit, int tries) {
    if (static_cast<long long>(tries) * LockPollMs >= reinterpret_cast<std::intptr_t>(limit))
        return 0;
    sqlite3_sleep(LockPollMs);
    return 1;
}

// Waits up to `milliseconds` for a lock another connection holds, as sqlite3_busy_timeout does.
void waitForLock(sqlite3* db, int milliseconds) {
    if (milliseconds <= 0)
        sqlite3_busy_handler(db, nullptr, nullptr);
    else
        sqlite3_busy_handler(db, pollForLock, reinterpret_cast<void*>(static_cast<std::intptr_t>(milliseconds)));
}

// Version 1 never reuses an id (AUTOINCREMENT); stores of earlier builds have version 0.
constexpr int SchemaVersion = 1;
const char* const Schema =
    "CREATE TABLE Taglines(id INTEGER PRIMARY KEY AUTOINCREMENT, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;"
    "PRAGMA user_version = 1;";
const char* const Migration =
    "CREATE TABLE TaglinesNew(id INTEGER PRIMARY KEY AUTOINCREMENT, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "INSERT INTO TaglinesNew(id, Tagline, Key) SELECT id, Tagline, Key FROM Taglines ORDER BY id;"
    "DROP VIEW Query;"
    "DROP TABLE Taglines;"
    "ALTER TABLE TaglinesNew RENAME TO Taglines;"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;"
    "PRAGMA user_version = 1;";

// Texts read around a row the views ask for, in one read transaction.
constexpr size_t BlockBehind = 16;
constexpr size_t BlockAhead = 48;
constexpr size_t TextsKept = 4096;

const QString Gone = QStringLiteral("another copy of Quillory deleted or changed this tagline since it was shown");

// FNV-1a over the folded text: equal texts in any letter case share a key, so the uniqueness check
// reads only the few rows with that key.
sqlite3_int64 keyOfFolded(std::string_view folded) {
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
bool storedMatches(const Pattern& pattern, std::string_view utf8, std::vector<char>& buffer) {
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

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

QString columnQString(sqlite3_stmt* statement, int column) {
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

} // namespace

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

std::int64_t SqliteTaglineStore::keyOf(QStringView text) {
    return keyOfFolded(foldText(text));
}

std::unique_ptr<SqliteTaglineStore> SqliteTaglineStore::open(const QString& path, const char* vfs) {
    sqlite3* db = nullptr;
    const QString full = QFileInfo(path).absoluteFilePath();
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, full + QStringLiteral(": ") + why);
    }
    try {
        return std::unique_ptr<SqliteTaglineStore>(new SqliteTaglineStore(db, full, vfs));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

SqliteTaglineStore::SqliteTaglineStore(sqlite3* db, const QString& path, const char* vfs) : m_db(db), m_path(path) {
    waitForLock(m_db, g_lockWaitMs);
    // The rollback journal works on network shares, where a write-ahead log does not.
    sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // Room for a group's dirty pages: a smaller cache spills them to the file before the commit,
    // which costs a sync of the journal and writes the same pages again at the next group.
    sqlite3_exec(m_db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    checkSchema();
    prepareForWriting();
    m_selectText = std::make_unique<Statement>(m_db, "SELECT Tagline FROM Taglines WHERE id = ?");
    m_selectByKey = std::make_unique<Statement>(m_db, "SELECT id, Tagline FROM Taglines WHERE Key = ?");
    m_insert = std::make_unique<Statement>(m_db, "INSERT INTO Taglines(Tagline, Key) VALUES(?1, ?2)");
    // An update or a deletion must find the row as it was shown, or another copy has been at it.
    m_update = std::make_unique<Statement>(
        m_db, "UPDATE Taglines SET Tagline = ?1, Key = ?2 WHERE id = ?3 AND (?4 IS NULL OR Tagline = ?4)");
    m_delete = std::make_unique<Statement>(m_db, "DELETE FROM Taglines WHERE id = ?1 AND (?2 IS NULL OR Tagline = ?2)");
    m_dataVersion = std::make_unique<Statement>(m_db, "PRAGMA data_version");
    m_walk = std::make_unique<Statement>(m_db, "SELECT id, Tagline FROM Taglines WHERE id >= ? ORDER BY id");
    startLoader(vfs);
}

SqliteTaglineStore::~SqliteTaglineStore() {
    busy();
    try {
        commitEdit(); // the last chance for an edit that saveEdit was not asked to write
    } catch (const std::exception&) {
    }
    if (m_groupOpen)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_loader) {
        m_loader->stop = true;
        m_loader.reset();
    }
    notify([](StoreObserver& o) { o.storeClosing(); });
    m_selectText.reset();
    m_selectByKey.reset();
    m_insert.reset();
    m_update.reset();
    m_delete.reset();
    m_dataVersion.reset();
    m_walk.reset();
    sqlite3_close(m_db);
}

// Refuses, at opening, a file that is not a tagline store, rather than failing at every later step.
void SqliteTaglineStore::checkSchema() {
    auto refuse = [this](const QString& why) {
        throw StoreError(ErrorNo::NotAStore, m_path + QStringLiteral(" ") + why);
    };
    auto rows = [this, &refuse](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QStringList found;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                found << columnQString(statement, 0);
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            refuse(QStringLiteral("is damaged: ") + why);
        if (rc != SQLITE_DONE)
            throw StoreError(ErrorNo::CannotOpen, m_path + QStringLiteral(": ") + why);
        return found;
    };
    const QStringList columns =
        rows("SELECT name || ' ' || upper(type) || ' ' || pk FROM pragma_table_info('Taglines') "
             "WHERE name IN ('id', 'Tagline', 'Key') ORDER BY cid");
    if (columns.size() != 3 || !columns.contains(QStringLiteral("id INTEGER 1")))
        refuse(QStringLiteral("has no table Taglines(id, Tagline, Key) of a tagline database"));
    if (rows("SELECT l.name FROM pragma_index_list('Taglines') AS l, pragma_index_info(l.name) AS i "
             "WHERE i.seqno = 0 AND i.name = 'Key'")
            .isEmpty())
        refuse(QStringLiteral("lacks the index on Taglines(Key) that every duplicate check needs"));
    sqlite3_stmt* query = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, "SELECT Tagline FROM Query LIMIT 0", -1, &query, nullptr);
    sqlite3_finalize(query);
    if (rc != SQLITE_OK)
        refuse(QStringLiteral("has no record source Query with the field Tagline"));
}

// Finds out whether the store can be written, with a write that is rolled back (it needs the
// journal, so it fails in a folder that cannot be written too), and brings a store of an earlier
// build to the present form. A store that another copy is writing right now is left for later.
void SqliteTaglineStore::prepareForWriting() {
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        m_readOnly = true;
        return;
    }
    int version = SchemaVersion;
    {
        Statement read(m_db, "PRAGMA user_version");
        auto use = read.use();
        if (sqlite3_step(use.s) == SQLITE_ROW)
            version = sqlite3_column_int(use.s, 0);
    }
    waitForLock(m_db, 0);
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        const QByteArray touch = QByteArray("PRAGMA user_version = ") + QByteArray::number(version);
        const bool migrate = version < SchemaVersion;
        const int rc = sqlite3_exec(m_db, migrate ? Migration : touch.constData(), nullptr, nullptr, nullptr);
        const int code = sqlite3_errcode(m_db);
        if (rc == SQLITE_OK && migrate && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        } else {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        m_readOnly = rc != SQLITE_OK && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM);
    }
    waitForLock(m_db, g_lockWaitMs);
}

void SqliteTaglineStore::setLockWait(int milliseconds) {
    g_lockWaitMs = milliseconds;
}

void SqliteTaglineStore::setBusyTimeout(int milliseconds) {
    waitForLock(m_db, milliseconds);
}

void SqliteTaglineStore::create(const QString& path, const QStringList& taglines) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, why);
    }
    auto check = [db](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            throw StoreError(ErrorNo::EngineFailure, why);
        }
    };
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    check(sqlite3_exec(db, Schema, nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO Taglines(Tagline, Key) VALUES(?, ?)", -1, &insert, nullptr));
    // The same rules as for every later write: no empty text, no text twice in any letter case.
    std::unordered_set<std::string> seen;
    for (const QString& tagline : taglines) {
        std::string folded = foldText(tagline);
        if (tagline.isEmpty() || !seen.insert(folded).second)
            continue;
        const QByteArray text = TextFile::toUtf8(tagline);
        sqlite3_bind_text(insert, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, keyOfFolded(folded));
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(insert);
            check(rc);
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

void SqliteTaglineStore::CompactDatabase(const QString& source, const QString& destination, const QString&) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(source);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, why);
    }
    waitForLock(db, g_lockWaitMs);
    sqlite3_stmt* vacuum = nullptr;
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray target = QFile::encodeName(destination);
        sqlite3_bind_text(vacuum, 1, target.constData(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum);
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw StoreError(ErrorNo::EngineFailure, why);
}

// A read that failed after the opening names the file as the opening does: a page found damaged
// now, or a lock that another program holds, is told for what it is.
void SqliteTaglineStore::fail(int number) const {
    const int code = sqlite3_errcode(m_db);
    const QString engine = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw StoreError(ErrorNo::Locked,
                         m_path + QStringLiteral(": another program, perhaps another copy of Quillory, is using it"));
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        throw StoreError(number, m_path + QStringLiteral(" is damaged: ") + engine);
    // The disk failing under an open store (a stick pulled out): the command stops and says so, as for
    // a write the disk refused.
    if ((code & 0xff) == SQLITE_IOERR)
        throw StoreError(ErrorNo::WriteFailed,
                         m_path + QStringLiteral(": the disk reported an error (") + engine + QLatin1Char(')'));
    throw StoreError(number, m_path + QStringLiteral(": ") + engine);
}

StoreError SqliteTaglineStore::writeError() const {
    const int code = sqlite3_errcode(m_db);
    const QString engine = QString::fromUtf8(sqlite3_errmsg(m_db));
    QString why;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError(ErrorNo::Locked,
                          m_path +
                              QStringLiteral(": another program, perhaps another copy of Quillory, is writing to it"));
    case SQLITE_FULL:
        why = QStringLiteral("the disk is full");
        break;
    case SQLITE_READONLY:
        why = QStringLiteral("the file is read-only");
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        why = QStringLiteral("there is no permission to write the file, or its journal in its folder");
        break;
    default:
        if ((code & 0xff) == SQLITE_IOERR) {
            why = QStringLiteral("the disk reported an error");
            break;
        }
        return StoreError(ErrorNo::WriteFailed, m_path + QStringLiteral(": ") + engine);
    }
    return StoreError(ErrorNo::WriteFailed,
                      m_path + QStringLiteral(": ") + why + QStringLiteral(" (") + engine + QLatin1Char(')'));
}

// Every move tells the observers, so no copy of the list is made: an observer that leaves while
// they are told leaves a gap, closed once the telling is over.
template <typename F> void SqliteTaglineStore::notify(F f) {
    ++m_notifying;
    for (size_t i = 0; i < m_observers.size(); ++i)
        if (StoreObserver* observer = m_observers[i])
            f(*observer);
    if (--m_notifying == 0 && m_observerLeft) {
        std::erase(m_observers, nullptr);
        m_observerLeft = false;
    }
}

void SqliteTaglineStore::busy() {
    notify([](StoreObserver& o) { o.storeBusy(); });
}

void SqliteTaglineStore::moved() {
    notify([](StoreObserver& o) { o.currentChanged(); });
}

void SqliteTaglineStore::addObserver(StoreObserver* observer) {
    m_observers.push_back(observer);
}

void SqliteTaglineStore::removeObserver(StoreObserver* observer) {
    if (m_notifying == 0)
        std::erase(m_observers, observer);
    else {
        std::replace(m_observers.begin(), m_observers.end(), observer, static_cast<StoreObserver*>(nullptr));
        m_observerLeft = true;
    }
}

long long SqliteTaglineStore::dataVersion() {
    auto use = m_dataVersion->use();
    if (sqlite3_step(use.s) != SQLITE_ROW)
        fail(ErrorNo::EngineFailure);
    return sqlite3_column_int64(use.s, 0);
}

// ---- The copy of the texts

// Room for every row and text up front, counted inside the reader's transaction: growing 70 MB by
// doubling costs more than reading it. Both figures are bounded by the file, not by any id.
void SqliteTaglineStore::Copy::reserveFor(sqlite3* db, bool withText) {
    sqlite3_stmt* size = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT count(*), (SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size())"
            " FROM Taglines",
            -1, &size, nullptr) == SQLITE_OK &&
        sqlite3_step(size) == SQLITE_ROW) {
        const auto rows = static_cast<size_t>(sqlite3_column_int64(size, 0));
        ids.reserve(rows);
        lengths.reserve(rows);
        if (withText) {
            offsets.reserve(rows);
            text.reserve(static_cast<size_t>(sqlite3_column_int64(size, 1)));
        }
    }
    sqlite3_finalize(size);
}

void SqliteTaglineStore::Copy::append(RecordId id, std::string_view utf8) {
    ids.push_back(id);
    offsets.push_back(text.size());
    lengths.push_back(static_cast<std::uint32_t>(utf8.size()));
    text.append(utf8);
}

// The ids of later all follow ours.
void SqliteTaglineStore::Copy::appendAll(Copy&& later) {
    const std::uint64_t base = text.size();
    ids.insert(ids.end(), later.ids.begin(), later.ids.end());
    lengths.insert(lengths.end(), later.lengths.begin(), later.lengths.end());
    for (const std::uint64_t offset : later.offsets)
        offsets.push_back(base + offset);
    text.append(later.text);
}

// After our own write of a record.
void SqliteTaglineStore::Copy::put(RecordId id, std::string_view utf8) {
    if (!loaded)
        return;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const auto index = static_cast<size_t>(at - ids.begin());
    if (at == ids.end()) {
        ids.push_back(id);
        lengths.push_back(0);
        if (textLoaded)
            offsets.push_back(0);
    } else if (*at != id) {
        // Below the highest id: a store of an earlier build that could not be brought up to date.
        loaded = false;
        return;
    } else if (lengths[index] == Dead) {
        --dead;
        lengths[index] = 0;
    } else if (textLoaded) {
        garbage += lengths[index];
    }
    if (textLoaded) {
        offsets[index] = text.size();
        lengths[index] = static_cast<std::uint32_t>(utf8.size());
        text.append(utf8);
    }
    squeezeIfWasteful();
}

void SqliteTaglineStore::Copy::remove(RecordId id) {
    if (!loaded)
        return;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const auto index = static_cast<size_t>(at - ids.begin());
    if (at == ids.end() || *at != id || lengths[index] == Dead)
        return;
    if (textLoaded)
        garbage += lengths[index];
    lengths[index] = Dead;
    ++dead;
    squeezeIfWasteful();
}

// Dead entries and old texts cost a copy of the live ones to squeeze out, so that is done once they
// are a fair share of the whole: the copy stays within an eighth of its live size, whatever the edits.
void SqliteTaglineStore::Copy::squeezeIfWasteful() {
    const size_t live = text.size() - garbage;
    if (dead <= ids.size() / 8 && garbage <= live / 8 + 4096)
        return;
    Copy fresh;
    fresh.dataVersion = dataVersion;
    fresh.loaded = loaded;
    fresh.textLoaded = textLoaded;
    fresh.ids.reserve(ids.size() - dead);
    fresh.lengths.reserve(ids.size() - dead);
    if (textLoaded) {
        fresh.offsets.reserve(ids.size() - dead);
        fresh.text.reserve(live);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (lengths[i] == Dead)
            continue;
        fresh.ids.push_back(ids[i]);
        fresh.lengths.push_back(lengths[i]);
        if (textLoaded) {
            fresh.offsets.push_back(fresh.text.size());
            fresh.text += at(i);
        }
    }
    *this = std::move(fresh);
}

namespace {

// One half of the store's ids, read on a connection of its own whose snapshot is taken before its
// thread starts.
struct LoaderPart {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    int rc = SQLITE_ERROR;

    void close() noexcept {
        sqlite3_finalize(rows);
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
        rows = nullptr;
    }
    bool open(const QByteArray& name, const char* vfs, sqlite3_int64 from, sqlite3_int64 to) {
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK)
            return false;
        waitForLock(db, g_lockWaitMs);
        if (sqlite3_prepare_v2(db, "SELECT id, Tagline FROM Taglines WHERE id >= ?1 AND id < ?2 ORDER BY id", -1, &rows,
                               nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int64(rows, 1, from);
        sqlite3_bind_int64(rows, 2, to);
        rc = sqlite3_step(rows); // the snapshot is taken here
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
};

} // namespace

void SqliteTaglineStore::startLoader(const char* vfs) {
    // The ids are split in two at the middle of their range, each half read on a thread
    // and a connection of its own: on two cores the copy is ready in about half the time. Where
    // the split falls changes only how evenly the work is shared.
    long long version = 0;
    sqlite3_int64 middle = 0;
    try {
        // Our connection's count of other connections' commits, taken before the parts' snapshots:
        // a commit after it shows as a change, and the loaded copy is not used.
        version = dataVersion();
        Statement range(m_db, "SELECT (min(id) + max(id)) / 2 FROM Taglines");
        auto use = range.use();
        if (sqlite3_step(use.s) != SQLITE_ROW)
            return; // the first search loads the texts itself
        middle = sqlite3_column_int64(use.s, 0);
    } catch (const StoreError&) {
        return;
    }
    const QByteArray name = QFile::encodeName(m_path);
    std::array<LoaderPart, 2> parts;
    if (!parts[0].open(name, vfs, std::numeric_limits<sqlite3_int64>::min(), middle) ||
        !parts[1].open(name, vfs, middle, std::numeric_limits<sqlite3_int64>::max())) {
        for (LoaderPart& part : parts)
            part.close();
        return;
    }
    auto loader = std::make_unique<Loader>();
    std::atomic<bool>* stop = &loader->stop;
    std::future<Copy>* later = &loader->later;
    auto load = [version, stop](LoaderPart part) {
        Copy copy;
        copy.dataVersion = version;
        // Room for the whole store: the first part takes in the second without growing.
        copy.reserveFor(part.db, true);
        for (; part.rc == SQLITE_ROW && !*stop; part.rc = sqlite3_step(part.rows))
            copy.append(sqlite3_column_int64(part.rows, 0), columnText(part.rows, 1));
        const int rc = part.rc;
        part.close();
        if (rc != SQLITE_DONE)
            throw StoreError(ErrorNo::EngineFailure);
        copy.loaded = true;
        copy.textLoaded = true;
        return copy;
    };
    try {
        loader->later = std::async(std::launch::async, load, parts[1]);
        parts[1] = {}; // the thread has it
        // The first part takes in the second on its own thread, so that a search after a pause
        // finds the whole copy ready.
        loader->result = std::async(std::launch::async, [load, later, part = parts[0]] {
            Copy copy = load(part);
            copy.appendAll(later->get());
            return copy;
        });
        parts[0] = {};
    } catch (const std::system_error&) {
        // No thread to be had: the first search loads the texts itself.
        loader->stop = true;
        loader.reset();
        for (LoaderPart& part : parts)
            part.close();
        return;
    }
    m_loader = std::move(loader);
}

// Takes the loader's copy when it is ready (or, with wait, once it is), if no other connection
// has committed since its snapshot; our own writes all come after this.
void SqliteTaglineStore::joinLoader(bool wait) {
    if (!m_loader || (!wait && m_loader->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
        return;
    const std::unique_ptr<Loader> loader = std::move(m_loader);
    try {
        Copy copy = loader->result.get();
        if (dataVersion() == copy.dataVersion)
            m_copy = std::move(copy);
    } catch (const std::exception&) {
        // Loaded again, and any failure reported, where a search needs the texts.
    }
}

// Brings the copy up to the file, with the texts when a search or an export needs them; true when the
// store may hold other records than when the copy was made.
bool SqliteTaglineStore::syncCopy(bool withText) {
    joinLoader(withText);
    const bool current = m_copy.loaded && dataVersion() == m_copy.dataVersion;
    if (current && (!withText || m_copy.textLoaded))
        return false;
    loadCopy(withText);
    // Another copy changed the file: whoever reloaded the copy, the record set may be out of date, and
    // the next Refresh must build it again.
    if (!current)
        m_setExact = false;
    return !current;
}

// Without texts, the ids come from the small key index and are sorted here: a tenth of the pages
// that a walk of the table would read.
void SqliteTaglineStore::loadCopy(bool withText) {
    ReadTransaction read(m_db);
    Copy fresh;
    fresh.dataVersion = dataVersion();
    fresh.reserveFor(m_db, withText);
    Statement all(m_db, withText ? "SELECT id, Tagline FROM Taglines ORDER BY id" : "SELECT id FROM Taglines");
    auto use = all.use();
    int rc;
    while ((rc = sqlite3_step(use.s)) == SQLITE_ROW) {
        if (withText) {
            fresh.append(sqlite3_column_int64(use.s, 0), columnText(use.s, 1));
        } else {
            fresh.ids.push_back(sqlite3_column_int64(use.s, 0));
        }
    }
    if (rc != SQLITE_DONE)
        fail(ErrorNo::EngineFailure);
    if (!withText) {
        std::sort(fresh.ids.begin(), fresh.ids.end());
        fresh.lengths.assign(fresh.ids.size(), 0);
    }
    fresh.loaded = true;
    fresh.textLoaded = withText;
    m_copy = std::move(fresh);
}

// ---- The record set

// The ids whose texts match, in store order. A large copy is matched in two halves at once, the
// upper half on a thread of its own.
std::vector<RecordId> SqliteTaglineStore::matching(const Pattern& pattern) const {
    const auto matchRange = [this, &pattern](size_t from, size_t to) {
        std::vector<RecordId> found;
        std::vector<char> folded;
        for (size_t i = from; i < to; ++i)
            if (m_copy.lengths[i] != Copy::Dead && storedMatches(pattern, m_copy.at(i), folded))
                found.push_back(m_copy.ids[i]);
        return found;
    };
    const size_t size = m_copy.ids.size();
    constexpr size_t WorthAThread = 65536;
    if (size < WorthAThread)
        return matchRange(0, size);
    std::future<std::vector<RecordId>> upper;
    try {
        upper = std::async(std::launch::async, matchRange, size / 2, size);
    } catch (const std::system_error&) {
        return matchRange(0, size);
    }
    std::vector<RecordId> found = matchRange(0, size / 2);
    const std::vector<RecordId> rest = upper.get();
    found.insert(found.end(), rest.begin(), rest.end());
    return found;
}

void SqliteTaglineStore::Refresh() {
    const RecordSource source = parseRecordSource(m_source);
    busy();
    commitEdit();
    m_pending = false;
    m_fieldEdited = false;
    m_editRefused = false;
    const bool whole = !source.pattern.has_value();
    const bool changed = syncCopy(!whole);
    if (changed)
        m_texts.clear();
    if (changed || !m_setExact || m_setSource != m_source) {
        std::vector<RecordId> set;
        const auto& ids = m_copy.ids;
        if (whole) {
            set.reserve(ids.size() - m_copy.dead);
            for (size_t i = 0; i < ids.size(); ++i)
                if (m_copy.lengths[i] != Copy::Dead)
                    set.push_back(ids[i]);
        } else {
            set = matching(Pattern(*source.pattern));
        }
        notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
        m_set = RecordList(std::move(set));
        m_setExact = true;
        m_setWhole = whole;
        m_setSource = m_source;
        m_cursor = m_set.empty() ? Cursor::BeforeFirst : Cursor::On;
        m_pos = m_set.empty() ? -1 : 0;
        notify([](StoreObserver& o) { o.recordSetReset(); });
    } else {
        // Nothing but our own changes since the set was built, and it holds them already.
        m_cursor = m_set.empty() ? Cursor::BeforeFirst : Cursor::On;
        m_pos = m_set.empty() ? -1 : 0;
    }
    moved();
}

const std::optional<QString>& SqliteTaglineStore::cachedText(size_t position) const {
    const RecordId id = m_set.at(position);
    auto at = m_texts.find(id);
    if (at == m_texts.end()) {
        readBlock(position);
        at = m_texts.find(id);
    }
    return at->second;
}

// The rows around one the views ask for, in one read transaction: a grid paint or a walk over the
// set then costs one transaction per block instead of one per row. Where the block's ids lie close
// together (the whole store, a broad search) one range scan reads them; otherwise each is looked up.
void SqliteTaglineStore::readBlock(size_t position) const {
    if (m_texts.size() >= TextsKept)
        m_texts.clear();
    const size_t first = position > BlockBehind ? position - BlockBehind : 0;
    std::vector<RecordId> ids;
    m_set.forEachFrom(first, [&](RecordId id) {
        if (!m_texts.contains(id))
            ids.push_back(id);
        return ids.size() < BlockBehind + BlockAhead && first + ids.size() < position + BlockAhead;
    });
    if (ids.empty())
        return;
    ReadTransaction read(m_db);
    if (static_cast<size_t>(ids.back() - ids.front()) < 4 * ids.size()) {
        auto use = m_walk->use();
        sqlite3_bind_int64(use.s, 1, ids.front());
        int rc = sqlite3_step(use.s);
        for (RecordId id : ids) {
            while (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) < id)
                rc = sqlite3_step(use.s);
            if (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) == id)
                m_texts.emplace(id, columnQString(use.s, 1));
            else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                m_texts.emplace(id, std::nullopt);
            else
                fail(ErrorNo::EngineFailure);
        }
        return;
    }
    for (RecordId id : ids) {
        auto use = m_selectText->use();
        sqlite3_bind_int64(use.s, 1, id);
        const int rc = sqlite3_step(use.s);
        if (rc == SQLITE_ROW)
            m_texts.emplace(id, columnQString(use.s, 0));
        else if (rc == SQLITE_DONE)
            m_texts.emplace(id, std::nullopt);
        else
            fail(ErrorNo::EngineFailure);
    }
}

// The text the views showed for a row, or for one they never showed (a bulk edit) the row read
// alone; a null text when it cannot be read.
QString SqliteTaglineStore::shownText(size_t position) const {
    const RecordId id = m_set.at(position);
    if (const auto at = m_texts.find(id); at != m_texts.end())
        return at->second.value_or(QString());
    auto use = m_selectText->use();
    sqlite3_bind_int64(use.s, 1, id);
    return sqlite3_step(use.s) == SQLITE_ROW ? columnQString(use.s, 0) : QString();
}

QString SqliteTaglineStore::textAt(long long row) const {
    if (row < 0 || row >= rowCount())
        return {};
    try {
        return cachedText(static_cast<size_t>(row)).value_or(QString());
    } catch (const StoreError&) {
        return {};
    }
}

void SqliteTaglineStore::forEachText(const std::function<void(std::string_view utf8)>& visit) {
    if (m_set.empty())
        return;
    // The copy, brought up to the file first, is one state of the store: the texts come from
    // memory without another pass over the file, and a record another copy deleted is not in it.
    if (syncCopy(true))
        m_texts.clear();
    const auto& ids = m_copy.ids;
    const auto visitIndex = [&](size_t index) {
        if (m_copy.lengths[index] != Copy::Dead)
            visit(m_copy.at(index));
    };
    if (m_set.size() * 8 >= ids.size()) {
        // Much of the store: one walk pairs the two ascending lists.
        size_t index = 0;
        m_set.forEachFrom(0, [&](RecordId id) {
            while (index < ids.size() && ids[index] < id)
                ++index;
            if (index < ids.size() && ids[index] == id)
                visitIndex(index);
            return true;
        });
        return;
    }
    m_set.forEachFrom(0, [&](RecordId id) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            visitIndex(static_cast<size_t>(at - ids.begin()));
        return true;
    });
}

// ---- Writes

void SqliteTaglineStore::beginWrite() {
    if (m_groupDepth > 0 && m_groupOpen)
        return;
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw writeError();
    m_groupOpen = m_groupDepth > 0;
}

void SqliteTaglineStore::endWrite() {
    if (m_groupDepth > 0)
        return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A commit that fails leaves the transaction open; end it, so the next action starts clean.
        const StoreError error = writeError();
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw error;
    }
}

// After a write step failed: a write of its own is rolled back; a group goes on with its earlier
// writes, unless the engine has rolled its transaction back.
void SqliteTaglineStore::abortWrite() noexcept {
    if (m_groupDepth == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (m_groupOpen && sqlite3_get_autocommit(m_db))
        rollBackGroup();
}

void SqliteTaglineStore::beginGroup() {
    if (m_groupDepth++ == 0)
        notify([](StoreObserver& o) { o.groupStarted(); });
}

void SqliteTaglineStore::commitGroup() {
    if (!m_groupOpen)
        return;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const StoreError error = writeError();
        rollBackGroup();
        throw error;
    }
    m_groupOpen = false;
    m_journal = {};
}

void SqliteTaglineStore::endGroup() noexcept {
    if (m_groupDepth == 0 || --m_groupDepth > 0)
        return;
    if (m_groupOpen)
        rollBackGroup();
    m_journal = {};
    notify([](StoreObserver& o) { o.groupEnded(); });
}

// The group's uncommitted writes are undone in the file and in the record set; the copy in memory and
// the texts read are taken from the file again when next needed.
void SqliteTaglineStore::rollBackGroup() noexcept {
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_groupOpen = false;
    Journal journal = std::move(m_journal);
    m_journal = {};
    m_copy = Copy();
    m_texts.clear();
    m_setExact = false;
    if (journal.added.empty() && journal.erased.empty())
        return;
    const std::optional<RecordId> current =
        m_cursor == Cursor::On && !m_set.empty() ? std::optional(m_set.at(static_cast<size_t>(m_pos))) : std::nullopt;
    notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
    m_set.undo(std::move(journal.added), std::move(journal.erased));
    const std::optional<size_t> position = current ? m_set.positionOf(*current) : std::nullopt;
    m_cursor = position ? Cursor::On : Cursor::BeforeFirst;
    m_pos = position ? static_cast<long long>(*position) : -1;
    notify([](StoreObserver& o) { o.recordSetReset(); });
    moved();
}

// Stores text in the record `existing`, which must still hold `expected` when that is not null, or
// in a new record when existing is 0; returns the record.
RecordId SqliteTaglineStore::storeText(RecordId existing, const QString& given, const QString& expected) {
    // A tagline is one line of valid text: a pasted line break would make two at the next export.
    const QString text = TextFile::storable(given);
    if (text.isEmpty())
        throw StoreError(ErrorNo::Cancelled, QStringLiteral("a tagline cannot be empty"));
    joinLoader(true);
    const std::string folded = foldText(text);
    const sqlite3_int64 key = keyOfFolded(folded);
    const QByteArray utf8 = TextFile::toUtf8(text);
    const QByteArray was = expected.toUtf8();
    beginWrite();
    RecordId id = existing;
    try {
        {
            auto use = m_selectByKey->use();
            sqlite3_bind_int64(use.s, 1, key);
            int rc;
            while ((rc = sqlite3_step(use.s)) == SQLITE_ROW)
                if (sqlite3_column_int64(use.s, 0) != existing && foldUtf8(columnText(use.s, 1)) == folded)
                    throw StoreError(ErrorNo::Duplicate);
            if (rc != SQLITE_DONE)
                throw writeError();
        }
        const Statement& write = existing ? *m_update : *m_insert;
        auto use = write.use();
        sqlite3_bind_text(use.s, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
        sqlite3_bind_int64(use.s, 2, key);
        if (existing) {
            sqlite3_bind_int64(use.s, 3, existing);
            if (!expected.isNull())
                sqlite3_bind_text(use.s, 4, was.constData(), static_cast<int>(was.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(use.s) != SQLITE_DONE)
            throw writeError();
        if (existing && sqlite3_changes(m_db) == 0)
            throw StoreError(ErrorNo::AlreadyDeleted, Gone);
        if (!existing)
            id = sqlite3_last_insert_rowid(m_db);
    } catch (...) {
        abortWrite();
        throw;
    }
    endWrite();
    m_copy.put(id, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (const auto shown = m_texts.find(id); shown != m_texts.end())
        shown->second = text;
    m_lastModified = id;
    return id;
}

// Writes a pending new record or an edit of the current one, as SaveRecord does.
void SqliteTaglineStore::writeEdit() {
    try {
        if (m_pending) {
            const RecordId id = storeText(0, m_fieldEdited ? m_field : QString(), QString());
            const auto row = static_cast<long long>(m_set.size());
            notify([row](StoreObserver& o) { o.rowAboutToBeAppended(row); });
            m_set.push_back(id);
            if (m_groupDepth > 0)
                m_journal.added.push_back(id);
            m_setExact = m_setExact && m_setWhole; // a search's set takes it whether or not it matches
            m_pending = false;
            m_cursor = m_cursorBeforeAdd;
            m_pos = m_posBeforeAdd;
            m_fieldEdited = false;
            notify([row](StoreObserver& o) { o.rowAppended(row); });
            return;
        }
        if (m_cursor != Cursor::On)
            throw StoreError(ErrorNo::NoCurrentRecord);
        const RecordId id = m_set.at(static_cast<size_t>(m_pos));
        if (!m_fieldEdited) {
            m_lastModified = id;
            return;
        }
        storeText(id, m_field, m_fieldBase);
        m_fieldEdited = false;
        m_setExact = m_setExact && m_setWhole;
        const long long row = m_pos;
        notify([row](StoreObserver& o) { o.rowChanged(row); });
    } catch (const StoreError&) {
        m_editRefused = true;
        throw;
    }
}

// Before the store moves away from a record, an edit of it is written; a pending record that was
// never edited, or an edit the store already refused, is dropped.
void SqliteTaglineStore::commitEdit() {
    if (m_editRefused || (m_pending && !m_fieldEdited)) {
        if (m_pending) {
            m_pending = false;
            m_cursor = m_cursorBeforeAdd;
            m_pos = m_posBeforeAdd;
        }
        m_fieldEdited = false;
        m_editRefused = false;
        return;
    }
    if (m_fieldEdited)
        writeEdit();
}

void SqliteTaglineStore::saveEdit() {
    busy();
    commitEdit();
}

// ---- Moves and the rest

void SqliteTaglineStore::MoveFirst() {
    busy();
    commitEdit();
    if (m_set.empty())
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = 0;
    moved();
}

void SqliteTaglineStore::MoveLast() {
    busy();
    commitEdit();
    if (m_set.empty())
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = static_cast<long long>(m_set.size()) - 1;
    moved();
}

void SqliteTaglineStore::MoveNext() {
    busy();
    commitEdit();
    const auto size = static_cast<long long>(m_set.size());
    long long next;
    switch (m_cursor) {
    case Cursor::AfterLast:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::BeforeFirst:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        next = 0;
        break;
    case Cursor::Deleted: // the record that followed the deleted one now holds its position
        next = m_pos;
        break;
    default:
        next = m_pos + 1;
    }
    m_cursor = next < size ? Cursor::On : Cursor::AfterLast;
    m_pos = next < size ? next : -1;
    moved();
}

void SqliteTaglineStore::MovePrevious() {
    busy();
    commitEdit();
    const auto size = static_cast<long long>(m_set.size());
    long long previous;
    switch (m_cursor) {
    case Cursor::BeforeFirst:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::AfterLast:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        previous = size - 1;
        break;
    default:
        previous = m_pos - 1;
    }
    m_cursor = previous >= 0 ? Cursor::On : Cursor::BeforeFirst;
    m_pos = previous >= 0 ? previous : -1;
    moved();
}

long long SqliteTaglineStore::AbsolutePosition() const {
    return m_cursor == Cursor::On && !m_pending ? m_pos : -1;
}

void SqliteTaglineStore::setAbsolutePosition(long long position) {
    busy();
    commitEdit();
    if (position < 0 || position >= static_cast<long long>(m_set.size()))
        throw StoreError(ErrorNo::NoSuchPosition);
    m_cursor = Cursor::On;
    m_pos = position;
    moved();
}

void SqliteTaglineStore::AddNew() {
    busy();
    commitEdit();
    m_cursorBeforeAdd = m_cursor;
    m_posBeforeAdd = m_pos;
    m_pending = true;
    m_field.clear();
    m_fieldBase.clear();
    m_fieldEdited = false;
    m_editRefused = false;
    moved();
}

void SqliteTaglineStore::SaveRecord() {
    busy();
    m_editRefused = false;
    writeEdit();
}

void SqliteTaglineStore::setBookmark(RecordId record) {
    busy();
    commitEdit();
    const std::optional<size_t> position = m_set.positionOf(record);
    if (!position)
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = static_cast<long long>(*position);
    moved();
}

void SqliteTaglineStore::Delete() {
    busy();
    if (m_cursor == Cursor::Deleted)
        throw StoreError(ErrorNo::AlreadyDeleted);
    if (m_pending || m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    joinLoader(true);
    const auto position = static_cast<size_t>(m_pos);
    const RecordId id = m_set.at(position);
    const auto shown = m_texts.find(id);
    const QByteArray was = shown != m_texts.end() && shown->second ? shown->second->toUtf8() : QByteArray();
    beginWrite();
    try {
        auto use = m_delete->use();
        sqlite3_bind_int64(use.s, 1, id);
        if (!was.isNull())
            sqlite3_bind_text(use.s, 2, was.constData(), static_cast<int>(was.size()), SQLITE_STATIC);
        if (sqlite3_step(use.s) != SQLITE_DONE)
            throw writeError();
        if (sqlite3_changes(m_db) == 0)
            throw StoreError(ErrorNo::AlreadyDeleted, Gone);
    } catch (...) {
        abortWrite();
        throw;
    }
    endWrite();
    m_copy.remove(id);
    m_texts.erase(id);
    if (m_groupDepth > 0)
        m_journal.erased.push_back(id);
    const auto row = static_cast<long long>(position);
    notify([row](StoreObserver& o) { o.rowAboutToBeRemoved(row); });
    m_set.erase(position);
    m_cursor = Cursor::Deleted;
    m_fieldEdited = false;
    m_editRefused = false;
    notify([row](StoreObserver& o) { o.rowRemoved(row); });
    moved();
}

void SqliteTaglineStore::FindFirst(const QString& criterion) {
    const Pattern pattern(parseCriterion(criterion));
    busy();
    commitEdit();
    syncCopy(true);
    // The set and the copy are both in ascending id order, so one walk pairs them.
    std::vector<char> folded;
    size_t index = 0;
    size_t row = 0;
    std::optional<size_t> found;
    const auto& ids = m_copy.ids;
    m_set.forEachFrom(0, [&](RecordId id) {
        while (index < ids.size() && ids[index] < id)
            ++index;
        if (index < ids.size() && ids[index] == id && m_copy.lengths[index] != Copy::Dead &&
            storedMatches(pattern, m_copy.at(index), folded)) {
            found = row;
            return false;
        }
        ++row;
        return true;
    });
    m_noMatch = !found;
    if (found) {
        m_cursor = Cursor::On;
        m_pos = static_cast<long long>(*found);
        moved();
    }
}

QString SqliteTaglineStore::Tagline() const {
    if (m_pending)
        return m_fieldEdited ? m_field : QString();
    if (m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    const std::optional<QString>& text = cachedText(static_cast<size_t>(m_pos));
    if (!text)
        throw StoreError(ErrorNo::AlreadyDeleted, Gone);
    return *text;
}

QString SqliteTaglineStore::fieldText() const {
    if (m_fieldEdited)
        return m_field;
    if (m_pending || m_cursor != Cursor::On)
        return {};
    return textAt(m_pos);
}

void SqliteTaglineStore::setFieldText(const QString& text) {
    if (!m_fieldEdited)
        m_fieldBase = m_pending || m_cursor != Cursor::On ? QString() : shownText(static_cast<size_t>(m_pos));
    m_field = TextFile::oneLine(text);
    m_fieldEdited = true;
    m_editRefused = false;
}

bool SqliteTaglineStore::storeIsEmpty() const {
    sqlite3_stmt* any = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT EXISTS(SELECT 1 FROM Taglines)", -1, &any, nullptr) != SQLITE_OK)
        fail(ErrorNo::EngineFailure);
    const int rc = sqlite3_step(any);
    const bool empty = rc == SQLITE_ROW && sqlite3_column_int(any, 0) == 0;
    sqlite3_finalize(any);
    if (rc != SQLITE_ROW)
        fail(ErrorNo::EngineFailure);
    return empty;
}

size_t SqliteTaglineStore::memoryUse() const {
    size_t bytes = m_set.bytes() + m_copy.ids.capacity() * sizeof(RecordId) +
                   m_copy.lengths.capacity() * sizeof(std::uint32_t) +
                   m_copy.offsets.capacity() * sizeof(std::uint64_t) + m_copy.text.size();
    for (const auto& [id, text] : m_texts)
        bytes += sizeof(id) + sizeof(text) + (text ? static_cast<size_t>(text->capacity()) * sizeof(QChar) : 0);
    return bytes;
}

SqliteTaglineStore::VacuumSizes SqliteTaglineStore::vacuum(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        throw StoreError(ErrorNo::FileNotFound, file.absoluteFilePath());
    const QString where = file.absoluteFilePath() + QStringLiteral(": ");
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Never SQLITE_OPEN_CREATE: a store that vanished since the check stays missing.
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    auto why = [db, &rc] {
        QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (const int number = db ? sqlite3_system_errno(db) : 0)
            text += QStringLiteral(" (%1)").arg(qt_error_string(number));
        return text;
    };
    if (rc != SQLITE_OK) {
        const QString text = why();
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, where + text);
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw StoreError(ErrorNo::WriteFailed, where + QStringLiteral("the file is read-only"));
    }
    waitForLock(db, g_lockWaitMs);
    VacuumSizes sizes;
    sizes.before = file.size();
    // In place, under SQLite's own locks and rollback journal: a crash or a failure leaves the file
    // as it was, and every other connection keeps working on the same file throughout.
    rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    const int code = sqlite3_errcode(db);
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    const QString text =
        rc == SQLITE_OK ? QString()
        : busy ? QStringLiteral("another program, perhaps another copy of Quillory, is using it (%1)").arg(why())
               : why();
    const int number = busy ? ErrorNo::Locked : ErrorNo::WriteFailed;
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        throw StoreError(ErrorNo::EngineFailure, where + QStringLiteral("the file could not be closed"));
    if (rc != SQLITE_OK)
        throw StoreError(number, where + text);
    sizes.after = QFileInfo(path).size();
    return sizes;
}
