/*
 * Exercises one SqliteTaglineStore on its own: opening missing, foreign and damaged files; moving
 * through the record set and its positions; ordering by id; Like searches and FindFirst; new and
 * edited records; uniqueness; and deletion. Each test builds its file through the fixture's make
 * or create, and may alter it with raw SQL or raw bytes. It then opens the file and checks the
 * texts, the positions, or the error number and message that a call raises.
 */
#include "StoreFixture.h"

#include <QFileInfo>

namespace {

// A missing file gives CannotOpen and is not created. A file of plain text gives NotAStore.
TEST_F(StoreTest, OpeningNeverCreatesAndRefusesForeignFiles) {
    EXPECT_EQ(errorOf([&] { SqliteTaglineStore::open(file()); }), ErrorNo::CannotOpen);
    EXPECT_FALSE(QFile::exists(file()));
    QFile junk(file());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database at all, just some text that is long enough to be read");
    junk.close();
    EXPECT_EQ(errorOf([&] { SqliteTaglineStore::open(file()); }), ErrorNo::NotAStore);
}

// The message that reaches the user names the file, and says so when it is damaged.
TEST_F(StoreTest, AFileThatIsNoStoreIsNamedAndADamagedOneSaidToBe) {
    const struct {
        const char* why;
        QByteArray bytes; // replaces the file's start
        const char* said;
    } cases[] = {
        {"text", QByteArray("this is not a database at all, just some text that is long enough to be read"),
         "is damaged"},
        {"a header of zeros", QByteArray(100, '\0'), "is damaged"},
        {"a schema page overwritten", QByteArray("SQLite format 3") + '\0' + QByteArray(1024, '\xA5'), "is damaged"},
        {"another program's database", QByteArray(), "has no table Taglines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(file());
        // An empty bytes field marks the case that is built as a real SQLite database holding only
        // table Other. Every other case overwrites the start of a valid store.
        if (c.bytes.isEmpty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file()).constData(), &db), SQLITE_OK);
            sqlite3_exec(db, "CREATE TABLE Other(x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else {
            SqliteTaglineStore::create(file(), {"a", "b"});
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Writing at offset 0 without truncating keeps the file's length. Only the bytes the
            // case covers are replaced; the rest of the file stays as create wrote it.
            f.write(c.bytes);
        }
        // try and catch are used here so that an open that succeeds is reported as a failure
        // rather than passing.
        try {
            SqliteTaglineStore::open(file());
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.number(), ErrorNo::NotAStore);
            EXPECT_TRUE(error.text().contains(QFileInfo(file()).absoluteFilePath())) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(c.said)) << error.text().toStdString();
        }
    }
}

// Damage met after the opening (a page read later, after another program wrote the file) names the file,
// as the opening does.
TEST_F(StoreTest, DamageFoundAfterOpeningNamesTheFile) {
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("tagline number %1 with some words to fill the pages").arg(i);
    auto store = make(many);
    {
        // Another program garbles the rows and marks the file changed, as any writer's commit does.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        ASSERT_GT(f.size(), 8 * pageSize);
        // Every page from index 2 (byte 8192) to the end is overwritten, so only the first two
        // pages are left.
        for (qint64 page = 2; page * pageSize < f.size(); ++page) {
            f.seek(page * pageSize);
            f.write(QByteArray(pageSize, '\xA5'));
        }
        // Bytes 24 to 27 of an SQLite header hold the file change counter. Changing them makes the
        // open store see that another writer has committed, so it reads the pages again instead of
        // using what it already holds.
        f.seek(24);
        f.write(QByteArray("\x7f\x7f\x7f\x7f", 4));
    }
    // Refresh meets the garbled pages and must throw an error that names the file and says
    // "damaged".
    const StoreError error = caught([&] { store->Refresh(); });
    EXPECT_NE(error.number(), 0) << "the damage went unseen";
    EXPECT_TRUE(error.text().contains(QFileInfo(file()).absoluteFilePath())) << error.text().toStdString();
    EXPECT_TRUE(error.text().contains("damaged")) << error.text().toStdString();
}

// Positions count from 0. Stepping past either end gives -1 with no current record, and stepping
// again from there throws NoCurrentRecord. setAbsolutePosition accepts only 0 to RecordCount − 1
// and throws NoSuchPosition for anything else.
TEST_F(StoreTest, MovesAndPositionsFollowTheRecordSet) {
    auto s = make({"a", "b", "c"});
    EXPECT_EQ(s->AbsolutePosition(), 0);
    EXPECT_EQ(s->Tagline(), "a");
    s->MoveLast();
    EXPECT_EQ(s->RecordCount(), 3);
    EXPECT_EQ(s->Tagline(), "c");
    s->MoveNext();
    EXPECT_EQ(s->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { s->Tagline(); }), ErrorNo::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { s->MoveNext(); }), ErrorNo::NoCurrentRecord);
    // MovePrevious from past the end comes back to the last record.
    s->MovePrevious();
    EXPECT_EQ(s->Tagline(), "c");
    s->setAbsolutePosition(1);
    EXPECT_EQ(s->Tagline(), "b");
    EXPECT_EQ(errorOf([&] { s->setAbsolutePosition(3); }), ErrorNo::NoSuchPosition);
    EXPECT_EQ(errorOf([&] { s->setAbsolutePosition(-1); }), ErrorNo::NoSuchPosition);
    s->MoveFirst();
    s->MovePrevious();
    EXPECT_EQ(s->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { s->MovePrevious(); }), ErrorNo::NoCurrentRecord);

    // An empty store starts at -1. MoveFirst, MoveLast and SaveRecord all fail there because there
    // is no record to stand on.
    auto empty = make({}, "empty.mdb");
    EXPECT_EQ(empty->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { empty->MoveFirst(); }), ErrorNo::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty->MoveLast(); }), ErrorNo::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { empty->SaveRecord(); }), ErrorNo::NoCurrentRecord);
}

