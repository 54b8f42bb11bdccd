/*
 * Drives the import of text files into the tagline store through a scripted UI port and checks the
 * counts, the stored lines, panel 3's total, the dialogs and the messages. Most tests hand bytes
 * to importBytes and then read the importer's progress and the stored list. The onYield hook runs
 * while the import yields between lines, which lets a test act mid-run: cancel, close the main
 * window, rewrite filters.dat or click Import again. Tests that need a fresh store for each case
 * build their own port and program instead of using the fixture's startUp.
 */
#include "ImportFixture.h"

#include <QFile>
#include <QStringEncoder>

namespace {

// Title is shared by the file dialog and the confirmation box. Confirm and TooLarge must match the
// message texts character for character, including their leading and trailing spaces.
const QString Title = "Import A Text Tagline File";
const QString Confirm =
    "  Importing a text-based Tagline file can be a lengthy process.  The size of the text file, your computer "
    "system, and the current size of the Tagline database all determine the time needed to import a text file.  "
    "Quillory also needs time to weed out duplicate Taglines during this operation.  A display bar will display the "
    "operations progress.  Do you want to continue now ? ";
const QString TooLarge = "The text file that you wish to Import is too large to be reliably Imported into the "
                         "database.\nIt is suggested that you divide the text file into two or more text files.";

// The fixture's store already holds first, second and third, so "SECOND" is a duplicate regardless
// of letter case. "Buy SPAM today" hits the spam filter, and the blank line counts in total but in
// none of the other counts: 2 + 1 + 1 of 5.
TEST_F(Import, FiveLineFileCountsNewDuplicateFilteredAndBlankLines) {
    writeFile("filters.dat", crlf({"spam"}));
    startUp();
    bool minimizedDuringRun = false, gridDisabledDuringRun = false, windowShownDuringRun = false;
    // Values are recorded only while running() is true. After that, the end steps restore the main
    // window and the grid, and the last values seen during the run stand.
    ui.onYield = [&] {
        if (!program->importer().running())
            return;
        minimizedDuringRun = ui.minimized.count(Window::Main) > 0;
        gridDisabledDuringRun = !program->state().window.gridEnabled;
        windowShownDuringRun = ui.open.count(Window::Import) > 0;
    };
    importBytes(crlf({"New one", "", "Buy SPAM today", "SECOND", "New two"}), ui, *program);

    const Importer::Progress shown = counts();
    EXPECT_EQ(shown.added, 2);
    EXPECT_EQ(shown.duplicates, 1);
    EXPECT_EQ(shown.filtered, 1);
    EXPECT_EQ(shown.total, 5);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "New one", "New two"}));
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 5 ");

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = ui.fileDialogs[0];
    EXPECT_EQ(dialog.title, Title);
    EXPECT_EQ(dialog.filter, "All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_EQ(dialog.flags & 1, 1) << "the read-only box starts ticked";
    EXPECT_TRUE(dialog.initialName.isEmpty());

    ASSERT_EQ(ui.messages.size(), 1u) << "only the confirmation: the count in panel 3 tells the result";
    EXPECT_EQ(ui.messages[0].text, Confirm);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::InformationOkCancelDefaultCancel);
    EXPECT_EQ(ui.messages[0].title, Title);

    EXPECT_TRUE(minimizedDuringRun);
    EXPECT_TRUE(gridDisabledDuringRun);
    EXPECT_TRUE(windowShownDuringRun);
    expectEndedCleanly(ui, *program);
    EXPECT_EQ(readFile("filters.dat"), crlf({"spam"})) << "the import only reads the filter list";
}

// The import's group is committed before every yield: while the windows paint or a timer tick runs,
// another copy of the program takes the write lock at once.
TEST_F(Import, AnotherCopyCanWriteWheneverTheImportYields) {
    startUp();
    int yields = 0, locked = 0;
    ui.onYield = [&] {
        if (!program->importer().running())
            return;
        ++yields;
        // A false from anotherCopyCanWrite adds one, so locked counts the yields at which the
        // import still held the write lock.
        locked += anotherCopyCanWrite(path("tags.mdb")) ? 0 : 1;
    };
    importBytes(crlf({"one", "two", "three", "four"}), ui, *program);
    EXPECT_EQ(counts().added, 4);
    // At least one yield for each of the four lines, so every line's commit was checked from
    // outside.
    EXPECT_GE(yields, 4);
    EXPECT_EQ(locked, 0);
}

