// The store and the file it shares with other programs: other connections' changes, locks, ids,
// write failures, and what an edit leaves behind.
#include "StoreFixture.h"

#include <QFileInfo>

namespace {

// Mine's record set was built when make ran, so their committed row stays out of it until Refresh
// rebuilds the set. Once mine has read the new row, the uniqueness check compares texts without
// regard to case and refuses an upper-case copy of that row.
TEST_F(StoreTest, AnotherConnectionsChangeShowsOnlyAfterRefresh) {
    auto mine = make({"a"});
    auto theirs = SqliteTaglineStore::open(file());
    theirs->Refresh();
    theirs->AddNew();
    theirs->setFieldText("from the other copy");
    theirs->SaveRecord();
    // Still 1: their commit did not touch mine's record set.
    EXPECT_EQ(mine->RecordCount(), 1);
    mine->Refresh();
    EXPECT_EQ(texts(*mine), QStringList({"a", "from the other copy"}));
    mine->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*other*'");
    mine->Refresh();
    EXPECT_EQ(mine->RecordCount(), 1) << "searches see it too";

    mine->AddNew();
    mine->setFieldText("FROM THE OTHER COPY");
    EXPECT_EQ(errorOf([&] { mine->SaveRecord(); }), ErrorNo::Duplicate);
}

// Reading the texts for an export or a find brings the copy in memory up to the file; the record set
// built before that is then out of date, and the next Refresh builds it again.
TEST_F(StoreTest, ARefreshAfterAnExportOrAFindShowsAnotherCopysChange) {
    // Each reader reads the stored texts: the first through forEachText, the second through the
    // pattern search that FindFirst runs.
    const std::function<void(TaglineStore&)> readers[] = {
        [](TaglineStore& s) { s.forEachText([](std::string_view) {}); },
        [](TaglineStore& s) { s.FindFirst("Tagline Like '*a*'"); },
    };
    for (const auto& read : readers) {
        // Removing the file before make gives each reader a new store that holds only "a".
        QFile::remove(file());
        auto mine = make({"a"});
        auto theirs = SqliteTaglineStore::open(file());
        theirs->Refresh();
        theirs->AddNew();
        theirs->setFieldText("added by the other copy");
        theirs->SaveRecord();
        // The read comes after their commit, so it takes their row into mine's in-memory texts
        // while mine's record set still lacks it.
        read(*mine);
        mine->Refresh();
        EXPECT_EQ(texts(*mine), QStringList({"a", "added by the other copy"}));
    }
}

// The test opens a second, raw sqlite3 connection while s still holds the file, and asks for the
// journal mode as any other program would see it. SQLite reports "delete" for the rollback
// journal, in which a journal file is created beside the database and removed at each commit.
TEST_F(StoreTest, TheFileUsesTheRollbackJournal) {
    auto s = make({"a"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Each case builds a file that lacks one part of the schema. The message must name the absolute
// path and also the part named in "says". The cases take EarlierSchema's statements by their
// position between semicolons: sections 0 and 2 without 1, or sections 0 and 1 without 2.
TEST_F(StoreTest, RefusesAtOpeningAFileThatIsNotATaglineStore) {
    const struct {
        const char* name;
        QString schema;
        QString says;
    } cases[] = {
        {"without the key index", EarlierSchema.section(';', 0, 0) + ";" + EarlierSchema.section(';', 2, 2), "index"},
        {"another program's database", "CREATE TABLE Other(x);", "Taglines"},
        {"no record source Query", EarlierSchema.section(';', 0, 1), "Query"},
        {"an id that is not the row id",
         "CREATE TABLE Taglines(id TEXT, Tagline TEXT, Key INTEGER); CREATE INDEX K ON Taglines(Key);"
         "CREATE VIEW Query AS SELECT Tagline FROM Taglines",
         "Taglines"},
        {"an empty file", "", "Taglines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        // Opening for writing leaves an empty file in place, so open meets an existing file and
        // answers NotAStore rather than the CannotOpen that a missing file gives.
        QFile(file()).open(QIODevice::WriteOnly);
        // The "an empty file" case skips sql, so its file stays at zero bytes.
        if (!c.schema.isEmpty())
            sql(file(), c.schema);
        const StoreError error = caught([&] { SqliteTaglineStore::open(file()); });
        EXPECT_EQ(error.number(), ErrorNo::NotAStore);
        EXPECT_TRUE(error.text().contains(QFileInfo(file()).absoluteFilePath())) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(c.says)) << error.text().toStdString();
    }

    QFile::remove(file());
    QFile junk(file());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These are 8192 bytes with no database header, so the message must say "damaged" instead of
    // naming a missing table.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    const StoreError damaged = caught([&] { SqliteTaglineStore::open(file()); });
    EXPECT_EQ(damaged.number(), ErrorNo::NotAStore);
    EXPECT_TRUE(damaged.text().contains("damaged")) << damaged.text().toStdString();
    EXPECT_TRUE(damaged.text().contains(QFileInfo(file()).absoluteFilePath()));

    QFile::remove(file());
    // This is the "without the key index" schema with an index on Key named ByKey put back. The
    // store opens it, so the store does not go by the index's name.
    sql(file(), EarlierSchema.section(';', 0, 0) + ";CREATE INDEX ByKey ON Taglines(Key);" +
                    EarlierSchema.section(';', 2, 2) + ";" + insertSql("kept"));
    auto s = SqliteTaglineStore::open(file());
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"kept"})) << "the key index may have any name";
}

// The id is written by SQL, outside the store, as 4294967290, which is 2^32 − 6. It must still
// sort last and match a search. The next id that is given out must be above it.
TEST_F(StoreTest, AnIdNearTwoToThe32IsLikeAnyOther) {
    { make({"near", "far"}); }
    sql(file(), "UPDATE Taglines SET id = 4294967290 WHERE Tagline = 'far';");
    auto s = SqliteTaglineStore::open(file());
    s->Refresh();
    s->MoveLast();
    EXPECT_EQ(s->Tagline(), "far");
    s->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*a*'");
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"near", "far"}));
    s->AddNew();
    s->setFieldText("farther");
    s->SaveRecord();
    // LastModified returns the id that was given to "farther", and setBookmark on the next line
    // takes that id back.
    EXPECT_GT(s->LastModified(), 4294967290);
    s->setBookmark(s->LastModified());
    // Position 2 is third in the narrowed set: "near", "far", then "farther", which is added at
    // the end.
    EXPECT_EQ(s->AbsolutePosition(), 2);
}