// The record set is listed from the key index, whose order is not the ids': dense or far apart, below
// zero or past 2^32, the set comes out in id order, and again when another program's write is taken in.
TEST_F(StoreTest, TheRecordSetListsEveryIdInOrderHoweverFarApart) {
    // insertSql's second argument sets each id, and the rows are inserted in the order listed. The
    // set must come out sorted by number; for example, "dense with holes" comes out as 1, 3, 4, 5,
    // 6, 8, 9, 63, 64, 65, 70.
    const struct {
        const char* why;
        std::vector<long long> ids; // inserted in this order
    } cases[] = {
        {"one", {42}},
        {"dense with holes", {5, 3, 9, 4, 8, 6, 70, 64, 63, 65, 1}},
        {"far apart", {-9000000000000000000, 4294967296, -1, 4294967295, 9000000000000000000, 0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(file());
        SqliteTaglineStore::create(file(), {});
        QString inserts;
        for (const long long id : c.ids)
            inserts += insertSql(QStringLiteral("t%1").arg(id), QString::number(id));
        sql(file(), inserts);
        auto store = SqliteTaglineStore::open(file());
        store->Refresh();
        std::vector<long long> sorted = c.ids;
        std::sort(sorted.begin(), sorted.end());
        QStringList expected;
        for (const long long id : sorted)
            expected << QStringLiteral("t%1").arg(id);
        EXPECT_EQ(texts(*store), expected);

        // A row whose id is one below the smallest must come first after Refresh: id 41 for "one",
        // or -9000000000000000001 for "far apart".
        sql(file(), insertSql("added", QString::number(sorted.front() - 1)));
        store->Refresh();
        expected.prepend("added");
        EXPECT_EQ(texts(*store), expected);
    }
}

TEST_F(StoreTest, SearchQueriesNarrowTheSetAndMalformedOnesChangeNothing) {
    auto s = make({"The cat sat", "A dog", "ABC", "aYc", "Café CRÈME", "it's"});
    const struct {
        const char* pattern;
        QStringList expected;
    } cases[] = {
        {"*cat*", {"The cat sat"}},  {"*CAT*", {"The cat sat"}},
        {"*a?c*", {"ABC", "aYc"}},   {"*", {"The cat sat", "A dog", "ABC", "aYc", "Café CRÈME", "it's"}},
        {"*crème*", {"Café CRÈME"}}, {"*it''s*", {"it's"}},
    };
    // '*' matches any run of characters and '?' matches one character. Case is ignored, accented
    // letters included, and '' stands for a single quote. "*a?c*" finds "ABC" and "aYc" but not
    // "The cat sat".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        s->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(c.pattern));
        s->Refresh();
        EXPECT_EQ(texts(*s), c.expected);
    }

    s->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*cat*'");
    s->Refresh();
    for (const char* bad : {"*x' OR 'a'='a*'", "*it's*'", "*open"}) {
        SCOPED_TRACE(bad);
        s->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1").arg(bad));
        EXPECT_EQ(errorOf([&] { s->Refresh(); }), ErrorNo::Malformed);
        EXPECT_EQ(texts(*s), QStringList({"The cat sat"})) << "the set stays as it was";
    }
    s->setRecordSource("Query");
    s->Refresh();
    // All six rows are still in the file.
    EXPECT_EQ(s->RecordCount(), 6) << "nothing was changed by the SQL-looking text";
}

// An index that another program adds on the texts would be the quickest way through them, in the
// texts' order; searches still find every match in id order.
TEST_F(StoreTest, AnIndexAnotherProgramAddsLeavesSearchesAsTheyWere) {
    // The store that make returns is discarded at once, before the index is added.
    make({"zebra cat", "apple", "mango cat", "banana"});
    sql(file(), "CREATE INDEX ByText ON Taglines(Tagline)");
    auto s = SqliteTaglineStore::open(file());
    s->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*cat*'");
    s->Refresh();
    // The rows were created in the order given, so id order puts "zebra cat" before "mango cat",
    // the reverse of the index's alphabetical order.
    EXPECT_EQ(texts(*s), QStringList({"zebra cat", "mango cat"}));
}

// FindFirst moves to the first match in set order, ignoring case. When nothing matches, NoMatch is
// true and the position stays where it was. Its criteria use the same quoting as searches, so an
// unpaired quote throws Malformed.
TEST_F(StoreTest, FindFirstMovesToTheFirstMatchInSetOrder) {
    auto s = make({"one", "two cats", "three cats"});
    s->FindFirst("Tagline Like '*CAT*'");
    EXPECT_FALSE(s->NoMatch());
    EXPECT_EQ(s->AbsolutePosition(), 1);
    s->FindFirst("Tagline Like '*dog*'");
    EXPECT_TRUE(s->NoMatch());
    EXPECT_EQ(s->AbsolutePosition(), 1);
    EXPECT_EQ(errorOf([&] { s->FindFirst("Tagline Like '*it's*'"); }), ErrorNo::Malformed);
}

// AddNew starts a pending record with empty text. SaveRecord stores it at the end of the set, even
// a narrowed one, and LastModified gives its bookmark. A pending record that was never edited is
// dropped by a move or by Refresh; one that was edited is stored first.
TEST_F(StoreTest, PendingNewRecordIsStoredAtTheEndOrAbandonedUnedited) {
    auto s = make({"apple", "banana"});
    s->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*apple*'");
    s->Refresh();
    s->AddNew();
    EXPECT_TRUE(s->hasPendingRecord());
    EXPECT_EQ(s->fieldText(), "");
    s->setFieldText("cherry");
    s->SaveRecord();
    // "cherry" does not match '*apple*', yet it joins the set.
    EXPECT_EQ(texts(*s), QStringList({"apple", "cherry"})) << "joins the narrowed set at its end";
    EXPECT_EQ(s->Tagline(), "apple") << "the record current before AddNew stays current";
    s->setBookmark(s->LastModified());
    EXPECT_EQ(s->Tagline(), "cherry");

    s->AddNew();
    s->MoveLast(); // never edited: abandoned
    EXPECT_FALSE(s->hasPendingRecord());
    EXPECT_EQ(s->RecordCount(), 2);

    s->AddNew();
    s->setFieldText("date");
    s->MoveFirst(); // edited: stored before the move
    s->Refresh();
    s->setRecordSource("Query");
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"apple", "banana", "cherry", "date"}));

    s->AddNew();
    s->setFieldText("fig");
    s->Refresh(); // edited: stored before the set is rebuilt
    EXPECT_EQ(s->RecordCount(), 5);

    s->AddNew();
    s->Refresh(); // never edited: abandoned
    EXPECT_EQ(s->RecordCount(), 5);
}