// The limit is inclusive. At 150000 bytes the file is imported in full; one byte more is refused
// before any line is read. Panel 3 is recounted in both cases.
TEST_F(Import, FileOfMoreThan150000BytesIsRefusedWhole) {
    const struct {
        int size;
        bool imported;
    } cases[] = {{150000, true}, {150001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        makeStore({"first", "second", "third"});
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        // 149 lines of 998 characters, then a last line that brings the file to the size.
        QByteArray bytes;
        for (int i = 0; i < 149; ++i)
            bytes += QByteArray::number(1000 + i) + QByteArray(994, 'x') + "\r\n";
        bytes += QByteArray(c.size - bytes.size(), 'y');
        ASSERT_EQ(bytes.size(), c.size);
        // The stale panel text shows that the refusal also recounts instead of leaving the old
        // text.
        p->state().panel(3) = "stale";
        importBytes(bytes, port, *p);

        ASSERT_EQ(port.messages.size(), 1u);
        if (c.imported) {
            EXPECT_EQ(port.messages[0].text, Confirm);
            EXPECT_EQ(p->importer().progress().added, 150);
            EXPECT_EQ(p->store()->RecordCount(), 153);
        } else {
            EXPECT_EQ(port.messages[0].text, TooLarge);
            EXPECT_EQ(port.messages[0].style, MsgStyle::Stop);
            EXPECT_EQ(port.messages[0].title, "Large File Encountered");
            EXPECT_EQ(p->importer().progress().total, 0);
            EXPECT_EQ(p->store()->RecordCount(), 3);
        }
        EXPECT_EQ(p->state().panel(3), QStringLiteral("Total Taglines: %1 ").arg(c.imported ? 153 : 3));
        expectEndedCleanly(port, *p);
    }
}

// Matching is by containment, ignoring letter case. "xA*By" contains "a*b" and "aXXb" does not,
// and "un café noir" contains "CAFÉ" while "cafe" does not. A blank filter line matches nothing,
// and a blank imported line is neither added nor counted as filtered.
TEST_F(Import, FiltersAreLiteralTextsInAnyLetterCase) {
    const struct {
        const char* name;
        std::optional<QByteArray> filters; // nullopt: no filters.dat
        QStringList lines;
        QStringList added;
        int filtered;
    } cases[] = {
        {"asterisk is a plain character", crlf({"a*b"}), {"xA*By", "aXXb", "a*b"}, {"aXXb"}, 2},
        {"question mark is a plain character", crlf({"a?c"}), {"abc", "say a?c"}, {"abc"}, 1},
        {"other letter case, beyond ASCII", crlf({"CAFÉ"}), {"un café noir", "cafe"}, {"cafe"}, 1},
        {"blank line only: nothing filtered", QByteArray("\r\n"), {"one", "two"}, {"one", "two"}, 0},
        {"blank line between filters", crlf({"", "two"}), {"one", "two", ""}, {"one"}, 1},
        {"no filters.dat: nothing filtered", std::nullopt, {"one", "two"}, {"one", "two"}, 0},
        {"empty line is not filtered", crlf({"x"}), {"", "y"}, {"y"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first"});
        // The file is removed before each case so that the previous case's list cannot carry over;
        // the nullopt case depends on this.
        QFile::remove(path("filters.dat"));
        if (c.filters)
            writeFile("filters.dat", *c.filters);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        importBytes(crlf(c.lines), port, *p);
        EXPECT_EQ(stored(*p), QStringList("first") + c.added);
        EXPECT_EQ(p->importer().progress().filtered, c.filtered);
        EXPECT_EQ(p->importer().progress().total, c.lines.size());
        ASSERT_EQ(port.messages.size(), 1u) << "the import runs to its end without a message of its own";
        EXPECT_EQ(QFile::exists(path("filters.dat")), c.filters.has_value()) << "the import creates no filter list";
    }
}

// After the first line, the hook rewrites filters.dat so that it would match beta. Beta is still
// added, so the list in use is the one read before the dialog.
TEST_F(Import, FilterListIsReadOnceBeforeTheDialog) {
    writeFile("filters.dat", crlf({"zzz"}));
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1)
            writeFile("filters.dat", crlf({"beta"}));
    };
    importBytes(crlf({"alpha", "beta"}), ui, *program);
    EXPECT_EQ(counts().filtered, 0);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "alpha", "beta"}));
}

