#include "base/StoreError.h"
#include "sqlite/Connection.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace {

class StoreBulkTest : public ::testing::Test {
protected:
    std::unique_ptr<SqliteTaglineStore> make(const QStringList& taglines) {
        SqliteTaglineStore::create(file(), taglines);
        return opened();
    }
    std::unique_ptr<SqliteTaglineStore> opened() {
        auto store = SqliteTaglineStore::open(file());
        store->Refresh();
        return store;
    }
    QString file() const { return dir.filePath("tags.mdb"); }
    // What another copy of the program would read from the file now.
    QStringList onDisk() { return texts(*opened()); }
    static QStringList texts(TaglineStore& store) {
        QStringList all;
        for (long long row = 0; row < store.RecordCount(); ++row)
            all << store.textAt(row);
        return all;
    }
    static void add(TaglineStore& store, const QString& text) {
        store.AddNew();
        store.setFieldText(text);
        store.SaveRecord();
    }
    static void search(TaglineStore& store, const QString& pattern) {
        store.setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern));
        store.Refresh();
    }
    QTemporaryDir dir;
};

TEST_F(StoreBulkTest, GroupedWritesBecomeDurableAtACommitAndAreUndoneWithoutOne) {
    auto s = make({"a", "b", "c"});
    add(*s, "single");
    EXPECT_EQ(onDisk(), QStringList({"a", "b", "c", "single"})) << "a write outside a group is durable at once";
    {
        Transaction group(*s, std::chrono::hours(1));
        s->MoveFirst();
        s->Delete(); // a delete and the add that replaces it
        add(*s, "a2");
        EXPECT_FALSE(group.commitIfDue());
        EXPECT_EQ(onDisk(), QStringList({"a", "b", "c", "single"}));
        group.commit();
        EXPECT_EQ(onDisk(), QStringList({"b", "c", "single", "a2"}));

        s->setAbsolutePosition(1);
        s->Delete();
        add(*s, "uncommitted");
        EXPECT_EQ(texts(*s), QStringList({"b", "single", "a2", "uncommitted"}));
    }
    EXPECT_EQ(texts(*s), QStringList({"b", "c", "single", "a2"})) << "the set is as before the rolled-back writes";
    EXPECT_EQ(onDisk(), QStringList({"b", "c", "single", "a2"}));
    search(*s, "*c*");
    EXPECT_EQ(texts(*s), QStringList({"c"})) << "searches see the file as it is";
    add(*s, "uncommitted"); // its id was never stored, so it may be handed out again
    s->setRecordSource("Query");
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"b", "c", "single", "a2", "uncommitted"}));

    {
        Transaction group(*s, std::chrono::milliseconds(0));
        add(*s, "due at once");
        EXPECT_TRUE(group.commitIfDue());
    }
    EXPECT_TRUE(onDisk().contains("due at once"));
}

// The main window may close (and its store with it) while a bulk command yields inside its group.
TEST_F(StoreBulkTest, AGroupOutlivesItsStore) {
    auto s = make({"a"});
    {
        Transaction group(*s, std::chrono::hours(1));
        add(*s, "uncommitted");
        s.reset();
        group.commit();
        EXPECT_FALSE(group.commitIfDue());
    }
    EXPECT_EQ(onDisk(), QStringList({"a"})) << "closing the store rolled the group back";
}

