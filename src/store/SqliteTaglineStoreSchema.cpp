// SqliteTaglineStore: making, checking and migrating the file, and compacting it.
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

namespace {

// Version 1 never reuses an id (AUTOINCREMENT); stores of earlier builds have version 0.
constexpr int SchemaVersion = 1;
// Creates the table with ids that are never reused, the index on Key, and the Query view in id
// order, and sets user_version to SchemaVersion. These are the table, index and view that
// checkSchema later looks for.
const char* const Schema =
    "CREATE TABLE Taglines(id INTEGER PRIMARY KEY AUTOINCREMENT, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;"
    "PRAGMA user_version = 1;";
// Copies every row into an AUTOINCREMENT table with its id kept, so store order and ids survive.
// It then swaps the new table in and rebuilds the index and the view around the swap.
// prepareForWriting runs it inside its BEGIN IMMEDIATE, so a failure anywhere rolls the whole
// migration back.
const char* const Migration =
    "CREATE TABLE TaglinesNew(id INTEGER PRIMARY KEY AUTOINCREMENT, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "INSERT INTO TaglinesNew(id, Tagline, Key) SELECT id, Tagline, Key FROM Taglines ORDER BY id;"
    "DROP VIEW Query;"
    "DROP TABLE Taglines;"
    "ALTER TABLE TaglinesNew RENAME TO Taglines;"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;"
    "PRAGMA user_version = 1;";

} // namespace

// Refuses, at opening, a file that is not a tagline store, rather than failing at every later step.
void SqliteTaglineStore::checkSchema() {
    // Ends the open at once with NotAStore, naming the file and the reason.
    auto refuse = [this](const QString& why) {
        throw StoreError(ErrorNo::NotAStore, m_path + QStringLiteral(" ") + why);
    };
    // Runs one query and gathers its first column as strings. A file that is not a database, or is
    // damaged, is refused as NotAStore. Any other failure to reach SQLITE_DONE, such as a busy
    // file, is CannotOpen. The message is taken before the statement is finalized.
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
    // Each row reads like "id INTEGER 1" (name, type, primary-key flag). It passes with exactly
    // the three named columns and id as the integer primary key; the types of Tagline and Key are
    // not checked.
    const QStringList columns =
        rows("SELECT name || ' ' || upper(type) || ' ' || pk FROM pragma_table_info('Taglines') "
             "WHERE name IN ('id', 'Tagline', 'Key') ORDER BY cid");
    if (columns.size() != 3 || !columns.contains(QStringLiteral("id INTEGER 1")))
        refuse(QStringLiteral("has no table Taglines(id, Tagline, Key) of a tagline database"));
    // Any index on Taglines whose first column is Key is enough.
    if (rows("SELECT l.name FROM pragma_index_list('Taglines') AS l, pragma_index_info(l.name) AS i "
             "WHERE i.seqno = 0 AND i.name = 'Key'")
            .isEmpty())
        refuse(QStringLiteral("lacks the index on Taglines(Key) that every duplicate check needs"));
    // Preparing with LIMIT 0 proves that Query exists and yields Tagline, without reading a row.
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
    // A connection opened read-only needs no probe write.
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
    // With no wait, BEGIN IMMEDIATE fails at once while another copy holds the write lock. The
    // probe and any migration are then skipped, and m_readOnly keeps its value.
    waitForLock(m_db, 0);
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Sets user_version to the value it already has: a real write that needs the journal but
        // changes nothing.
        const QByteArray touch = QByteArray("PRAGMA user_version = ") + QByteArray::number(version);
        const bool migrate = version < SchemaVersion;
        const int rc = sqlite3_exec(m_db, migrate ? Migration : touch.constData(), nullptr, nullptr, nullptr);
        const int code = sqlite3_errcode(m_db);
        // Only a successful migration is committed; the probe write is always rolled back, as is a
        // migration that failed.
        if (rc == SQLITE_OK && migrate && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        } else {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // The code was taken before ROLLBACK could replace it. Only the three permission-like
        // failures mark the store read-only; a busy or other failure leaves it writable.
        m_readOnly = rc != SQLITE_OK && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM);
    }
    // Restores the normal wait for every later statement on this connection.
    waitForLock(m_db, g_lockWaitMs);
}

// Makes a new store file and fills it with the given taglines in one transaction, so a failure
// commits nothing.
void SqliteTaglineStore::create(const QString& path, const QStringList& taglines) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, why);
    }
    // Closes the connection before throwing, because no caller holds it.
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
        // Two texts that differ only in letter case, for example "Hello" and "HELLO", fold alike,
        // so only the first is stored.
        std::string folded = foldText(tagline);
        if (tagline.isEmpty() || !seen.insert(folded).second)
            continue;
        const QByteArray text = TextFile::toUtf8(tagline);
        sqlite3_bind_text(insert, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        // Key is derived from the folded text, so the Key index finds candidates for the duplicate
        // check.
        sqlite3_bind_int64(insert, 2, keyOfFolded(folded));
        const int rc = sqlite3_step(insert);
        // Reset before the next bind so the same statement serves every row.
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            // Finalized before check closes the connection, so no statement is left open.
            sqlite3_finalize(insert);
            check(rc);
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// Writes a compacted copy of the source to the destination with VACUUM INTO, reading the source
// through a read-only connection.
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
    // Both OK and DONE count as success; anything else is thrown with the message taken before
    // closing.
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw StoreError(ErrorNo::EngineFailure, why);
}

// Compacts the store in place and reports its size in bytes before and after.
SqliteTaglineStore::VacuumSizes SqliteTaglineStore::vacuum(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        throw StoreError(ErrorNo::FileNotFound, file.absoluteFilePath());
    const QString where = file.absoluteFilePath() + QStringLiteral(": ");
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Never SQLITE_OPEN_CREATE: a store that vanished since the check stays missing.
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Uses the connection's message when there is a handle, otherwise the text for rc. When the
    // engine reports an OS error number, its text is appended.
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
    // VACUUM rewrites the file, so a file that opened read-only is refused before trying.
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
    // Taken before close, which could replace the connection's error state.
    const int code = sqlite3_errcode(db);
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    const QString text =
        rc == SQLITE_OK ? QString()
        : busy ? QStringLiteral("another program, perhaps another copy of Quillory, is using it (%1)").arg(why())
               : why();
    // A busy or locked file is reported as Locked, so it reads as retryable; every other failure
    // is WriteFailed.
    const int number = busy ? ErrorNo::Locked : ErrorNo::WriteFailed;
    // A close failure is reported only after a successful VACUUM; otherwise the VACUUM's own
    // failure is thrown below.
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        throw StoreError(ErrorNo::EngineFailure, where + QStringLiteral("the file could not be closed"));
    if (rc != SQLITE_OK)
        throw StoreError(number, where + text);
    // Read afresh from the file after the connection is closed, since the QFileInfo above holds
    // the earlier size.
    sizes.after = QFileInfo(path).size();
    return sizes;
}
