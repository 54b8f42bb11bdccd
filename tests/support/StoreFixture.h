#pragma once

// The store tests' fixture and helpers: a store file in a folder of its own, and SQL run on it as
// another program would.
#include "FaultyVfs.h"
#include "base/StoreError.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

inline int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StoreError& error) {
        return error.number();
    }
    return 0;
}

inline StoreError caught(const std::function<void()>& action) {
    try {
        action();
    } catch (const StoreError& error) {
        return error;
    }
    return StoreError(0);
}

// Runs SQL on the file through a connection of its own, as another program would.
inline void sql(const QString& file, const QString& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

inline QString insertSql(const QString& text, const QString& id = "NULL") {
    return QStringLiteral("INSERT INTO Taglines(id, Tagline, Key) VALUES(%1, '%2', %3);")
        .arg(id, text)
        .arg(SqliteTaglineStore::keyOf(text));
}

// The form of store that earlier builds made: no AUTOINCREMENT, so SQLite may reuse the highest id.
inline const QString EarlierSchema =
    "CREATE TABLE Taglines(id INTEGER PRIMARY KEY, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
    "CREATE INDEX TaglinesKey ON Taglines(Key);"
    "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;";

class StoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteTaglineStore> make(const QStringList& taglines, const QString& name = "tags.mdb") {
        SqliteTaglineStore::create(dir.filePath(name), taglines);
        auto store = SqliteTaglineStore::open(dir.filePath(name));
        store->Refresh();
        return store;
    }
    QString file() const { return dir.filePath("tags.mdb"); }
    void TearDown() override { FaultyVfs::set(FaultyVfs::Fault::None); }
    static QStringList texts(TaglineStore& store) {
        QStringList all;
        for (long long row = 0; row < store.RecordCount(); ++row)
            all << store.textAt(row);
        return all;
    }
    QTemporaryDir dir;
};
