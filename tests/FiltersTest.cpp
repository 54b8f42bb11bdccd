/*
 * Tests the filter list kept in filters.dat through each of its readers and writers: the
 * FilterFile helpers that read the lines and derive purge and import lists, the AddFilter toolbar
 * action that rewrites the file at once, and the filter manager window, which holds its entries in
 * memory and writes them only at Exit. Before each test the Filters fixture starts the program and
 * calls RememberDisable, so the run is in Disable mode. Its addFilter queues an answer for the
 * fake input prompt and then clicks AddFilter. The tests cover blank-line rules, sorting, failed
 * writes, and how the manager's list and the file drift apart until Exit.
 */
#include "Fixture.h"
#include "filters/FilterFile.h"

#include <QFile>

namespace {

class Filters : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        startUp();
        // The AddFilter test relies on this mode to show that AddFilter leaves the mode as it is.
        program->modes().RememberDisable();
    }
    ListManager& manager() { return program->filters().window(); }
    // The answer must be queued before the click, because the prompt is answered from the queue
    // during that click.
    void addFilter(const QString& answer) {
        ui.inputAnswers.push_back(answer);
        program->toolbarClicked("AddFilter");
    }
};

// Each reader keeps its own rule for blank lines; the same file through all four.
TEST_F(Filters, EachReaderTakesBlankLinesByItsOwnRule) {
    // Per case: the manager's sorted entries, the file bytes after adding "new", and the purge and
    // import lists. The rows show purge keeps lines only up to the first blank one (b, blank, a
    // gives b), while import keeps every line. AddFilter drops all blank lines, appends the new
    // filter and ends with one blank line: b, blank, a becomes b, a, new, blank.
    const struct {
        const char* name;
        QByteArray file;
        QStringList manager; // entries of frmFilters, sorted
        QByteArray addFilter;
        QStringList purge;
        QStringList import;
    } cases[] = {
        {"blank in the middle", "b\r\n\r\na\r\n", {"", "a", "b"}, "b\r\na\r\nnew\r\n\r\n", {"b"}, {"b", "", "a"}},
        {"blank first", "\r\nb\r\n", {"", "b"}, "b\r\nnew\r\n\r\n", {}, {"", "b"}},
        {"as AddFilter leaves it", "b\r\n\r\n", {"", "b"}, "b\r\nnew\r\n\r\n", {"b"}, {"b", ""}},
        {"blank lines only", "\r\n\r\n", {"", ""}, "new\r\n\r\n", {}, {"", ""}},
        {"empty file", "", {}, "new\r\n\r\n", {}, {}},
        {"CR alone and no last line end", "b\r\rc", {"", "b", "c"}, "b\r\nc\r\nnew\r\n\r\n", {"b"}, {"b", "", "c"}},
        {"spaces are not blank", " \r\nb\r\n", {" ", "b"}, " \r\nb\r\nnew\r\n\r\n", {" ", "b"}, {" ", "b"}},
    };
    const AppFolder folder(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("filters.dat", c.file);
        const QStringList lines = FilterFile::read(folder).lines;
        EXPECT_EQ(FilterFile::purgeFilters(lines), c.purge);
        EXPECT_EQ(FilterFile::importFilters(lines), c.import);

        program->filters().EditFilters();
        EXPECT_EQ(manager().entries(), c.manager);
        // The close box discards without writing, so AddFilter below still reads this case's file.
        ui.closeWindow(Window::Filters);

        addFilter("new");
        EXPECT_EQ(readFile("filters.dat"), c.addFilter);
    }
}

// An empty answer writes nothing, so the file stays missing. A non-empty answer is stored with its
// spaces, and adding it twice stores it twice.
TEST_F(Filters, AddFilterAsksAndAnEmptyAnswerChangesNothing) {
    addFilter("");
    EXPECT_EQ(ui.inputPrompts, QStringList({"Enter the Filter you wish to add."}));
    EXPECT_EQ(readFile("filters.dat"), "<missing>");

    addFilter("  keep my spaces ");
    EXPECT_EQ(readFile("filters.dat"), crlf({"  keep my spaces ", ""})) << "a missing file is created";
    addFilter("  keep my spaces ");
    EXPECT_EQ(readFile("filters.dat"), crlf({"  keep my spaces ", "  keep my spaces ", ""})) << "no duplicate check";
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(program->state().run.modeText, Text::DisableMode) << "AddFilter leaves the mode alone";
}

