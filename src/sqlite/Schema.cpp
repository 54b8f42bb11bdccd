#include "Schema.h"

#include "Connection.h"
#include "base/TextFile.h"
#include "store/Pattern.h"

#include <sqlite3.h>
#include <string>
#include <unordered_set>

namespace {
// Version 1 never reuses an id (AUTOINCREMENT); stores of earlier builds have version 0.
constexpr int SchemaVersion = 1;
// Creates a store already at version 1. create runs this inside its own BEGIN, so the tables and
// the first rows appear together.
const char* const Tables =
    "CREATE TABLE Taglines(id INTEGER PRIMARY KEY AUTOINCREMENT, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;"
    "PRAGMA user_version = 1;";
// Rebuilds Taglines with AUTOINCREMENT, keeping every id and its order, then recreates the index
// and the view on the renamed table and records version 1. It runs inside prepareForWriting's
// immediate transaction and is committed only when every statement succeeds.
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

// Each byte is XORed in and then multiplied, wrapping modulo 2^64. The cast keeps all 64 bits, so
// the key fits an SQLite INTEGER, negative values included.
std::int64_t Schema::keyOfFolded(std::string_view folded) {
    // FNV-1a
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folded) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<std::int64_t>(hash);
}

// Refuses, at opening, a file that is not a tagline store, rather than failing at every later step.
void Schema::check(Connection& connection) {
    sqlite3* const db = connection.handle();
    const QString& path = connection.path();
    auto refuse = [&path](const QString& why) {
        throw StoreError(ErrorNo::NotAStore, path + QStringLiteral(" ") + why);
    };
    auto rows = [db, &path, &refuse](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QStringList found;
        // A failed prepare leaves rc at its error code, which then takes the same path as a failed
        // step below.
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                found << columnQString(statement, 0);
        // Read before finalize, so that it describes this statement's failure.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            refuse(QStringLiteral("is damaged: ") + why);
        if (rc != SQLITE_DONE) {
            if (std::optional<StoreError> halfDone = halfDoneWriteError(db))
                throw *halfDone;
            throw StoreError(ErrorNo::CannotOpen, path + QStringLiteral(": ") + why);
        }
        return found;
    };
    // Each row reads like 'id INTEGER 1': the name, the declared type and the position in the
    // primary key. A file whose id is TEXT yields 'id TEXT 1' and is refused, and a missing column
    // leaves fewer than three rows.
    const QStringList columns =
        rows("SELECT name || ' ' || upper(type) || ' ' || pk FROM pragma_table_info('Taglines') "
             "WHERE name IN ('id', 'Tagline', 'Key') ORDER BY cid");
    if (columns.size() != 3 || !columns.contains(QStringLiteral("id INTEGER 1")))
        refuse(QStringLiteral("has no table Taglines(id, Tagline, Key) of a tagline database"));
    // Any index whose first column is Key counts, whatever its name.
    if (rows("SELECT l.name FROM pragma_index_list('Taglines') AS l, pragma_index_info(l.name) AS i "
             "WHERE i.seqno = 0 AND i.name = 'Key'")
            .isEmpty())
        refuse(QStringLiteral("lacks the index on Taglines(Key) that every duplicate check needs"));
    sqlite3_stmt* query = nullptr;
    // Preparing with LIMIT 0 proves that Query exists and has a Tagline column, without reading a
    // row.
    const int rc = sqlite3_prepare_v2(db, "SELECT Tagline FROM Query LIMIT 0", -1, &query, nullptr);
    sqlite3_finalize(query);
    if (rc != SQLITE_OK)
        refuse(QStringLiteral("has no record source Query with the field Tagline"));
}

// Finds out whether the store can be written, with a write that is rolled back (it needs the
// journal, so it fails in a folder that cannot be written too), and brings a store of an earlier
// build to the present form. A store that another copy is writing right now is left for later.
bool Schema::prepareForWriting(Connection& connection) {
    sqlite3* const db = connection.handle();
    // A connection that can only read needs neither the probe nor the migration.
    if (sqlite3_db_readonly(db, "main") == 1)
        return true;
    int version = SchemaVersion;
    {
        Statement read(db, "PRAGMA user_version");
        auto use = read.use();
        if (sqlite3_step(use.s) == SQLITE_ROW)
            version = sqlite3_column_int(use.s, 0);
    }
    bool readOnly = false;
    // No waiting here. When another copy holds the lock, BEGIN IMMEDIATE fails at once and
    // readOnly stays false, leaving the migration for a later opening. The usual wait is restored
    // below.
    connection.waitForLock(0);
    if (connection.exec("BEGIN IMMEDIATE")) {
        // Writing the version back unchanged is a write that needs the journal while changing
        // nothing.
        const QByteArray touch = QByteArray("PRAGMA user_version = ") + QByteArray::number(version);
        const bool migrate = version < SchemaVersion;
        const int rc = sqlite3_exec(db, migrate ? Migration : touch.constData(), nullptr, nullptr, nullptr);
        // Taken before COMMIT or ROLLBACK can replace the engine's last error.
        const int code = sqlite3_errcode(db);
        // Only a migration that succeeded is committed. The probe write is always rolled back, and
        // so is a failed migration.
        if (!(rc == SQLITE_OK && migrate && connection.exec("COMMIT")))
            connection.exec("ROLLBACK");
        // Only a refusal of the file or its folder counts as read-only. A busy or other failure
        // leaves the store writable.
        readOnly = rc != SQLITE_OK && (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM);
    }
    connection.waitForLock(Connection::lockWait());
    return readOnly;
}

void Schema::create(const QString& path, const QStringList& taglines) {
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* const db = connection.handle();
    auto check = [&connection, db](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw StoreError(ErrorNo::EngineFailure,
                             connection.path() + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
    };
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    check(sqlite3_exec(db, Tables, nullptr, nullptr, nullptr));
    const Statement insert(db, "INSERT INTO Taglines(Tagline, Key) VALUES(?, ?)");
    std::unordered_set<std::string> seen;
    for (const QString& tagline : taglines) {
        std::string folded = foldText(tagline);
        if (tagline.isEmpty() || !seen.insert(folded).second)
            continue;
        const QByteArray text = TextFile::toUtf8(tagline);
        auto use = insert.use();
        sqlite3_bind_text(use.s, 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(use.s, 2, keyOfFolded(folded));
        check(sqlite3_step(use.s));
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}
