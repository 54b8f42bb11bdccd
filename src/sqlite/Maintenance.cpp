#include "Maintenance.h"

#include "Connection.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

CompactedSizes Maintenance::vacuum(const QString& path) {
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
    waitForLock(db, Connection::lockWait());
    CompactedSizes sizes;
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