// Making the file read-only must fail the write. The message then names both the filter and the
// native path, and the old bytes stay.
TEST_F(Filters, AddFilterThatCannotWriteSaysSoAndLeavesTheFile) {
    writeFile("filters.dat", crlf({"old", "", "older"}));
    QFile::setPermissions(path("filters.dat"), QFile::ReadOwner);
    addFilter("new");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains("new")) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(QDir::toNativeSeparators(path("filters.dat"))));
    EXPECT_EQ(readFile("filters.dat"), crlf({"old", "", "older"}));
}

// The working directory is moved away from the test folder, yet the file still turns up in that
// folder.
TEST_F(Filters, OpeningWithNoFileCreatesOneBlankLineAndExitWritesItBack) {
    QDir::setCurrent(QDir::tempPath());
    program->menuClicked("mnuEditFilters");
    EXPECT_EQ(readFile("filters.dat"), "\r\n");
    EXPECT_EQ(manager().entries(), QStringList({""}));
    EXPECT_EQ(manager().text(), "Enter a Filter here");
    EXPECT_TRUE(manager().addEnabled() && manager().removeEnabled());
    EXPECT_TRUE(ui.isWindowOpen(Window::Filters));
    EXPECT_EQ(program->state().run.modeText, Text::StaticMode) << "Edit Filters switches to Static first";
    manager().Exit();
    EXPECT_EQ(readFile("filters.dat"), "\r\n");
    EXPECT_FALSE(ui.isWindowOpen(Window::Filters));
}

// Sorting ignores case and puts the empty entry first. A leading space sorts before letters, and
// equal entries keep their order, so Alpha stays before alpha and the added ALPHA goes after both.
TEST_F(Filters, EntriesSortWithoutCaseEmptyFirstAndEqualOnesKeepTheirOrder) {
    writeFile("filters.dat", crlf({"beta", "Alpha", "", "alpha", " gamma"}));
    program->toolbarClicked("Edit");
    EXPECT_EQ(manager().entries(), QStringList({"", " gamma", "Alpha", "alpha", "beta"}));
    // Add with untouched text stores the opening text "Enter a Filter here" as a filter, and it
    // sorts last.
    manager().Add(); // before typing anything: the opening text
    manager().textChanged("ALPHA");
    manager().Add();
    manager().textChanged("beta");
    manager().Add();
    EXPECT_EQ(manager().entries(),
              QStringList({"", " gamma", "Alpha", "alpha", "ALPHA", "beta", "beta", "Enter a Filter here"}));
    EXPECT_EQ(manager().text(), "");
    EXPECT_FALSE(manager().addEnabled());
    EXPECT_EQ(ui.focused.back(), "txtFilter");
    manager().Exit();
    EXPECT_EQ(readFile("filters.dat"),
              crlf({"", " gamma", "Alpha", "alpha", "ALPHA", "beta", "beta", "Enter a Filter here"}));
}