TEST_F(Import, CancelAtTheDialogOnlyRecounts) {
    startUp();
    program->state().panel(3) = "stale";
    program->toolbarClicked("Import"); // the dialog is cancelled: no file answer scripted
    // The stale text is replaced, so even a dialog cancelled before any file is chosen recounts
    // the store.
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 3 ");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(std::count(ui.shown.begin(), ui.shown.end(), Window::Import), 0);
    EXPECT_TRUE(ui.minimized.empty());
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    expectEndedCleanly(ui, *program);
}

TEST_F(Import, CancelAtTheConfirmationTouchesNothing) {
    startUp();
    program->state().panel(3) = "stale";
    // The first message box, the confirmation, is answered Cancel.
    ui.messageAnswers = {MsgStyle::AnswerCancel};
    importBytes(crlf({"alpha"}), ui, *program);
    EXPECT_EQ(program->state().panel(3), "stale") << "not even recounted";
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    // The import window has already been shown once by the time the confirmation is cancelled, yet
    // panel 3 keeps its stale text.
    EXPECT_EQ(std::count(ui.shown.begin(), ui.shown.end(), Window::Import), 1);
    expectEndedCleanly(ui, *program);
}

// Cancel() is called at the yield after the second line. That line is finished, total and added
// both stay at 2, and the three later lines are not read.
TEST_F(Import, CancelStopsAfterTheLineInHandAndKeepsWhatWasImported) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 2)
            program->importer().Cancel();
    };
    importBytes(crlf({"l1", "l2", "l3", "l4", "l5"}), ui, *program);
    EXPECT_EQ(counts().total, 2);
    EXPECT_EQ(counts().added, 2);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "l1", "l2"}));
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 5 ");
    expectEndedCleanly(ui, *program);
}

TEST_F(Import, ReadsUtf8AndWindows1252LinesWithAnyLineEnd) {
    // wide writes a byte-order mark, which the import has to use to pick UTF-16 and must not store
    // as text.
    const auto wide = [](QStringConverter::Encoding encoding, const QString& text) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder(text));
    };
    // The mixed case shows that the encoding is chosen line by line: a line that is valid UTF-8 is
    // read as UTF-8, and the others as Windows-1252. The control-character bytes are given an
    // explicit length of 19 because they hold NULs, which would otherwise end the literal.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList added;
    } cases[] = {
        {"Windows-1252",
         "\x93"
         "Caf\xe9 au lait\x94\r\nna\xefve\r\n",
         {u"\u201CCafé au lait\u201D"_qs, u"naïve"_qs}},
        {"UTF-8 and Windows-1252 lines mixed",
         "caf\xc3\xa9\r\n\x93quoted\x94\r\n",
         {u"café"_qs, u"\u201Cquoted\u201D"_qs}},
        {"LF only", "one\ntwo\nthree", {"one", "two", "three"}},
        {"CR only", "one\rtwo\r", {"one", "two"}},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "one\r\n",
         {"one"}},
        {"UTF-16, little end first",
         wide(QStringConverter::Utf16LE, u"caf\u00E9\r\ntwo\r\n"_qs),
         {u"caf\u00E9"_qs, "two"}},
        {"UTF-16, big end first",
         wide(QStringConverter::Utf16BE, u"caf\u00E9\r\ntwo\r\n"_qs),
         {u"caf\u00E9"_qs, "two"}},
        // A control character is dropped, a tab is a space; a line of nothing else is a blank line.
        {"control characters", QByteArray("a\0b\x1B\r\n\0\r\n\x07\x07\r\n\ttab\r\n", 19), {"ab", " tab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first"});
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        importBytes(c.bytes, port, *p);
        EXPECT_EQ(stored(*p), QStringList("first") + c.added);
        EXPECT_EQ(p->importer().progress().added, c.added.size());
    }
}

