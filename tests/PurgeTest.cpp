/*
 * Tests the filtering run that deletes every tagline matched by a line of filters.dat. The run
 * asks for confirmation, then yields to the event loop with the progress window open and the main
 * window minimized, and ends with a message and Static mode. The Purge_ fixture builds a Program
 * on a fresh store, optionally opened through FaultyVfs so writes can be made to fail mid-run. The
 * ui's onYield and onMessage hooks let each test act or look at the store file while the run
 * waits. rowsInFile and anotherCopyCanWrite check what a second connection sees at those moments.
 */
#include "FaultyVfs.h"
#include "Fixture.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Closing message of a run that went through every filter; the table compares it with the text of
// the last message box.
const QString Done = QStringLiteral(
    "Your entire Tagline database has been Filtered. It is suggested that you Compact the database at this time.  "
    "Compacting the database is not as lengthy as this operation and will decrease database search times.");
// Closing message when Cancel was pressed in the progress window, shown under the title
// "Quillory".
const QString Cancelled = QStringLiteral("You have Cancelled the Filtering of the Tagline database. It is suggested "
                                         "that you Compact the database at this time.");
// Closing message when a filter with an apostrophe was refused and the other filters still ran.
const QString DoneWithBadFilter = QStringLiteral(
    "Your entire Tagline database has been Filtered. You may correct the Filter(s) with illegal characters at this "
    "time.  It is also suggested that you Compact the database at this time.  Compacting the database is not as "
    "lengthy as this operation and will decrease database search times.");
// Shown under "No Filters Found" when the file is empty or its first line is blank.
const QString NoFilters = QStringLiteral("There are no Filters currently on the Filters List.\nYou may view the "
                                         "Filters List by using the 'Edit Filters' Command.");
// Shown under the plain "Quillory" title when filters.dat does not exist at all.
const QString NoFiltersInFile = QStringLiteral("The are no Filters currently in the filters.dat file.");
const QString ConfirmTitle = QStringLiteral("Filter the Quillory Tagline Database");
// After every tagline is deleted, the store holds this one text, as the StarAlone case checks.
const QString Seed = QStringLiteral("Quillory 32-bit E-mail Signature & Tagline Manager");

// Filters match anywhere in a tagline, ignoring case: "dog" deletes "a DOG barked" and "Dogma",
// and "cat" deletes "The cat sat" and "catalogue".
const QStringList Taglines = {"The cat sat", "a DOG barked", "Dogma", "catalogue", "cut here", "plain"};

// Reads every row through textAt in row order, so a comparison checks both the content and the
// order of the store.
QStringList storeTexts(TaglineStore& store) {
    QStringList texts;
    for (long long row = 0; row < store.RecordCount(); ++row)
        texts << store.textAt(row);
    return texts;
}

class Purge_ : public ProgramFixture {
protected:
    // Starts on a store of these taglines in Disable mode, so that the switch to Static shows. A faulty
    // store fails as a real disk does when FaultyVfs is told to.
    void start(const QStringList& taglines, bool faulty = false) {
        // The earlier program is destroyed before makeStore rewrites the file, so start can run
        // several times in one test, as the Compact test does once per case.
        program.reset();
        makeStore(taglines);
        // The faulty variant gives Program an opener that routes the store through the FaultyVfs
        // file system; every other dependency is the fixture's own.
        program = faulty ? std::make_unique<Program>(
                               Program::Dependencies{ui, clock, random, dir.path(),
                                                     [](const QString& file) -> std::unique_ptr<TaglineStore> {
                                                         return SqliteTaglineStore::open(file, FaultyVfs::name());
                                                     }})
                         : newProgram(ui);
        startUp();
        program->modes().RememberDisable();
        // Messages from startUp are dropped, so a case's list of titles holds only the run's own
        // message boxes.
        ui.messages.clear();
        // What the desktop shows while the run yields.
        ui.onYield = [this] {
            // Each flag is sticky: it records whether any yield saw the state, because the window
            // is restored and the progress window closed by the time the run returns.
            minimizedDuringRun = minimizedDuringRun || program->state().window.minimized;
            progressShownAtYield =
                progressShownAtYield || (ui.isWindowOpen(Window::Filtering) && program->purge().running());
        };
    }
    void TearDown() override {
        // The fault is set through a static call, so it is cleared here to keep a failing disk
        // from reaching the next test.
        FaultyVfs::set(FaultyVfs::Fault::None);
        ProgramFixture::TearDown();
    }
    Purge& purge() { return program->purge(); }
    TaglineStore& store() { return *program->store(); }
    bool minimizedDuringRun = false;
    bool progressShownAtYield = false;
};

