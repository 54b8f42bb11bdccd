#pragma once

#include "base/StoreError.h"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One connection to a store file: it owns the engine's handle, waits for other programs' locks and
// turns the engine's failures into our error numbers, each naming the file.
class Connection {
public:
    // Opens the file with the engine's flags (never creating it unless they say so). Throws CannotOpen
    // with the path and the engine's reason.
    Connection(const QString& path, int flags, const char* vfs = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    // The file's absolute path, as every message names it.
    const QString& path() const { return m_path; }

    // How long every connection opened from now on (the store's, its loader's, a compaction's) waits
    // for another program's lock: 5 s unless a test that holds a lock on purpose asks for less.
    static void setLockWait(int milliseconds);
    static int lockWait();
    // This connection's wait from now on; 0 fails at once.
    void waitForLock(int milliseconds);
    // Runs statements that return no rows; true when they succeeded.
    bool exec(const char* sql);
    // The count of other connections' commits (PRAGMA data_version).
    long long dataVersion();

    // Throws for a read or a step that failed: a damaged page, a lock held too long, or a disk
    // failing under an open store are told for what they are; anything else as `number`.
    [[noreturn]] void fail(int number) const;
    // What a failed write step, BEGIN or COMMIT means for the user: Locked or WriteFailed.
    StoreError writeError() const;

private:
    sqlite3* m_db = nullptr;
    QString m_path;
    std::unique_ptr<class Statement> m_dataVersion;
};

// A statement prepared once for the life of its connection.
class Statement {
public:
    // Throws NotAStore when the file lacks what the statement reads.
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Resets on leaving scope, so that no statement keeps a read transaction open.
    struct Use {
        sqlite3_stmt* s;
        ~Use();
    };
    Use use() const { return Use{m_handle}; }

private:
    sqlite3_stmt* m_handle = nullptr;
};

// Holds a read transaction for a burst of reads, unless one is open already (a group's).
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
    bool m_began;
};

// A read that failed because a write group that a stopped program left half done (a hot journal)
// could not be undone for want of permission, told as such; nullopt for any other failure.
std::optional<StoreError> halfDoneWriteError(sqlite3* db);

// Makes db wait up to `milliseconds` for a lock another connection holds; 0 fails at once.
void waitForLock(sqlite3* db, int milliseconds);

// A text column as stored (UTF-8), and as a QString.
std::string_view columnText(sqlite3_stmt* statement, int column);
QString columnQString(sqlite3_stmt* statement, int column);
