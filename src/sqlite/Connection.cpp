#include "Connection.h"

#include "store/TaglineStore.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdint>
#include <sqlite3.h>

namespace {

std::atomic<int> g_lockWaitMs{5000};

// SQLite's own busy handler sleeps longer and longer, up to 100 ms at a time, so a lock that another
// copy frees for a few milliseconds between two of its groups is seldom seen free, and a write can wait
// many times as long as any group holds the lock. Asking again every 2 ms takes the first gap.
constexpr int LockPollMs = static_cast<int>(LockPoll.count());

int pollForLock(void* limit, int tries) {
    if (static_cast<long long>(tries) * LockPollMs >= reinterpret_cast<std::intptr_t>(limit))
        return 0;
    sqlite3_sleep(LockPollMs);
    return 1;
}

} // namespace

Connection::Connection(const QString& path, int flags, const char* vfs) : m_path(QFileInfo(path).absoluteFilePath()) {
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, vfs);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        throw StoreError(ErrorNo::CannotOpen, m_path + QStringLiteral(": ") + why);
    }
    waitForLock(g_lockWaitMs);
}

Connection::~Connection() {
    m_dataVersion.reset();
    sqlite3_close(m_db);
}

void Connection::setLockWait(int milliseconds) {
    g_lockWaitMs = milliseconds;
}

int Connection::lockWait() {
    return g_lockWaitMs;
}

void Connection::waitForLock(int milliseconds) {
    ::waitForLock(m_db, milliseconds);
}

void waitForLock(sqlite3* db, int milliseconds) {
    if (milliseconds <= 0)
        sqlite3_busy_handler(db, nullptr, nullptr);
    else
        sqlite3_busy_handler(db, pollForLock, reinterpret_cast<void*>(static_cast<std::intptr_t>(milliseconds)));
}

bool Connection::exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

long long Connection::dataVersion() {
    if (!m_dataVersion)
        m_dataVersion = std::make_unique<Statement>(m_db, "PRAGMA data_version");
    auto use = m_dataVersion->use();
    if (sqlite3_step(use.s) != SQLITE_ROW)
        fail(ErrorNo::EngineFailure);
    return sqlite3_column_int64(use.s, 0);
}

void Connection::fail(int number) const {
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

StoreError Connection::writeError() const {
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

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_handle, nullptr) == SQLITE_OK)
        return;
    // Preparing reads the schema, which waits for a lock like any read.
    const int code = sqlite3_errcode(db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw StoreError(ErrorNo::Locked,
                         QString::fromUtf8(sqlite3_db_filename(db, "main")) +
                             QStringLiteral(": another program, perhaps another copy of Quillory, is using it"));
    if (std::optional<StoreError> halfDone = halfDoneWriteError(db))
        throw *halfDone;
    throw StoreError(ErrorNo::NotAStore, QString::fromUtf8(sqlite3_errmsg(db)));
}

std::optional<StoreError> halfDoneWriteError(sqlite3* db) {
    const QString path = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const int code = sqlite3_extended_errcode(db);
    // Undoing needs the journal opened for writing and then deleted: where the journal or the folder
    // may not be written, the engine fails to open it or to delete it ("disk I/O error").
    const bool journalLeft = QFileInfo(path + QStringLiteral("-journal")).size() > 0;
    if (code != SQLITE_READONLY_ROLLBACK && !(journalLeft && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR_DELETE)))
        return std::nullopt;
    return StoreError(ErrorNo::CannotOpen,
                      path + QStringLiteral(": a write left half done by a program that stopped must be undone "
                                            "first, which needs permission to write the file and its folder"));
}

Statement::~Statement() {
    sqlite3_finalize(m_handle);
}

Statement::Use::~Use() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

ReadTransaction::ReadTransaction(sqlite3* db)
    : m_db(db), m_began(sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == 0) {}

ReadTransaction::~ReadTransaction() {
    if (m_began && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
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