struct PurgeCase {
    const char* name;
    std::optional<QByteArray> file; // nullopt: no filters.dat
    QStringList kept;               // the store afterwards, whole and in order
    long long filteredOut;
    bool runs;                 // the confirmation was asked and the run went on
    QStringList messageTitles; // every message box, in order
    QString lastMessage;       // the text of the last one
    // In every case of the table this equals the number of lines in the file: "dog", blank, "cat"
    // gives 3, even though the blank line stops the list after "dog".
    int progressMax = 0;
};

// Runs DeletesWhatTheFiltersMatchAndSaysHowItEnded once for each PurgeCase listed in the
// instantiation below.
class PurgeTable : public Purge_, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeTable, DeletesWhatTheFiltersMatchAndSaysHowItEnded) {
    const PurgeCase& c = GetParam();
    start(Taglines);
    if (c.file)
        writeFile("filters.dat", *c.file);
    program->menuClicked("mnuFilter");

    EXPECT_EQ(storeTexts(store()), c.kept);
    // Whatever the filters did, the store ends on the plain "Query" source.
    EXPECT_EQ(store().recordSource(), "Query");
    // The status panel shows the new total, such as "4" when two of the six taglines were deleted.
    EXPECT_EQ(program->state().panel(3), Text::totalText(QString::number(c.kept.size())));
    EXPECT_EQ(purge().filteredOut(), c.filteredOut);
    QStringList titles;
    for (const auto& message : ui.messages)
        titles << message.title;
    EXPECT_EQ(titles, c.messageTitles);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.lastMessage);
    // Only a run that went on switches from the Disable mode set in start to Static.
    EXPECT_EQ(program->state().run.modeText, c.runs ? Text::StaticMode : Text::DisableMode);
    EXPECT_EQ(program->state().run.staticFlag, c.runs);
    EXPECT_EQ(minimizedDuringRun, c.runs);
    EXPECT_EQ(progressShownAtYield, c.runs);
    EXPECT_FALSE(program->state().window.minimized);
    EXPECT_FALSE(ui.isWindowOpen(Window::Filtering));
    if (c.runs) {
        EXPECT_EQ(ui.messages[0].style, MsgStyle::InformationOkCancelDefaultCancel);
        EXPECT_EQ(ui.messages.back().style, MsgStyle::Ok);
        EXPECT_EQ(purge().progressMax(), c.progressMax);
    }
    // Checked both ways because a run that reports no filters must not create the file either.
    if (!c.file)
        EXPECT_FALSE(QFile::exists(path("filters.dat"))) << "the run never writes the file";
    else
        EXPECT_EQ(readFile("filters.dat"), *c.file) << "the run only reads the file";
}

const QStringList Whole = Taglines;
const QString Q = QStringLiteral("Quillory");