// Both kinds of file start with ids 1 to 3 from three inserts into an empty table. The last
// record, id 3, is deleted and a record is added. In each case the new record must get id 4.
TEST_F(StoreTest, IdsAreNeverReusedInStoresOfThisBuildOrEarlierOnes) {
    const struct {
        const char* name;
        std::function<void()> makeStore;
    } cases[] = {
        {"made by this build",
         [&] {
             SqliteTaglineStore::create(file(), {"a", "b", "c"});
         }},
        {"made by an earlier build",
         [&] { sql(file(), EarlierSchema + insertSql("a") + insertSql("b") + insertSql("c")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        c.makeStore();
        auto s = SqliteTaglineStore::open(file());
        s->Refresh();
        s->MoveLast();
        s->Delete();
        s->AddNew();
        s->setFieldText("d");
        s->SaveRecord();
        // A plain SQLite rowid is max(rowid)+1, which would be 3 again once row 3 is gone. The
        // expected 4 shows that the next id is not worked out from the rows still present.
        EXPECT_EQ(s->LastModified(), 4) << "the deleted record's id 3 is not given again";
        s->Refresh();
        EXPECT_EQ(texts(*s), QStringList({"a", "b", "d"}));
    }

    // A store that cannot be written is read as it is.
    QFile::remove(file());
    sql(file(), EarlierSchema + insertSql("a"));
    // Writes are refused from here on. The store opened through this VFS name must report
    // isReadOnly at once and still list the text.
    FaultyVfs::set(FaultyVfs::Fault::ReadOnly);
    auto s = SqliteTaglineStore::open(file(), FaultyVfs::name());
    s->Refresh();
    EXPECT_TRUE(s->isReadOnly());
    EXPECT_EQ(texts(*s), QStringList({"a"}));
}

// Mine stands on "c" while their copy deletes it or edits it. My save or delete then throws
// AlreadyDeleted with a message that names "another copy". The file must hold exactly their
// outcome, given in "stored".
TEST_F(StoreTest, TwoCopiesOnOneStoreNeverOverwriteEachOthersChanges) {
    using Step = std::function<void(TaglineStore&)>;
    const Step deleteLast = [](TaglineStore& s) {
        s.MoveLast();
        s.Delete();
    };
    const Step editLast = [](TaglineStore& s) {
        s.MoveLast();
        s.setFieldText("c, edited by them");
        s.SaveRecord();
    };
    const Step save = [](TaglineStore& s) {
        s.setFieldText("c, edited by me");
        s.SaveRecord();
    };
    // erase deletes the current record, which is "c": mine moved to it before their step ran.
    const Step erase = [](TaglineStore& s) { s.Delete(); };
    const struct {
        const char* name;
        Step theirs;
        Step mine;
        QStringList stored;
    } cases[] = {
        {"they delete, then I save", deleteLast, save, {"a", "b"}},
        {"they delete and add, then I save",
         [&](TaglineStore& s) {
             deleteLast(s);
             s.AddNew();
             s.setFieldText("d");
             s.SaveRecord();
         },
         save,
         {"a", "b", "d"}},
        {"they delete, then I delete", deleteLast, erase, {"a", "b"}},
        {"they edit, then I save", editLast, save, {"a", "b", "c, edited by them"}},
        {"they edit, then I delete", editLast, erase, {"a", "b", "c, edited by them"}},
    };
    // In the two editLast cases the row still exists. Mine gets AlreadyDeleted there too, and
    // their text is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        auto mine = make({"a", "b", "c"});
        auto theirs = SqliteTaglineStore::open(file());
        // Both copies build their record sets from the same three rows before either one changes
        // anything.
        theirs->Refresh();
        mine->MoveLast();
        EXPECT_EQ(mine->fieldText(), "c"); // what my window shows
        c.theirs(*theirs);
        const StoreError error = caught([&] { c.mine(*mine); });
        EXPECT_EQ(error.number(), ErrorNo::AlreadyDeleted);
        EXPECT_TRUE(error.text().contains("another copy")) << error.text().toStdString();
        // Their copy rereads the file as mine's failed step left it.
        theirs->Refresh();
        EXPECT_EQ(texts(*theirs), c.stored);
    }
}

// There are five ways an unsaved edit can end, and after each one a fresh open must show the edit.
// Then, on a separate file: a new record that was typed in is stored by Refresh, and an edit
// refused as a duplicate throws once and is then dropped.
TEST_F(StoreTest, AnEditIsSavedBeforeTheSetChangesOrTheStoreCloses) {
    using Step = std::function<void(std::unique_ptr<SqliteTaglineStore>&)>;
    const struct {
        const char* name;
        Step step;
    } cases[] = {
        {"Refresh", [](auto& s) { s->Refresh(); }},  {"AddNew", [](auto& s) { s->AddNew(); }},
        {"a move", [](auto& s) { s->MoveFirst(); }}, {"saveEdit before closing", [](auto& s) { s->saveEdit(); }},
        {"closing", [](auto& s) { s.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        auto s = make({"a", "b"});
        s->MoveLast();
        s->setFieldText("b, edited");
        // For "closing" the store is destroyed here, so its destructor must write the edit. The
        // reset on the next line then acts on an empty pointer and does nothing.
        c.step(s);
        s.reset();
        auto again = SqliteTaglineStore::open(file());
        again->Refresh();
        EXPECT_EQ(texts(*again), QStringList({"a", "b, edited"}));
    }

    auto s = make({"a", "b"}, "refused.mdb");
    s->AddNew();
    s->setFieldText("c");
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"a", "b", "c"})) << "a new record typed in is stored";
    s->MoveLast();
    // Once case is ignored, "A" equals the stored "a", so the save that Refresh attempts is
    // refused.
    s->setFieldText("A");
    EXPECT_EQ(errorOf([&] { s->Refresh(); }), ErrorNo::Duplicate) << "a refusal is not dropped in silence";
    // The second Refresh raises no error (0). The last record keeps the "c" that was stored
    // earlier.
    EXPECT_EQ(errorOf([&] { s->Refresh(); }), 0) << "once told, the refused edit is dropped";
    EXPECT_EQ(texts(*s), QStringList({"a", "b", "c"}));
}

// Each fault is set only after a good open. Each of the three writes (add, edit, delete) must then
// fail as WriteFailed with the absolute path and the fault's words. When the fault is cleared, the
// edit that was held is written by a move. A store opened while a fault is set must be read-only
// from the start.
TEST_F(StoreTest, WriteFailuresHaveTheirOwnNumbersAndSayWhatFailed) {
    const QString path = QFileInfo(file()).absoluteFilePath();
    const struct {
        const char* name;
        FaultyVfs::Fault fault;
        const char* says;
    } cases[] = {
        {"a full disk", FaultyVfs::Fault::DiskFull, "disk is full"},
        {"a folder that cannot be written", FaultyVfs::Fault::NoJournal, "permission"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        SqliteTaglineStore::create(file(), {"a", "b"});
        auto s = SqliteTaglineStore::open(file(), FaultyVfs::name());
        s->Refresh();
        EXPECT_FALSE(s->isReadOnly());
        FaultyVfs::set(c.fault);
        const std::function<void()> writes[] = {
            [&] {
                s->AddNew();
                s->setFieldText("c");
                s->SaveRecord();
            },
            [&] {
                s->MoveFirst();
                s->setFieldText("a, edited");
                s->SaveRecord();
            },
            [&] {
                s->MoveFirst();
                s->Delete();
            },
        };
        for (const auto& write : writes) {
            const StoreError error = caught(write);
            EXPECT_EQ(error.number(), ErrorNo::WriteFailed);
            EXPECT_TRUE(error.text().contains(path)) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(c.says)) << error.text().toStdString();
            // Without discardEdit, the failed change would still be held and would be tried again
            // in front of the next write.
            s->discardEdit(); // the next write is tried on its own, not after this one again
        }
        s->MoveFirst();
        s->setFieldText("a, edited");
        // Unlike the edits in the loop, this failed edit is not discarded.
        EXPECT_EQ(errorOf([&] { s->SaveRecord(); }), ErrorNo::WriteFailed);
        FaultyVfs::set(FaultyVfs::Fault::None);
        s->MoveLast(); // the edit that the disk failed is still the user's: the move writes it
        s->AddNew();
        s->setFieldText("c");
        s->SaveRecord();
        s->Refresh();
        EXPECT_EQ(texts(*s), QStringList({"a, edited", "b", "c"}))
            << "the store works again, and holds no half-made change";

        // NoJournal is kept for the reopening, and DiskFull is swapped for ReadOnly. Either way
        // the store must find out at open that it cannot write.
        FaultyVfs::set(c.fault == FaultyVfs::Fault::NoJournal ? c.fault : FaultyVfs::Fault::ReadOnly);
        auto readOnly = SqliteTaglineStore::open(file(), FaultyVfs::name());
        readOnly->Refresh();
        EXPECT_TRUE(readOnly->isReadOnly()) << "told at opening";
        readOnly->MoveFirst();
        readOnly->setFieldText("a, edited");
        EXPECT_EQ(errorOf([&] { readOnly->SaveRecord(); }), ErrorNo::WriteFailed);
        // Clearing the fault here means the next case begins with working writes.
        FaultyVfs::set(FaultyVfs::Fault::None);
    }
}

// A raw connection takes the write lock with BEGIN IMMEDIATE and inserts "theirs". Mine's save
// gives up on the held lock and throws Locked. After their COMMIT, the new record that was refused
// is still pending, and the next move writes it.
TEST_F(StoreTest, AnotherCopyHoldingTheLockFailsAWriteAsLocked) {
    auto s = make({"a"});
    // A short busy timeout makes the save give up soon rather than wait on the held lock.
    s->setBusyTimeout(50);
    sqlite3* theirs = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &theirs), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(theirs, ("BEGIN IMMEDIATE;" + insertSql("theirs")).toUtf8().constData(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    s->AddNew();
    s->setFieldText("mine");
    const StoreError error = caught([&] { s->SaveRecord(); });
    EXPECT_EQ(error.number(), ErrorNo::Locked);
    EXPECT_TRUE(error.text().contains("another")) << error.text().toStdString();
    ASSERT_EQ(sqlite3_exec(theirs, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(theirs);
    s->MoveFirst(); // the new tagline the lock refused is still the user's: the move writes it
    s->Refresh();
    // "theirs" was committed first, so "mine" is stored after it and comes last.
    EXPECT_EQ(texts(*s), QStringList({"a", "theirs", "mine"}));

    // An edit that a move could not write for the lock is written by the next move, not dropped.
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &theirs), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(theirs, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->MoveFirst();
    s->setFieldText("a, edited while they wrote");
    // MoveNext first tries to write the held edit. The lock refuses it, so the move is not made
    // and the edit stays for the next MoveNext.
    EXPECT_EQ(errorOf([&] { s->MoveNext(); }), ErrorNo::Locked);
    EXPECT_EQ(s->AbsolutePosition(), 0) << "the move did not happen";
    ASSERT_EQ(sqlite3_exec(theirs, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(theirs);
    s->MoveNext();
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"a, edited while they wrote", "theirs", "mine"}));
}

// 3000 saves cycle over 100 records after the texts are already in memory. memoryUse must stay
// under 200 KB, so each save has to replace its record's in-memory text rather than add another
// copy beside it.
TEST_F(StoreTest, EditsLeaveNoFoldedCopiesBehind) {
    QStringList taglines;
    for (int i = 0; i < 100; ++i)
        taglines << QStringLiteral("tagline %1").arg(i);
    auto s = make(taglines);
    const QString search = "SELECT * FROM Query  WHERE Tagline Like '*edit*'";
    // All 3000 saves run inside one Transaction, which is committed after the loop.
    Transaction group(*s);
    for (int i = 0; i < 3000; ++i) {
        // i % 100 visits each record 30 times; for example, i = 250 edits position 50.
        s->setAbsolutePosition(i % 100);
        // "edit ", the number, a space and 200 'x' make texts of 207 characters (for i = 0) up to
        // 210 characters (for i = 2999).
        s->setFieldText(QStringLiteral("edit %1 ").arg(i) + QString(200, QLatin1Char('x')));
        s->SaveRecord();
        if (i == 0) {
            s->setRecordSource(search); // the texts are in memory from here on
            s->Refresh();
            s->setRecordSource("Query");
            s->Refresh();
        }
    }
    group.commit();
    s->setRecordSource(search);
    s->Refresh();
    // By the end every record holds "edit", so the search finds all 100.
    EXPECT_EQ(s->RecordCount(), 100);
    // 100 live texts of about 210 bytes, folded and as read for the views: some 64 KB. The 3000
    // edits' texts alone would be 630 KB.
    EXPECT_LT(s->memoryUse(), 200u * 1024);
}

} // namespace