TEST_F(StoreBulkTest, ManyDeletionsKeepEveryPositionRight) {
    QStringList all;
    for (int i = 0; i < 10000; ++i)
        all << QStringLiteral("tagline %1").arg(i, 5, 10, QLatin1Char('0'));
    auto s = make(all);
    std::mt19937 random(7);
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        QStringList expected = all;
        {
            Transaction group(*s);
            // More than the holes that the record set keeps before it squeezes them out.
            for (int i = 0; i < 6000; ++i) {
                const auto position = static_cast<long long>(random() % static_cast<unsigned>(expected.size()));
                s->setAbsolutePosition(position);
                ASSERT_EQ(s->Tagline(), expected[position]);
                s->Delete();
                expected.removeAt(position);
                s->MoveNext();
                ASSERT_EQ(s->AbsolutePosition(), position < expected.size() ? position : -1);
            }
            ASSERT_EQ(texts(*s), expected);
            if (commit)
                group.commit();
        }
        if (!commit) {
            EXPECT_EQ(texts(*s), all);
            s->Refresh();
            EXPECT_EQ(texts(*s), all);
        }
    }
    s->Refresh();
    EXPECT_EQ(s->RecordCount(), 4000);
    EXPECT_EQ(onDisk(), texts(*s));
}

TEST_F(StoreBulkTest, ForEachTextReadsTheSetInOrderFromOneStateOfTheStore) {
    QStringList all;
    for (int i = 0; i < 100; ++i)
        all << QStringLiteral("tagline %1").arg(i);
    auto s = make(all);
    s->setAbsolutePosition(1);
    s->Delete();
    add(*s, "added");
    QStringList expected = all;
    expected.removeAt(1);
    expected << "added";

    sqlite3* theirs = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &theirs), SQLITE_OK);
    QStringList seen;
    int theirCommit = SQLITE_BUSY;
    s->forEachText([&](std::string_view text) {
        if (seen.isEmpty())
            // Another copy's changes during the walk are not half in it.
            theirCommit = sqlite3_exec(theirs,
                                       "DELETE FROM Taglines WHERE Tagline = 'tagline 50';"
                                       "UPDATE Taglines SET Tagline = 'tagline sixty' WHERE Tagline = 'tagline 60'",
                                       nullptr, nullptr, nullptr);
        seen << QString::fromUtf8(text);
    });
    EXPECT_EQ(theirCommit, SQLITE_OK);
    EXPECT_EQ(seen, expected);
    sqlite3_close(theirs);

    seen.clear();
    s->forEachText([&](std::string_view text) { seen << QString::fromUtf8(text); });
    expected.removeAll("tagline 50");
    expected.replace(expected.indexOf("tagline 60"), "tagline sixty");
    EXPECT_EQ(seen, expected) << "another copy's deletion and edit are read afterwards";

    search(*s, "*tagline 9?*");
    seen.clear();
    s->forEachText([&](std::string_view text) { seen << QString::fromUtf8(text); });
    EXPECT_EQ(seen, all.mid(90)) << "a small set is read by its ids";
}

// Large enough to be loaded by two threads and matched in two halves: the set must be what one
// walk in store order finds, around the middle of the ids as anywhere else.
TEST_F(StoreBulkTest, ALargeStoreIsSearchedWholeAndInOrder) {
    constexpr int Count = 70001;
    const int middle = Count / 2 + 1;
    QStringList all;
    QStringList expected;
    for (int i = 0; i < Count; ++i) {
        all << QStringLiteral("line %1").arg(i);
        if (i % 1000 == 0 || i == middle - 1 || i == middle) {
            all.back() += " ZEBU";
            expected << all.back();
        }
    }
    auto s = make(all);
    search(*s, "*zebu");
    EXPECT_EQ(texts(*s), expected);

    const QString gone = all[middle];
    s->setAbsolutePosition(expected.indexOf(gone));
    s->Delete();
    add(*s, "a zebu added");
    search(*s, "*zebu*");
    expected.removeOne(gone);
    expected << "a zebu added";
    EXPECT_EQ(texts(*s), expected);
}