// Worked example, LetterCaseAndWildcards: "DoG" deletes the two dog taglines, "C?T" deletes "The
// cat sat", "catalogue" and "cut here", so 5 are filtered out and only "plain" is kept.
INSTANTIATE_TEST_SUITE_P(
    FilterFiles, PurgeTable,
    ::testing::Values(
        PurgeCase{"BlankFirstLine", "\r\ncat\r\n", Whole, 0, false, {"No Filters Found"}, NoFilters},
        PurgeCase{"EmptyFile", "", Whole, 0, false, {"No Filters Found"}, NoFilters},
        PurgeCase{"MissingFile", std::nullopt, Whole, 0, false, {Q}, NoFiltersInFile},
        PurgeCase{"BlankInTheMiddleEndsTheList",
                  "dog\r\n\r\ncat\r\n",
                  {"The cat sat", "catalogue", "cut here", "plain"},
                  2,
                  true,
                  {ConfirmTitle, Q},
                  Done,
                  3},
        PurgeCase{"LetterCaseAndWildcards", "DoG\r\nC?T\r\n", {"plain"}, 5, true, {ConfirmTitle, Q}, Done, 2},
        PurgeCase{"ApostropheIsToldAndTheOthersStillApply",
                  "o'brien\r\nplain\r\n\r\n",
                  {"The cat sat", "a DOG barked", "Dogma", "catalogue", "cut here"},
                  1,
                  true,
                  {ConfirmTitle, "Filtering Error", Q},
                  DoneWithBadFilter,
                  3},
        PurgeCase{"StarAloneEmptiesTheStoreAndTheRecountSeedsIt", "*\r\n", {Seed}, 6, true, {ConfirmTitle, Q}, Done, 1},
        PurgeCase{"NothingMatches", "zebra\r\n", Whole, 0, true, {ConfirmTitle, Q}, Done, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Three messages: the confirmation, the Stop box that names the refused filter, and the closing
// one.
TEST_F(Purge_, TheBadFilterMessageNamesTheFilter) {
    start(Taglines);
    writeFile("filters.dat", crlf({"it's"}));
    purge().FilterTaglines();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].style, MsgStyle::Stop);
    EXPECT_EQ(ui.messages[1].text,
              "One or more illegal characters are in one of the Filters.  The most common error is the use of an "
              "apostrophe (') in a Filter.  You may replace an illegal character with a question mark (?) and try "
              "again.\n \nFilter containing illegal character:  it's");
}

// Cancelling the confirmation leaves the store, the mode and the progress window untouched, and no
// closing message follows.
TEST_F(Purge_, CancelAtTheConfirmationChangesNothing) {
    start(Taglines);
    writeFile("filters.dat", crlf({"cat"}));
    ui.messageAnswers = {MsgStyle::AnswerCancel};
    purge().FilterTaglines();
    EXPECT_EQ(storeTexts(store()), Taglines);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, ConfirmTitle);
    EXPECT_EQ(program->state().run.modeText, Text::DisableMode);
    EXPECT_TRUE(ui.shown.empty() || ui.shown.back() != Window::Filtering);
}

// progressValue reaches 1 once the first filter is done; the cancelled() check presses Cancel only
// once, so "dog" never runs after "cat" removed two taglines.
TEST_F(Purge_, CancelDuringTheFirstFilterEndsTheRunAfterIt) {
    start(Taglines);
    writeFile("filters.dat", crlf({"cat", "dog"}));
    ui.onYield = [this] {
        if (purge().progressValue() == 1 && !purge().cancelled())
            purge().cancelPressed();
    };
    purge().FilterTaglines();
    EXPECT_EQ(storeTexts(store()), QStringList({"a DOG barked", "Dogma", "cut here", "plain"}));
    EXPECT_EQ(purge().filteredOut(), 2);
    EXPECT_EQ(ui.messages.back().text, Cancelled);
    EXPECT_EQ(ui.messages.back().title, "Quillory");
}

// While one filter deletes many taglines the run still yields, and a press is taken in after the
// deletion in hand.
TEST_F(Purge_, CancelIsTakenInBetweenTwoDeletionsOfOneFilter) {
    // Ten taglines match "cat"; with a yield after each deletion, cancelling at 3 leaves 11 - 3 =
    // 8 records.
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << QStringLiteral("cat %1").arg(i);
    start(many + QStringList{"dog"});
    writeFile("filters.dat", crlf({"cat", "dog"}));
    purge().setYieldEvery(std::chrono::milliseconds(0));
    ui.onYield = [this] {
        if (purge().filteredOut() == 3)
            purge().cancelPressed();
    };
    purge().FilterTaglines();
    EXPECT_EQ(purge().filteredOut(), 3);
    EXPECT_EQ(store().RecordCount(), 8);
    EXPECT_EQ(ui.messages.back().text, Cancelled);
}

