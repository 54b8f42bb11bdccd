/*
 * Tests the Program's editing commands (delete, add, update, refresh, all taglines, grid edits and
 * the tagline box) against a real SQLite store in the fixture's folder. A fake UI port supplies
 * scripted input answers and records messages, prompts and focus. Most tests call makeStore, then
 * startUp; others build their own Program whose store opener wraps SqliteTaglineStore::open with
 * FaultyVfs or a short busy timeout, so writes fail or locks refuse on demand. FaultyVfs::set is
 * turned back to None right after the step under test, before its checks and any later store
 * access. Results are read from the MainState panels and totals, the store's position and text,
 * and files written in the folder.
 */
#include "FaultyVfs.h"
#include "Fixture.h"
#include "sqlite/SqliteTaglineStore.h"

#include <sqlite3.h>

#include <QFile>

namespace {

// The message Update shows when it refuses a duplicate; it is compared whole, the outer spaces
// included.
const QString UpdatedTwice = " That tagline was already in the Quillory Tagline database and was not added. ";

class Editing : public ProgramFixture {
protected:
    // Taglines are named t0, t1 and so on, so a position's text names it: position 4 holds "t4".
    void withTaglines(int count) {
        QStringList taglines;
        for (int i = 0; i < count; ++i)
            taglines << QStringLiteral("t%1").arg(i);
        makeStore(taglines);
    }
    // What a successful search leaves behind.
    void showSearch(const QString& pattern, int total) {
        // The record source is the same SQL a search leaves, with the pattern in its Like clause.
        program->store()->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern));
        program->store()->Refresh();
        MainState& s = program->state();
        s.button("AllTags").visible = true;
        s.item("mnuAllTaglines").enabled = true;
        s.window.panel4Visible = true;
        s.window.searchTotal = total;
        s.window.panel[4] = QStringLiteral("Search Total: %1 ").arg(total);
    }
    QString shown() const {
        return program->store()->AbsolutePosition() < 0 ? QStringLiteral("<none>") : program->store()->Tagline();
    }
};

TEST_F(Editing, DeletionShowsANeighbourAndKeepsTheBooks) {
    // Each case deletes one record from a fresh store of that size at that position; shown is the
    // tagline left current afterwards.
    const struct {
        int size;
        int position;
        QString shown;
        QString panel3;
        int searchTotal;
    } cases[] = {
        {6, 5, "t4", "Total Taglines: 5 ", 9},
        {6, 2, "t1", "Total Taglines: 5 ", 9},
        {3, 1, "t2", "Total Taglines: 2 ", 9},
        // No record left to show: the count and the search total still follow the deletion at once.
        {2, 1, "<none>", "Total Taglines: 1 ", 9},
        {3, 0, "<none>", "Total Taglines: 2 ", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.position).arg(c.size).toStdString());
        withTaglines(c.size);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        // Starting at 10 makes the expected 9 show that one deletion takes one from the search
        // total.
        p->state().window.searchTotal = 10;
        p->store()->setAbsolutePosition(c.position);
        p->toolbarClicked("Delete");
        EXPECT_EQ(p->store()->AbsolutePosition() < 0 ? "<none>" : p->store()->Tagline(), c.shown);
        EXPECT_EQ(p->state().window.panel[3], c.panel3);
        EXPECT_EQ(p->state().window.searchTotal, c.searchTotal);
        EXPECT_EQ(p->store()->RecordCount(), c.size - 1) << "the record is gone either way";
        // No message either way, even when nothing is left to show.
        EXPECT_TRUE(port.messages.empty());
    }
}

TEST_F(Editing, SearchTotalBelowZeroTriggersNothingAndZeroReturnsToAllTaglines) {
    makeStore({"cat1", "cat2", "cat3", "dog1", "dog2", "dog3", "dog4", "dog5"});
    startUp();
    program->store()->setAbsolutePosition(5);
    // Without a search showing, the total still drops, to -1, and the search panel stays hidden.
    program->editing().DeleteTagline();
    EXPECT_EQ(program->state().window.searchTotal, -1);
    EXPECT_FALSE(program->state().window.panel4Visible);

    // A search of three matches, so the next two deletions take the panel to 2 and then 1.
    showSearch("*cat*", 3);
    program->store()->setAbsolutePosition(2);
    program->editing().DeleteTagline();
    EXPECT_EQ(program->state().window.panel[4], "Search Total: 2 ");
    program->store()->setAbsolutePosition(1);
    program->editing().DeleteTagline(); // the second of two: no record left to show, the books still kept
    EXPECT_EQ(program->state().window.searchTotal, 1);
    EXPECT_EQ(program->state().window.panel[4], "Search Total: 1 ");
    EXPECT_TRUE(program->state().window.toolbar.at("AllTags").visible);

    // Leaving the search keeps the total at 1, so the next deletion brings it to 0.
    program->editing().AllTaglines();
    program->toolbarClicked("Random");
    program->store()->setAbsolutePosition(3);
    program->editing().DeleteTagline(); // reaches 0: All Taglines once more
    EXPECT_EQ(program->state().window.searchTotal, 0);
    EXPECT_TRUE(program->state().run.staticFlag);
    EXPECT_EQ(program->store()->AbsolutePosition(), 0);
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 4 ");
}