// Choosing nothing only disables Remove. Remove while disabled beeps once. Clear and the other
// edits reach the file only at Exit, and none of them change status panels 1 and 2.
TEST_F(Filters, SelectingAndRemovingNeverTouchTheChosenNameOrAddress) {
    writeFile("filters.dat", crlf({"a", "b", "c"}));
    const QString name = program->state().panel(1), address = program->state().panel(2);
    program->filters().EditFilters();
    manager().Choose(1);
    EXPECT_TRUE(manager().removeEnabled());
    manager().Remove();
    EXPECT_EQ(manager().entries(), QStringList({"a", "c"}));
    EXPECT_FALSE(manager().removeEnabled());
    EXPECT_EQ(ui.beeps, 0);

    manager().Choose(-1);
    EXPECT_EQ(ui.beeps, 0) << "a click that selects nothing only disables Remove";
    EXPECT_FALSE(manager().removeEnabled());
    manager().Remove();
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_FALSE(manager().removeEnabled());

    manager().Clear();
    EXPECT_TRUE(manager().entries().isEmpty());
    EXPECT_FALSE(manager().removeEnabled());
    EXPECT_EQ(readFile("filters.dat"), crlf({"a", "b", "c"})) << "nothing is written before Exit";
    manager().Exit();
    EXPECT_EQ(readFile("filters.dat"), "") << "Clear then Exit leaves 0 bytes";
    EXPECT_EQ(program->state().panel(1), name);
    EXPECT_EQ(program->state().panel(2), address);
}

// A second EditFilters only raises the open window and keeps its unsaved entries. The close box
// throws them away, and the next opening reads the file again.
TEST_F(Filters, ShowingItAgainOnlyBringsItForwardAndTheCloseBoxDiscards) {
    writeFile("filters.dat", crlf({"kept"}));
    program->filters().EditFilters();
    manager().textChanged("typed");
    manager().Add();
    writeFile("filters.dat", crlf({"changed outside"}));
    program->filters().EditFilters();
    EXPECT_EQ(manager().entries(), QStringList({"kept", "typed"})) << "not read again";
    ui.closeWindow(Window::Filters);
    EXPECT_EQ(readFile("filters.dat"), crlf({"changed outside"}));
    program->filters().EditFilters();
    EXPECT_EQ(manager().entries(), QStringList({"changed outside"})) << "read again at the next opening";
}

// AddFilter writes the file while the manager still holds its old list, so Exit overwrites "two"
// and the trailing blank line.
TEST_F(Filters, AFilterAddedWhileTheManagerIsOpenIsLostAtExit) {
    writeFile("filters.dat", crlf({"one"}));
    program->filters().EditFilters();
    addFilter("two");
    EXPECT_EQ(readFile("filters.dat"), crlf({"one", "two", ""}));
    EXPECT_EQ(manager().entries(), QStringList({"one"})) << "the open manager is not told";
    manager().Exit();
    EXPECT_EQ(readFile("filters.dat"), crlf({"one"}));
}

// AddFilter leaves cat followed by a blank line. The manager sorts the blank line first and Exit
// writes it on top, so the purge list, cut at the first blank, is empty and FilterTaglines reports
// no filters.
TEST_F(Filters, AfterAddFilterTheManagerShowsTheBlankLineFirstAndExitMovesItToTheTop) {
    addFilter("cat");
    program->filters().EditFilters();
    EXPECT_EQ(manager().entries(), QStringList({"", "cat"}));
    manager().Exit();
    EXPECT_EQ(readFile("filters.dat"), crlf({"", "cat"}));
    program->purge().FilterTaglines();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().title, "No Filters Found");
    addFilter("dog"); // moves the blank line back to the end
    EXPECT_EQ(readFile("filters.dat"), crlf({"cat", "dog", ""}));
}

// When Exit cannot write, the window stays open with its sorted entries, so nothing typed is lost
// and the file keeps its old bytes.
TEST_F(Filters, ExitThatCannotWriteSaysSoAndTheWindowStaysWithItsEntries) {
    writeFile("filters.dat", crlf({"old"}));
    QFile::setPermissions(path("filters.dat"), QFile::ReadOwner);
    program->filters().EditFilters();
    manager().textChanged("new");
    manager().Add();
    manager().Exit();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_EQ(ui.messages[0].title, "Quillory Filter Manager");
    EXPECT_TRUE(ui.messages[0].text.contains("filters.dat"));
    EXPECT_TRUE(ui.isWindowOpen(Window::Filters));
    EXPECT_EQ(manager().entries(), QStringList({"new", "old"}));
    EXPECT_EQ(readFile("filters.dat"), crlf({"old"}));
}

} // namespace