// What another copy of the program would read from the store file.
long long rowsInFile(const QString& file) {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Taglines", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

// Deletions share commits (never one per tagline), and neither a yield nor a message box waits on
// uncommitted ones: another copy of the program never waits for our lock while the event loop runs.
TEST_F(Purge_, DeletionsAreGroupedAndCommittedBeforeEveryYieldAndMessageBox) {
    start(Taglines);
    writeFile("filters.dat", crlf({"dog", "it's", "cat"}));
    // An hour between timed yields means no timed yield happens in this run, so any commit seen
    // comes from the per-filter yield or the message box.
    purge().setYieldEvery(std::chrono::hours(1));
    long long afterFirstFilter = -1, atBadFilter = -1;
    // "dog" deletes two of six, so 4 committed rows are expected both after the first filter and
    // at the box for "it's"; "cat" then brings the file to 2.
    ui.onYield = [&] {
        if (purge().progressValue() == 1 && afterFirstFilter < 0)
            afterFirstFilter = rowsInFile(path("tags.mdb"));
    };
    ui.onMessage = [&](const QString& title) {
        if (title == "Filtering Error")
            atBadFilter = rowsInFile(path("tags.mdb"));
    };
    purge().FilterTaglines();
    EXPECT_EQ(afterFirstFilter, 4) << "the first filter's two deletions are committed before the yield";
    EXPECT_EQ(atBadFilter, 4) << "committed before the message box";
    EXPECT_EQ(rowsInFile(path("tags.mdb")), 2);
    EXPECT_EQ(purge().filteredOut(), 4);
}

// While the purge yields or a message box waits, another copy of the program takes the lock at once.
TEST_F(Purge_, AnotherCopyCanWriteWheneverThePurgeWaits) {
    start(Taglines);
    writeFile("filters.dat", crlf({"dog", "it's", "cat"}));
    purge().setYieldEvery(std::chrono::milliseconds(0));
    int waits = 0, locked = 0;
    auto tryWrite = [&] {
        ++waits;
        // Any wait at which a second copy could not write is counted as locked.
        locked += anotherCopyCanWrite(path("tags.mdb")) ? 0 : 1;
    };
    ui.onYield = tryWrite;
    ui.onMessage = [&](const QString&) { tryWrite(); };
    purge().FilterTaglines();
    EXPECT_EQ(purge().filteredOut(), 4);
    // At least five waits: yields at each deletion and after each filter, plus the Filtering Error
    // box.
    EXPECT_GE(waits, 5);
    EXPECT_EQ(locked, 0);
}

// Deletions are committed in groups; a disk that fails mid-run loses at most the group in hand.
TEST_F(Purge_, AFailingDiskEndsTheRunTellsTheUserAndKeepsWhatWasCommitted) {
    start(Taglines, true);
    // "a" matches five taglines (all but "cut here"), and the disk fails once two are gone, so the
    // third deletion's commit is the one that fails.
    writeFile("filters.dat", crlf({"a"}));
    purge().setYieldEvery(std::chrono::milliseconds(0));
    ui.onYield = [this] { // each deletion commits, then yields
        if (purge().filteredOut() == 2)
            FaultyVfs::set(FaultyVfs::Fault::DiskFull);
    };
    purge().FilterTaglines();
    FaultyVfs::set(FaultyVfs::Fault::None);
    EXPECT_EQ(purge().filteredOut(), 2) << "the third deletion's commit failed and it was rolled back";
    EXPECT_EQ(store().recordSource(), "Query");
    // The panel counts what the store kept: 6 - 2 = 4.
    EXPECT_EQ(program->state().panel(3), Text::totalText("4"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[1].text.contains("disk is full")) << ui.messages[1].text.toStdString();
    EXPECT_TRUE(ui.messages[1].text.contains("The 2 taglines")) << ui.messages[1].text.toStdString();
    EXPECT_FALSE(ui.isWindowOpen(Window::Filtering));
    EXPECT_FALSE(program->state().window.minimized);
    EXPECT_FALSE(purge().running());
    program.reset();
    // A fresh open after the program is gone proves the two deletions reached the file rather than
    // only memory.
    auto reopened = SqliteTaglineStore::open(path("tags.mdb"));
    reopened->Refresh();
    EXPECT_EQ(reopened->RecordCount(), 4) << "the two committed deletions are in the file";
}

// The per-filter yield commits the deletions through the port's hook, not through the run's own
// commit: a disk that fills after it must still leave them in the count the user is told.
TEST_F(Purge_, ADiskThatFillsAfterAYieldTellsTheDeletionsTheStoreKept) {
    start(Taglines, true);
    writeFile("filters.dat", crlf({"cat", "dog"}));
    purge().setYieldEvery(std::chrono::hours(1)); // no commit of its own before the end
    ui.onYield = [this] {
        // The disk fails after "cat" has removed its two taglines, so every deletion by "dog"
        // fails to commit.
        if (purge().progressValue() == 1)
            FaultyVfs::set(FaultyVfs::Fault::DiskFull);
    };
    purge().FilterTaglines();
    FaultyVfs::set(FaultyVfs::Fault::None);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[1].text.contains("disk is full")) << ui.messages[1].text.toStdString();
    // The count told to the user must agree with the file, not with how many deletions were
    // attempted.
    const long long gone = Taglines.size() - rowsInFile(path("tags.mdb"));
    EXPECT_EQ(gone, 2) << "the first filter's deletions were committed at its yield";
    EXPECT_EQ(purge().filteredOut(), gone);
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("The %1 taglines").arg(gone)))
        << ui.messages[1].text.toStdString();
    EXPECT_EQ(readFile("filters.dat"), crlf({"cat", "dog"})) << "the run never writes the file";
}