TEST_F(Editing, DeletingTheOnlyTaglineEmptiesTheStoreAndTheRecountSeedsIt) {
    makeStore({"alone"});
    startUp();
    // Deleting the last tagline leaves the store empty; only the recount seeds it with the
    // program's own tagline, counted as one, and puts focus in the tagline box.
    program->editing().DeleteTagline();
    EXPECT_EQ(program->store()->RecordCount(), 0);
    program->session().TotalRecords();
    EXPECT_EQ(program->store()->Tagline(), "Quillory 32-bit E-mail Signature & Tagline Manager");
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 1 ");
    EXPECT_EQ(ui.focused.back(), "txtTagline");
}

TEST_F(Editing, AddingStoresANewTaglineAndEndsOnTheFirstInStaticMode) {
    startUp();
    // Starting in random mode shows that Add leaves it for static mode, on the first record.
    program->toolbarClicked("Random");
    ui.inputAnswers = {"fourth"};
    program->toolbarClicked("Add");
    EXPECT_EQ(ui.inputPrompts, QStringList({"Enter the Tagline you wish to Add:"}));
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 4 ");
    EXPECT_EQ(program->store()->Tagline(), "first");
    EXPECT_TRUE(program->state().run.staticFlag && !program->state().run.randomFlag);
    program->store()->MoveLast();
    EXPECT_EQ(program->store()->Tagline(), "fourth");
}

TEST_F(Editing, ADuplicateOrAnEmptyAnswerAddsNothing) {
    startUp();
    // "SECOND" duplicates "second" apart from case and is refused with a message; an empty answer
    // adds nothing and tells nothing.
    for (const char* answer : {"SECOND", ""}) {
        SCOPED_TRACE(answer);
        ui.messages.clear();
        ui.inputAnswers = {answer};
        program->menuClicked("mnuAddTagline");
        EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 3 ");
        EXPECT_EQ(program->store()->Tagline(), "first");
        if (QByteArray(answer).isEmpty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, AddedTwice);
            EXPECT_EQ(ui.messages[0].style, MsgStyle::Ok);
            EXPECT_TRUE(ui.messages[0].title.isEmpty());
        }
    }
}

TEST_F(Editing, AddingWhileASearchIsShowingCountsTheMatches) {
    makeStore({"black cat", "white cat", "dog"});
    startUp();
    // While a search shows, the count covers only matches: "grey mouse" leaves it at 2, "grey cat"
    // brings it to 3.
    showSearch("*cat*", 2);
    ui.inputAnswers = {"grey mouse"};
    program->editing().AddTagline();
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 2 ");
    EXPECT_EQ(program->store()->RecordCount(), 2) << "the new tagline does not match the search";
    ui.inputAnswers = {"grey cat"};
    program->editing().AddTagline();
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 3 ");
}

TEST_F(Editing, UpdateStoresTheEditOrRefusesADuplicate) {
    startUp();
    program->store()->MoveNext();
    program->taglineEdited("second, edited");
    program->toolbarClicked("Update");
    EXPECT_EQ(program->store()->Tagline(), "second, edited");
    EXPECT_TRUE(ui.messages.empty());

    // "THIRD" duplicates "third" apart from case: the edit is refused, the store moves to the
    // first record and the earlier edit stays saved.
    program->taglineEdited("THIRD");
    program->menuClicked("mnuUpdateTaglines");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, UpdatedTwice);
    EXPECT_EQ(program->store()->Tagline(), "first");
    program->store()->MoveNext();
    EXPECT_EQ(program->store()->Tagline(), "second, edited");
}

