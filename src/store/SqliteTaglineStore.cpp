// SqliteTaglineStore: opening, error numbers, observers and the memory it keeps.
#include "SqliteTaglineStoreParts.h"

#include "RecordSource.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <system_error>
#include <unordered_set>

using namespace store_detail;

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

void SqliteTaglineStore::setLockWait(int milliseconds) {
    g_lockWaitMs = milliseconds;
}

void SqliteTaglineStore::setBusyTimeout(int milliseconds) {
    waitForLock(m_db, milliseconds);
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

size_t SqliteTaglineStore::memoryUse() const {
    size_t bytes = m_set.bytes() + m_copy.ids.capacity() * sizeof(RecordId) +
                   m_copy.lengths.capacity() * sizeof(std::uint32_t) +
                   m_copy.offsets.capacity() * sizeof(std::uint64_t) + m_copy.text.size();
    for (const auto& [id, text] : m_texts)
        bytes += sizeof(id) + sizeof(text) + (text ? static_cast<size_t>(text->capacity()) * sizeof(QChar) : 0);
    return bytes;
}