// Duplicates are found after case folding, É against é included. An empty text throws Cancelled
// and is not stored.
TEST_F(StoreTest, UniquenessIgnoresLetterCaseAndEmptyTextIsCancelled) {
    auto s = make({"Hello World", "École"});
    const struct {
        const char* text;
        int error;
    } cases[] = {{"hello world", ErrorNo::Duplicate},
                 {"ÉCOLE", ErrorNo::Duplicate},
                 {"", ErrorNo::Cancelled},
                 {"Hello World!", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        s->AddNew();
        s->setFieldText(QString::fromUtf8(c.text));
        EXPECT_EQ(errorOf([&] { s->SaveRecord(); }), c.error);
        // After a refused save the record is still pending, and this move drops it. After "Hello
        // World!", which was saved, the move only moves.
        s->MoveLast(); // abandons a refused record
    }
    s->setRecordSource("Query");
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"Hello World", "École", "Hello World!"}));

    s->MoveFirst();
    // The record's own stored text does not count against it.
    s->setFieldText("HELLO WORLD"); // its own text in another case is no duplicate
    s->SaveRecord();
    s->setFieldText("École");
    EXPECT_EQ(errorOf([&] { s->SaveRecord(); }), ErrorNo::Duplicate);
    s->Refresh();
    // The refused "École" was not kept, so Refresh shows the last text that was stored.
    EXPECT_EQ(s->Tagline(), "HELLO WORLD");
}

// Delete leaves the current position at -1 without a current record. The removed row drops out of
// texts at once, but moves step from its old place to its neighbours.
TEST_F(StoreTest, DeleteLeavesAHoleThatMovesStepOutOf) {
    auto s = make({"a", "b", "c", "d"});
    s->setAbsolutePosition(2);
    s->Delete();
    EXPECT_EQ(s->AbsolutePosition(), -1);
    // A second Delete on the same hole throws AlreadyDeleted.
    EXPECT_EQ(errorOf([&] { s->Delete(); }), ErrorNo::AlreadyDeleted);
    EXPECT_EQ(errorOf([&] { s->Tagline(); }), ErrorNo::NoCurrentRecord);
    s->MovePrevious();
    EXPECT_EQ(s->Tagline(), "b");
    s->setAbsolutePosition(1);
    s->Delete();
    // From b's hole at index 1, MoveNext passes over c's hole and lands on "d".
    s->MoveNext();
    EXPECT_EQ(s->Tagline(), "d");
    EXPECT_EQ(texts(*s), QStringList({"a", "d"}));
    s->Refresh();
    EXPECT_EQ(texts(*s), QStringList({"a", "d"}));
}

} // namespace