TEST_F(Editing, UpdateInRandomModeStoresTheEditAndPicksAgain) {
    QStringList taglines;
    for (int i = 0; i < 12; ++i)
        taglines << QStringLiteral("t%1").arg(i);
    makeStore(taglines);
    startUp();
    random.values = {0.5}; // p = 6
    program->toolbarClicked("Random");
    program->taglineEdited("t6, better");
    random.values = {0.9}; // p = 10
    // Update saves the edit, then picks again with the next scripted value and writes the new pick
    // into the signature.
    program->toolbarClicked("Update");
    EXPECT_EQ(program->store()->Tagline(), "t10");
    program->store()->setAbsolutePosition(6);
    EXPECT_EQ(program->store()->Tagline(), "t6, better");
    EXPECT_TRUE(readFile("SIGNATURE.SIG").endsWith("t10\n"));
}

TEST_F(Editing, RefreshShowsWhatAnotherCopyOfTheProgramAdded) {
    // Both programs work on the same folder: the first sees the other's addition only after its
    // Refresh.
    writeFile("sig.dat", crlf({"N", "E", "S.SIG", " 3 ", "Static Tagline", "True", "False", "False", " 1 ", ":05"}));
    startUp();
    FakeUiPort otherUi;
    auto other = newProgram(otherUi);
    other->StartUp();
    otherUi.inputAnswers = {"from the other desk"};
    other->editing().AddTagline();

    EXPECT_EQ(program->store()->RecordCount(), 3);
    program->toolbarClicked("Refresh");
    EXPECT_EQ(program->store()->RecordCount(), 4);
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 4 ");
    program->store()->MoveLast();
    EXPECT_EQ(program->store()->Tagline(), "from the other desk");
}

TEST_F(Editing, RefreshInRandomModeWithNothingToPickGoesOnAndTellsOnce) {
    makeStore({"only"});
    startUp();
    // With a single tagline random mode has nothing to pick: Refresh keeps random mode and tells
    // once why.
    program->toolbarClicked("Random");
    ui.messages.clear();
    program->menuClicked("mnuRefreshTaglines");
    EXPECT_TRUE(program->state().run.randomFlag);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("at least two taglines"));
}

TEST_F(Editing, AllTaglinesLeavesTheSearchAndKeepsItsTotal) {
    startUp();
    showSearch("*ir*", 2);
    // Back to the whole store at its first record, in static mode, while the last search total
    // stays 2.
    program->toolbarClicked("AllTags");
    const MainState& s = program->state();
    EXPECT_EQ(program->store()->recordSource(), "Query");
    EXPECT_EQ(program->store()->RecordCount(), 3);
    EXPECT_EQ(program->store()->AbsolutePosition(), 0);
    EXPECT_FALSE(s.window.toolbar.at("AllTags").visible);
    EXPECT_FALSE(s.window.menu.at("mnuAllTaglines").enabled);
    EXPECT_FALSE(s.window.panel4Visible);
    EXPECT_EQ(s.window.searchTotal, 2);
    EXPECT_TRUE(s.run.staticFlag);
}