TEST_F(Purge_, ClosingTheMainWindowWhileTheRunYieldsEndsItQuietly) {
    start(Taglines);
    writeFile("filters.dat", crlf({"cat", "dog"}));
    // Exit from inside the yield closes the store while the run is still on the stack; the run
    // must then stop without a closing message.
    ui.onYield = [this] {
        if (purge().progressValue() == 1)
            program->Exit();
    };
    purge().FilterTaglines();
    EXPECT_EQ(program->store(), nullptr);
    EXPECT_FALSE(ui.isWindowOpen(Window::Filtering));
    EXPECT_EQ(ui.messages.size(), 1u) << "only the confirmation";
    EXPECT_FALSE(purge().running());
    // The deletions made before the closing are committed before it: the count written is the store's.
    const long long rows = rowsInFile(path("tags.mdb"));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(TextFile::read(path("sig.dat")).lines.value(3), numberForm(rows));
}

TEST_F(Purge_, StartingAgainWhileItRunsOnlyBringsTheProgressWindowForward) {
    start(Taglines);
    writeFile("filters.dat", crlf({"cat"}));
    ui.onYield = [this] {
        // A second Filter click during the run would have asked for confirmation again; only two
        // messages prove it did not.
        if (purge().progressValue() == 1)
            program->toolbarClicked("Filter");
    };
    purge().FilterTaglines();
    EXPECT_EQ(ui.messages.size(), 2u) << "one confirmation, one closing message";
    EXPECT_EQ(purge().filteredOut(), 2);
}

// Compact chosen while a bulk command yields would close the store under it: it is refused with a word,
// and the command runs to its end.
TEST_F(Purge_, CompactChosenWhileABulkCommandRunsIsRefused) {
    // Each bulk command runs on the same store; Replace takes "cat" and "lion" from inputAnswers
    // and Import reads more.txt from fileAnswers.
    const struct {
        const char* command;
        const char* told;
    } cases[] = {{"Filter", "while the taglines are being filtered"},
                 {"Replace", "while text is being replaced in the taglines"},
                 {"Import", "while taglines are being imported"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        start(Taglines);
        writeFile("filters.dat", crlf({"cat"}));
        ui.inputAnswers = {"cat", "lion"};
        writeFile("more.txt", crlf({"a cat line filtered out", "a new line"}));
        ui.fileAnswers = {path("more.txt")};
        program->importer().setYieldEvery(std::chrono::milliseconds(0)); // a yield at each line
        int compactions = 0;
        ui.onYield = [&] {
            // exchange returns the old count, so only the first yield clicks Compact; later yields
            // just count.
            if (!std::exchange(compactions, compactions + 1))
                program->toolbarClicked("Compact");
        };
        program->toolbarClicked(c.command);
        // The hook captures compactions, which lives only for this pass of the loop.
        ui.onYield = nullptr;
        const auto refusal = std::find_if(ui.messages.begin(), ui.messages.end(),
                                          [](const auto& m) { return m.text.contains("compacted"); });
        ASSERT_NE(refusal, ui.messages.end());
        EXPECT_TRUE(refusal->text.contains(c.told)) << refusal->text.toStdString();
        EXPECT_EQ(refusal->title, "Compacting the Tagline Database");
        EXPECT_NE(program->store(), nullptr);
        EXPECT_FALSE(program->store()->textAt(0).isEmpty());
        QStringList texts;
        for (long long row = 0; row < program->store()->RecordCount(); ++row)
            texts << program->store()->textAt(row);
        // Replace turns "cat" into "lion" and Filter deletes it, so for either one no "cat" may
        // remain, whatever the letter case; Import is checked by the line it added.
        if (c.command == std::string("Import"))
            EXPECT_TRUE(texts.contains("a new line"));
        else
            EXPECT_TRUE(texts.filter("cat", Qt::CaseInsensitive).isEmpty()) << texts.join('|').toStdString();
    }
}

} // namespace