// The texts are read on a thread of their own once the window is up. Whatever this copy writes, rolls
// back or another copy commits before that reading ends, the first search sees the file as it is.
TEST_F(StoreBulkTest, TheTextsReadInTheBackgroundTakeInEveryChangeMadeMeanwhile) {
    QStringList all;
    for (int i = 0; i < 70001; ++i)
        all << QStringLiteral("line %1%2").arg(i).arg(i % 7000 == 0 ? " zebu" : "");
    SqliteTaglineStore::create(file(), all);
    const auto zebus = [](TaglineStore& store) {
        search(store, "*zebu*");
        return texts(store);
    };
    for (const int round : {0, 1, 2, 3}) {
        auto s = opened();
        if (round == 3) {
            // Asked for inside a group: written before the reading starts, not yet committed.
            Transaction group(*s, std::chrono::hours(1));
            add(*s, "zebu in a group");
            s->loadTextsInBackground();
            group.commit();
        }
        s->loadTextsInBackground();
        if (round == 0) {
            add(*s, "zebu added");
            s->setAbsolutePosition(14000);
            s->Delete();
            s->setAbsolutePosition(21000);
            s->setFieldText("line 21001 zebu edited");
            s->SaveRecord();
        } else if (round == 1) {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
            sqlite3_busy_timeout(other, 5000);
            EXPECT_EQ(sqlite3_exec(other, "UPDATE Taglines SET Tagline = 'line 5 zebu theirs' WHERE Tagline = 'line 5'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(other);
        } else {
            Transaction group(*s, std::chrono::hours(1));
            add(*s, "zebu rolled back");
            s->setAbsolutePosition(0);
            s->Delete();
        }
        s->Refresh();
        EXPECT_EQ(zebus(*s), zebus(*opened())) << "round " << round;
    }
    EXPECT_EQ(zebus(*opened()), QStringList({"line 0 zebu", "line 5 zebu theirs", "line 7000 zebu", "line 21000 zebu",
                                             "line 21001 zebu edited", "line 28000 zebu", "line 35000 zebu",
                                             "line 42000 zebu", "line 49000 zebu", "line 56000 zebu", "line 63000 zebu",
                                             "line 70000 zebu", "zebu added", "zebu in a group"}));
}

// A long run of grouped writes frees the lock at each commit for long enough that another copy, which
// asks for it every few milliseconds, gets it there: that copy waits about a group's time, not the
// whole run's. Without the pause it gets in only by chance, once in some hundred commits.
TEST_F(StoreBulkTest, AnotherCopyGetsTheLockAtTheNextCommitOfALongRun) {
    auto s = make({"first"});
    std::atomic<int> commits{0};
    std::atomic<int> commitsWhenTheyGotIn{-1};
    Transaction group(*s, std::chrono::milliseconds(1));
    add(*s, "mine 0"); // the lock is ours before the other copy asks
    std::thread theirs([&] {
        sqlite3* db = nullptr;
        sqlite3_open(file().toUtf8().constData(), &db);
        waitForLock(db, 60000);
        if (sqlite3_exec(db, "INSERT INTO Taglines(Tagline, Key) VALUES('theirs', 1)", nullptr, nullptr, nullptr) ==
            SQLITE_OK)
            commitsWhenTheyGotIn = commits.load();
        sqlite3_close(db);
    });
    for (int row = 1; commitsWhenTheyGotIn < 0 && commits < 400; ++row) {
        add(*s, QStringLiteral("mine %1").arg(row));
        if (group.commitIfDue())
            ++commits;
    }
    group.commit();
    theirs.join();
    EXPECT_GE(commitsWhenTheyGotIn, 0);
    EXPECT_LE(commitsWhenTheyGotIn, 20) << "the other copy waited through " << commits << " commits";
}

// Another program waits as SQLite's own busy handler does, sleeping longer and longer, up to 100 ms,
// between its asks: the moment the lock is free after each commit seldom falls on one of them, so
// the run leaves it free for longer than such a sleep every so often (here every 300 ms instead of
// every few seconds, against a wait of 1 s instead of 5 s). Each of that program's writes gets in.
TEST_F(StoreBulkTest, AProgramOnSQLitesOwnBusyHandlerGetsInDuringALongRun) {
    auto s = make({"first"});
    constexpr int Writes = 6;
    std::atomic<int> written{0};
    std::atomic<int> failed{0};
    Transaction group(*s, Transaction::Every, std::chrono::milliseconds(300));
    add(*s, "mine 0"); // the lock is ours before the other program asks
    std::thread theirs([&] {
        sqlite3* db = nullptr;
        sqlite3_open(file().toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Taglines(Tagline, Key) VALUES(?1, ?2)", -1, &insert, nullptr);
        for (int i = 0; i < Writes; ++i) {
            const QString text = QStringLiteral("theirs %1").arg(i);
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(insert, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, SqliteTaglineStore::keyOf(text));
            const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                            sqlite3_step(insert) == SQLITE_DONE &&
                            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_reset(insert);
            if (!ok) {
                ++failed;
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            ++written;
            // Apart, so that each write asks while the run holds the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    });
    for (int row = 1; written < Writes; ++row) {
        add(*s, QStringLiteral("mine %1").arg(row));
        group.commitIfDue();
    }
    group.commit();
    theirs.join();
    EXPECT_EQ(failed, 0) << "of " << Writes << " writes";
}

// The texts read in the background are taken in as soon as the event loop turns after the reading,
// not at the first search: until then the ids read at opening are held twice. A store closed while
// its texts are read leaves nothing queued behind that would touch it.
TEST_F(StoreBulkTest, TheTextsReadInTheBackgroundAreTakenInBeforeAnySearch) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QStringList all;
    for (int i = 0; i < 70001; ++i)
        all << QStringLiteral("line %1").arg(i);
    SqliteTaglineStore::create(file(), all);
    opened()->loadTextsInBackground();
    QCoreApplication::processEvents();

    auto s = opened();
    s->loadTextsInBackground();
    add(*s, "zebu added while the texts are read");
    const size_t idsOnly = s->memoryUse(); // nothing is taken in before the event loop turns
    const size_t textBytes = 70001 * std::string("line 0").size();
    for (QDeadlineTimer deadline(30000); s->memoryUse() < idsOnly + textBytes && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(s->memoryUse(), idsOnly + textBytes);
    search(*s, "*zebu*");
    EXPECT_EQ(texts(*s), QStringList{"zebu added while the texts are read"});
}

// Searches evaluated ahead in one pass (as Filter All Taglines asks) give the sets that searching
// then would: the texts of the store as it is at the Refresh, in store order, less what we deleted
// since, with what we or another copy added or changed since.
TEST_F(StoreBulkTest, PreparedSearchesGiveTheSetsASearchWouldGive) {
    const QStringList taglines = {"The cat sat", "a DOG barked", "Dogma", "catalogue", "ABC", "aYc", "it's plain"};
    const QStringList patterns = {"*cat*", "*dog*", "*a?c*", "*", "*it's*", "*zebu*", "Dogma"};
    QStringList sources;
    for (const QString& pattern : patterns)
        sources << QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern);
    sources << "Query"
            << "SELECT nonsense";
    using Step = std::function<void(TaglineStore & mine, TaglineStore & theirs)>;
    const auto deleteFirstOf = [](const QString& pattern) {
        return [pattern](TaglineStore& mine, TaglineStore&) {
            search(mine, pattern);
            mine.Delete();
        };
    };
    const struct {
        const char* name;
        Step step;
    } cases[] = {
        {"nothing since", [](TaglineStore&, TaglineStore&) {}},
        {"our deletions",
         [&](TaglineStore& mine, TaglineStore& theirs) {
             deleteFirstOf("*cat*")(mine, theirs);
             deleteFirstOf("*a?c*")(mine, theirs);
         }},
        {"our deletions, the later record first",
         [&](TaglineStore& mine, TaglineStore& theirs) {
             deleteFirstOf("*yc*")(mine, theirs);
             deleteFirstOf("*dog*")(mine, theirs);
         }},
        {"our add", [](TaglineStore& mine, TaglineStore&) { add(mine, "a zebu, a cat and a dog"); }},
        {"our edit",
         [](TaglineStore& mine, TaglineStore&) {
             search(mine, "*sat*");
             mine.setFieldText("The zebu sat");
             mine.SaveRecord();
         }},
        {"our deletion, then our add",
         [&](TaglineStore& mine, TaglineStore& theirs) {
             deleteFirstOf("*dog*")(mine, theirs);
             add(mine, "a DOG barked"); // the same text again, now at the end
         }},
        {"another copy's add and deletion",
         [](TaglineStore&, TaglineStore& theirs) {
             add(theirs, "their zebu");
             search(theirs, "*catalogue*");
             theirs.Delete();
         }},
        {"our deletions rolled back",
         [&](TaglineStore& mine, TaglineStore& theirs) {
             Transaction group(mine);
             deleteFirstOf("*cat*")(mine, theirs);
             deleteFirstOf("*")(mine, theirs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        auto mine = make(taglines);
        auto theirs = opened();
        const size_t before = mine->memoryUse();
        mine->prepareSearches(sources);
        EXPECT_GT(mine->memoryUse(), before) << "the results are kept";
        c.step(*mine, *theirs);
        for (const QString& source : sources) {
            SCOPED_TRACE(source.toStdString());
            auto fresh = SqliteTaglineStore::open(file()); // searches the file as it is now
            fresh->setRecordSource(source);
            mine->setRecordSource(source);
            int freshError = 0, myError = 0;
            try {
                fresh->Refresh();
            } catch (const StoreError& error) {
                freshError = error.number();
            }
            try {
                mine->Refresh();
            } catch (const StoreError& error) {
                myError = error.number();
            }
            EXPECT_EQ(myError, freshError);
            if (myError == 0)
                EXPECT_EQ(texts(*mine), texts(*fresh));
        }
    }
}

// A large set is read from the copy kept in memory: it must be the set in order, with the writes of
// an open group, which only this connection sees, in it too.
TEST_F(StoreBulkTest, ALargeSetIsReadWholeAndInOrder) {
    QStringList all;
    for (int i = 0; i < 70001; ++i)
        all << QStringLiteral("line %1").arg(i);
    auto s = make(all);
    const auto read = [&] {
        QStringList seen;
        s->forEachText([&](std::string_view text) { seen << QString::fromUtf8(text); });
        return seen;
    };
    s->setAbsolutePosition(35001);
    s->Delete();
    all.removeAt(35001);
    s->Refresh();
    EXPECT_EQ(read(), all);

    Transaction group(*s, std::chrono::hours(1));
    s->setAbsolutePosition(50000);
    s->Delete();
    all.removeAt(50000);
    add(*s, "added in the group");
    all << "added in the group";
    s->Refresh();
    EXPECT_EQ(read(), all);
}

// Texts are folded eight bytes at a time as they are searched: only A to Z change, whatever their
// place in the word, and the characters beside them in the code table stay as they are.
TEST_F(StoreBulkTest, SearchesFoldOnlyLettersWhereverTheyStand) {
    auto s = make({"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "@@@@@@@@[[[[[[[[", "````````{{{{{{{{", "xyZ", "1234567ÄBC"});
    const struct {
        const char* pattern;
        QStringList found;
    } cases[] = {
        {"*mnopqrs*", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
        {"a*z", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
        {"*````*", {"````````{{{{{{{{"}},
        {"*@@[[*", {"@@@@@@@@[[[[[[[["}},
        {"*{{{*", {"````````{{{{{{{{"}},
        {"XYZ", {"xyZ"}},
        {"*äbc", {"1234567ÄBC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        search(*s, QString::fromUtf8(c.pattern));
        EXPECT_EQ(texts(*s), c.found);
    }
}

} // namespace