TEST_F(Editing, GridEditsReachTheStoreAtOnceAndTheCountCatchesUpLater) {
    startUp();
    // storeEvent acts on the store as the grid does; its save reaches the store, but the count is
    // only brought up by the next recount.
    program->storeEvent([](TaglineStore& s) {
        s.AddNew();
        s.setFieldText("typed in the grid");
        s.SaveRecord();
    });
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 3 ");
    program->session().TotalRecords();
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 4 ");

    // Making the first record "SECOND" duplicates the second: the refused save comes back as a
    // data error message.
    program->storeEvent([](TaglineStore& s) {
        s.setAbsolutePosition(0);
        s.setFieldText("SECOND");
        s.SaveRecord();
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Data error event hit err:"));
}

TEST_F(Editing, ASearchEmptiedByDeletionsIsNotSeededAndAddStillAsks) {
    makeStore({"a cat", "a dog", "Quillory 32-bit E-mail Signature & Tagline Manager"});
    startUp();
    showSearch("*cat*", 1);
    // Deleting the only match empties the search; the recount then shows 0 and seeds nothing,
    // because the store itself still has two taglines.
    program->store()->Delete();
    program->session().TotalRecords();
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 0 ");
    program->store()->setRecordSource("Query");
    program->store()->Refresh();
    EXPECT_EQ(program->store()->RecordCount(), 2) << "nothing seeded into a store that still holds taglines";

    // Add still asks for its tagline, with no message.
    ui.inputAnswers = {"a bird"};
    program->menuClicked("mnuAddTagline");
    EXPECT_EQ(ui.inputPrompts.size(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Editing, AWriteTheDiskOrALockRefusesIsToldOnceAndTheTypedTextStays) {
    const struct {
        // A full disk and another connection's write lock both refuse the same added tagline.
        const char* what;
        FaultyVfs::Fault fault;
        bool lock;
        const char* told;
    } cases[] = {{"a full disk", FaultyVfs::Fault::DiskFull, false, "full"},
                 {"another copy's lock", FaultyVfs::Fault::None, true, "lock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeStore({"first", "second"});
        FixedClock clock;
        ScriptedRandom random;
        FakeUiPort port;
        // Its own Program opens the store through FaultyVfs with a 50 ms busy timeout, so a lock
        // refuses quickly instead of waiting.
        auto p = std::make_unique<Program>(Program::Dependencies{
            port, clock, random, dir.path(), [](const QString& name) -> std::unique_ptr<TaglineStore> {
                auto store = SqliteTaglineStore::open(name, FaultyVfs::name());
                store->setBusyTimeout(50);
                return store;
            }});
        // Closing the main window reaches the program as it would from the real interface.
        port.onCloseMain = [&] { p->MainWindowClosing(); };
        p->StartUp();
        sqlite3* other = nullptr;
        if (c.lock) {
            sqlite3_open(path("tags.mdb").toUtf8().constData(), &other);
            // BEGIN IMMEDIATE holds the write lock, so this program's write is refused while reads
            // still go on.
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        // The fault is active only for the Add and is cleared straight after.
        FaultyVfs::set(c.fault);
        port.inputAnswers = {"typed with care"};
        p->menuClicked("mnuAddTagline");
        FaultyVfs::set(FaultyVfs::Fault::None);
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].style, MsgStyle::Exclamation);
        EXPECT_TRUE(port.messages[0].text.contains(c.told, Qt::CaseInsensitive)) << port.messages[0].text.toStdString();
        // The refused text stays in the tagline box rather than being lost.
        EXPECT_EQ(p->store()->fieldText(), "typed with care") << "the text waits in the box";
        // Generate writes the signature from the store, which shows the store does not hold the
        // refused tagline.
        p->toolbarClicked("Generate");
        EXPECT_FALSE(readFile("SIGNATURE.SIG").contains("typed with care")) << "the store does not have it";

        p->menuClicked("mnuUpdateTaglines"); // the disk is back: the same text is saved now
        auto check = SqliteTaglineStore::open(path("tags.mdb"));
        check->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*typed with care*'");
        check->Refresh();
        EXPECT_EQ(check->RecordCount(), 1);
        // The program and its store end before the next case makes the store again.
        p.reset();
    }
}

TEST_F(Editing, AStoreThatCanOnlyBeReadIsToldOnceAtOpening) {
    FixedClock clock;
    ScriptedRandom random;
    FakeUiPort port;
    // The read-only fault covers only the opening: one message naming the store's path, while its
    // three taglines are still counted.
    FaultyVfs::set(FaultyVfs::Fault::ReadOnly);
    auto p = std::make_unique<Program>(Program::Dependencies{
        port, clock, random, dir.path(), [](const QString& name) -> std::unique_ptr<TaglineStore> {
            return SqliteTaglineStore::open(name, FaultyVfs::name());
        }});
    p->StartUp();
    FaultyVfs::set(FaultyVfs::Fault::None);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(port.messages[0].text.contains(path("tags.mdb"))) << port.messages[0].text.toStdString();
    EXPECT_EQ(p->state().panel(3), "Total Taglines: 3 ");
}

} // namespace

namespace {

// Every input that becomes a tagline or a filter keeps to one line: a pasted line break is a space.
// Otherwise an export writes the tagline over two lines, and filters.dat reads one filter as two.
TEST_F(Editing, ALineBreakNeverReachesATaglineOrAFilter) {
    // A line break is pasted into Add, into Replace's new text (after "xx" to find), typed into
    // the box before Update, and into AddFilter.
    makeStore({"xx"});
    startUp();
    ui.inputAnswers = {"added\nby paste"};
    program->toolbarClicked("Add");
    ui.inputAnswers = {"xx", "new\r\ntext"};
    program->toolbarClicked("Replace");
    program->store()->MoveFirst();
    program->taglineGotFocus();
    program->taglineEdited("typed\rover");
    program->toolbarClicked("Update");
    ui.inputAnswers = {"two\nlines"};
    program->toolbarClicked("AddFilter");

    QStringList stored;
    program->store()->forEachText([&](std::string_view text) { stored << QString::fromUtf8(text); });
    stored.sort();
    // Each line break, "\r\n" included, became a single space.
    EXPECT_EQ(stored, QStringList({"new text", "typed over"}));
    // filters.dat holds the one filter on one CRLF line.
    EXPECT_EQ(readFile("filters.dat"), crlf({"two lines", ""}));
}

} // namespace

namespace {

// An edit of the tagline box that the store refuses as a duplicate is told with Update Taglines'
// message by whatever saves it, before that goes on; Exit tells it before the window goes.
TEST_F(Editing, AnEditRefusedAsADuplicateIsToldWhateverSavesIt) {
    // Three different actions that each save the box's edit before going on.
    const std::function<void(Program&)> savers[] = {
        [](Program& p) { p.toolbarClicked("Refresh"); },
        [](Program& p) { p.toolbarClicked("Add"); },
        [](Program& p) { p.Exit(); },
    };
    for (const auto& save : savers) {
        makeStore({"one", "two"});
        // Every round starts with a new store, port and program, so the previous round's messages
        // are gone.
        ui = FakeUiPort();
        program = newProgram(ui);
        ui.onCloseMain = [this] { program->MainWindowClosing(); };
        startUp();
        program->store()->setAbsolutePosition(1);
        program->taglineGotFocus();
        // Record 1 is edited to "ONE", which duplicates "one" at position 0 apart from case.
        program->taglineEdited("ONE");
        save(*program);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].text, UpdatedTwice);
    }
}

// Exit saves the edit before it writes the signature: the file and the store agree.
TEST_F(Editing, ExitWritesTheEditedTaglineIntoTheSignatureAndTheStore) {
    makeStore({"one", "two"});
    startUp();
    // Static mode, so the signature takes the current record that Exit just saved.
    program->toolbarClicked("Static");
    program->store()->setAbsolutePosition(1);
    program->taglineGotFocus();
    program->taglineEdited("two, edited");
    program->Exit();
    EXPECT_TRUE(readFile("SIGNATURE.SIG").endsWith("two, edited\n")) << readFile("SIGNATURE.SIG").toStdString();
    auto check = SqliteTaglineStore::open(path("tags.mdb"));
    check->Refresh();
    check->MoveLast();
    EXPECT_EQ(check->Tagline(), "two, edited");
}

} // namespace

namespace {

// Another program holds the store exclusively: Add waits once, at its recount, and tells why before it
// asks for a tagline that could not be saved.
TEST_F(Editing, AddUnderAnotherProgramsExclusiveLockTellsBeforeAsking) {
    makeStore({"first", "second"});
    // A 50 ms busy timeout means Add's recount gives up soon under the other program's lock.
    auto p = std::make_unique<Program>(
        Program::Dependencies{ui, clock, random, dir.path(), [](const QString& name) -> std::unique_ptr<TaglineStore> {
                                  auto store = SqliteTaglineStore::open(name);
                                  store->setBusyTimeout(50);
                                  return store;
                              }});
    p->StartUp();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000); // the store's loaders may still be reading
    // An exclusive lock refuses even reads, so Add tells why, naming the store, before asking for
    // anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ui.inputAnswers = {"never asked for"};
    p->toolbarClicked("Add");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(ui.inputPrompts.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("another program")) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(path("tags.mdb"))) << ui.messages[0].text.toStdString();
}

} // namespace