// The member pointer picks which of the three mode flags a case checks. The hook records the flag
// and then clears it, so a true at each line's yield shows that the import set it again, including
// after the blank line.
TEST_F(Import, KeepsTheModeAndSetsItsFlagAgainAfterEveryLine) {
    const struct {
        const char* mode;
        bool RunState::*flag;
    } cases[] = {
        {"Random Taglines", &RunState::randomFlag},
        {"Static Tagline", &RunState::staticFlag},
        {"Disable Taglines", &RunState::disableFlag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        RunState& run = p->state().run;
        run.modeText = c.mode;
        run.randomFlag = run.staticFlag = run.disableFlag = false;
        std::vector<bool> flagAtYield;
        // Something clears the flag while the import yields; each line puts it back.
        port.onYield = [&] {
            flagAtYield.push_back(run.*c.flag);
            run.*c.flag = false;
        };
        importBytes(crlf({"alpha", "", "beta"}), port, *p);
        EXPECT_EQ(flagAtYield, std::vector<bool>({true, true, true, false})) // the last: the recount's yield
            << "the flag is set again after each of the three lines";
        EXPECT_TRUE(run.*c.flag) << "and by the end steps";
        EXPECT_EQ(run.modeText, c.mode);
        EXPECT_EQ(run.randomFlag + run.staticFlag + run.disableFlag, 1) << "the other flags are left alone";
    }
}

// maximum is the file's byte size. value adds up the characters of the lines read, without line
// ends, and is held at the minimum 1. For "\r\nabc\r\n" the maximum is 7, the empty line gives 1
// and "abc" then gives 3.
TEST_F(Import, ProgressBarHoldsItsValueInsideItsRange) {
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<int> values; // after each line
        int maximum;
    } cases[] = {
        {"ordinary", "ab\r\ncde\r\n", {2, 5}, 9},
        {"empty first line", "\r\nabc\r\n", {1, 3}, 7},
        {"one byte", "x", {1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        std::vector<int> values;
        port.onYield = [&] {
            const Importer::Progress shown = p->importer().progress();
            EXPECT_EQ(shown.minimum, 1);
            EXPECT_EQ(shown.maximum, c.maximum);
            if (p->importer().running())
                values.push_back(shown.value);
        };
        importBytes(c.bytes, port, *p);
        EXPECT_EQ(values, c.values);
    }
}

// The main window is closed at the yield after the first line. Sig.dat and the reopened store then
// both show 4 taglines: the fixture's three plus alpha.
TEST_F(Import, ClosingTheMainWindowStopsTheImportQuietly) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1 && ui.open.count(Window::Main))
            ui.closeWindow(Window::Main);
    };
    importBytes(crlf({"alpha", "beta", "gamma"}), ui, *program);
    EXPECT_EQ(counts().total, 1);
    EXPECT_EQ(ui.messages.size(), 1u) << "no message about a store that is gone";
    EXPECT_FALSE(program->store()) << "the store closed with the main window";
    EXPECT_TRUE(readFile("sig.dat").contains("\r\n 4 \r\n")) << "shut-down counted the line already imported";
    expectEndedCleanly(ui, *program);
    auto reopened = SqliteTaglineStore::open(path("tags.mdb"));
    reopened->Refresh();
    EXPECT_EQ(reopened->RecordCount(), 4) << "the counted line was committed before the store closed";
}

// A second Import click during the run opens no second file dialog, and both lines still go in.
TEST_F(Import, ImportChosenAgainWhileRunningOnlyBringsItsWindowForward) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1)
            program->toolbarClicked("Import");
    };
    importBytes(crlf({"alpha", "beta"}), ui, *program);
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(counts().added, 2);
    expectEndedCleanly(ui, *program);
}

// gone.txt is never written, so the chosen file cannot be read. Two messages are expected, the
// second naming the file.
TEST_F(Import, FileThatCannotBeReadIsTold) {
    startUp();
    ui.fileAnswers.push_back(path("gone.txt"));
    program->toolbarClicked("Import");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[1].text.contains(path("gone.txt")));
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    expectEndedCleanly(ui, *program);
}

} // namespace