namespace {

// No store could be opened: Add says so, naming the file, and asks for nothing it could not keep.
TEST_F(Editing, AddWithNoStoreOpenTellsBeforeAsking) {
    // Without the store file no store opens and the program holds none.
    QFile::remove(path("tags.mdb"));
    startUp();
    ASSERT_EQ(program->store(), nullptr);
    ui.messages.clear();
    ui.inputAnswers = {"never asked for"};
    program->toolbarClicked("Add");
    EXPECT_TRUE(ui.inputPrompts.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(path("tags.mdb"))) << ui.messages[0].text.toStdString();
}

} // namespace

namespace {

// The disk fails under the open store (a stick pulled out): Delete says so with the path and the
// reason, as for any refused write, instead of doing nothing in silence.
TEST_F(Editing, ADiskThatFailsUnderTheOpenStoreIsTold) {
    makeStore({"first", "second", "third"});
    auto p = std::make_unique<Program>(
        Program::Dependencies{ui, clock, random, dir.path(), [](const QString& name) -> std::unique_ptr<TaglineStore> {
                                  return SqliteTaglineStore::open(name, FaultyVfs::name());
                              }});
    p->StartUp();
    p->store()->setAbsolutePosition(1);
    // The input-output fault covers only the deletion; the message names the store's path and the
    // disk's error.
    FaultyVfs::set(FaultyVfs::Fault::IoError);
    p->toolbarClicked("Delete");
    FaultyVfs::set(FaultyVfs::Fault::None);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(path("tags.mdb"))) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains("disk reported an error")) << ui.messages[0].text.toStdString();
}

} // namespace
