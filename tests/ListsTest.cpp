/*
 * Tests the name, e-mail and filter list managers through ProgramFixture: how a list file is read,
 * sorted, edited, chosen and written back, and what the user is told when a file is missing,
 * cannot be written or is too large. Each test starts the program, opens a manager from the
 * toolbar, the menu or a program call, and drives it with textChanged, Add, Choose, Remove, Clear
 * and Exit. It then reads the .dat files to see what reached disk and the panels to see what was
 * chosen.
 */
#include "Fixture.h"

#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class Lists : public ProgramFixture {
protected:
    // The program is started in SetUp, so every test can open a manager straight away.
    void SetUp() override {
        ProgramFixture::SetUp();
        startUp();
    }
    ListManager& names() { return program->names(); }
};

TEST_F(Lists, AMissingFileIsCreatedWithOneEmptyLineWhateverTheCurrentFolder) {
    for (const ListConfig* config : {&namesConfig(), &emailConfig()}) {
        SCOPED_TRACE(config->fileName.toStdString());
        // Changing the current folder first shows that the file is made in the program folder and
        // not relative to the current one.
        QDir::setCurrent(QDir::tempPath());
        if (config->window == Window::Names)
            program->toolbarClicked("Name");
        else
            program->menuClicked("mnuEmail");
        ListManager& list = config->window == Window::Names ? program->names() : program->emails();
        // A new file holds one CRLF-ended empty line, which reads back as a single empty entry.
        EXPECT_EQ(readFile(config->fileName), "\r\n");
        EXPECT_EQ(list.entries(), QStringList({""}));
        EXPECT_EQ(list.text(), config->initialText);
        EXPECT_TRUE(list.addEnabled() && list.removeEnabled());
        EXPECT_TRUE(ui.isWindowOpen(config->window));
        EXPECT_TRUE(program->state().run.staticFlag);
    }
}

// Sorting ignores letter case but keeps each entry's text, and the leading space puts " carol"
// first. Entries equal but for case keep their file order, so Alice stays before alice, and an
// added "alice" goes after the two already there.
TEST_F(Lists, EntriesAreSortedWithoutRegardToCaseAndKeptExactly) {
    writeFile("Names.dat", crlf({"bob", "Alice", " carol", "alice", "Bob"}));
    program->Names();
    EXPECT_EQ(names().entries(), QStringList({" carol", "Alice", "alice", "bob", "Bob"}));
    names().textChanged("BETTY");
    names().Add();
    names().textChanged("alice");
    names().Add();
    EXPECT_EQ(names().entries(), QStringList({" carol", "Alice", "alice", "alice", "BETTY", "bob", "Bob"}))
        << "duplicates are kept";
    // Add empties the text box, disables Add until something is typed, and gives the focus back to
    // the name box.
    EXPECT_EQ(names().text(), "");
    EXPECT_FALSE(names().addEnabled());
    EXPECT_EQ(ui.focused.back(), "txtName");
}

// The list is sorted once when read, in the order that inserting each line at its place in turn gives,
// equal lines keeping the file's order.
TEST_F(Lists, AListReadIsSortedAsIfEachLineWereAddedInTurn) {
    // The cases mix case-only differences, accents, empty lines and digits, plus the empty list.
    // The 2000 generated lines below are uppercased and cut to 1 to 5 characters, which gives many
    // equal keys and keys that are prefixes of one another.
    const QStringList cases[] = {
        {"bob", "Alice", " carol", "alice", "Bob", "", "ALICE", u"\u00C9mile"_qs, "emile", "Zed", "", "10", "9"},
        {"b", "B", "b", "a", "A"},
        {},
    };
    for (const QStringList& lines : cases) {
        QStringList oneByOne;
        for (const QString& line : lines)
            oneByOne.insert(ListManager::sortedPlace(oneByOne, line), line);
        EXPECT_EQ(ListManager::sorted(lines), oneByOne);
    }
    QStringList many;
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("%1 filter").arg(QString::number(i * 7919 % 2003, 36)).toUpper().left(i % 5 + 1);
    QStringList oneByOne;
    for (const QString& line : many)
        oneByOne.insert(ListManager::sortedPlace(oneByOne, line), line);
    EXPECT_EQ(ListManager::sorted(many), oneByOne);
    // This pins the order directly: "A" before "a", as in the input, and both before "b".
    EXPECT_EQ(ListManager::sorted({"b", "A", "a"}), QStringList({"A", "a", "b"}));
}

// Until something is typed, the text box holds its initial text, and Add takes that as an entry.
TEST_F(Lists, AddRightAfterOpeningAddsTheInitialText) {
    writeFile("Names.dat", crlf({"Zed"}));
    program->Names();
    names().Add();
    EXPECT_EQ(names().entries(), QStringList({"Enter a name here", "Zed"}));
}

// Panel 1 shows the chosen name. Remove clears the panel only when it removes the entry the panel
// shows. Remove with nothing chosen, and Choose(-1), each beep once.
TEST_F(Lists, ChoosingAndRemovingFollowThePanel) {
    writeFile("Names.dat", crlf({"Ann", "Bea", "Cy"}));
    program->Names();
    names().Choose(1);
    EXPECT_EQ(program->state().window.panel[1], "Bea");
    EXPECT_TRUE(names().removeEnabled());

    names().Choose(0);
    names().Choose(2);
    program->state().panel(1) = "Bea";
    names().Remove(); // not the chosen one
    EXPECT_EQ(program->state().window.panel[1], "Bea");
    EXPECT_FALSE(names().removeEnabled());

    names().Choose(1);
    names().Remove(); // the chosen one
    EXPECT_EQ(program->state().window.panel[1], "Name Not Chosen ");
    EXPECT_EQ(names().entries(), QStringList({"Ann"}));

    const int beeps = ui.beeps;
    names().Remove();
    names().Choose(-1);
    EXPECT_EQ(ui.beeps, beeps + 2);
    EXPECT_FALSE(names().removeEnabled());
}

TEST_F(Lists, ChoosingTheEmptyEntryLeavesTheNameEmptyInTheSignature) {
    program->Names();
    names().Choose(0);
    // The empty entry chosen from a new file leaves the signature's name line holding only spaces,
    // followed by the e-mail line.
    program->writer().GenerateTagline();
    EXPECT_TRUE(readFile("SIGNATURE.SIG").startsWith("\n     \nYour E-mail Address\n"));
}

TEST_F(Lists, ClearThenExitWritesAnEmptyFileAndCloses) {
    writeFile("Email.dat", crlf({"a@example.org"}));
    program->Email();
    program->emails().Clear();
    EXPECT_EQ(program->state().window.panel[2], "Email Address Not Chosen ");
    program->emails().Exit();
    // After Clear, Exit writes a zero-byte file, not a single CRLF line.
    EXPECT_EQ(readFile("Email.dat"), "");
    EXPECT_FALSE(ui.isWindowOpen(Window::Email));
}

TEST_F(Lists, ExitWritesTheListSortedAndTheNextOpeningReadsItAgain) {
    writeFile("Names.dat", crlf({"b"}));
    program->Names();
    names().textChanged("A");
    names().Add();
    names().Exit();
    EXPECT_EQ(readFile("Names.dat"), crlf({"A", "b"}));

    writeFile("Names.dat", crlf({"changed outside"}));
    program->Names();
    EXPECT_EQ(names().entries(), QStringList({"changed outside"}));
    program->Names(); // already open: not read again
    names().textChanged("typed");
    names().Add();
    // The typed entry is still there after a third Names() call, so the open manager's unsaved
    // list is not replaced from the file.
    program->Names();
    EXPECT_EQ(names().entries().size(), 2);
}

// Closing by the close box skips the write that Exit makes, though the choice cleared in panel 1
// stays cleared.
TEST_F(Lists, TheCloseBoxWritesNothing) {
    writeFile("Names.dat", crlf({"kept"}));
    program->Names();
    names().Clear();
    ui.closeWindow(Window::Names);
    EXPECT_EQ(readFile("Names.dat"), crlf({"kept"}));
    EXPECT_EQ(program->state().window.panel[1], "Name Not Chosen ") << "the choice made stays";
}

// A missing list file that cannot be made (its place is a link into a folder that is not there) is
// told with its path and the reason, and Exit tries again.
TEST_F(Lists, AMissingFileThatCannotBeMadeIsTold) {
    // QFile::link makes Names.dat a link to a file in a folder not yet made. Creating that folder
    // later lets Exit's write go through the link.
    ASSERT_TRUE(QFile::link(path("gone/Names.dat"), path("Names.dat")));
    program->Names();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains(path("Names.dat"))) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.isWindowOpen(Window::Names));
    QDir(dir.path()).mkdir("gone");
    names().textChanged("kept");
    names().Add();
    names().Exit();
    EXPECT_EQ(readFile("gone/Names.dat"), crlf({"kept"}));
}

TEST_F(Lists, AFileThatCannotBeWrittenIsReportedAndTheWindowStays) {
    writeFile("Names.dat", crlf({"old"}));
    // Owner-read-only permission makes the write fail. The window stays open with its entries, so
    // nothing typed is lost.
    QFile::setPermissions(path("Names.dat"), QFile::ReadOwner);
    program->Names();
    names().textChanged("new");
    names().Add();
    names().Exit();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains("not saved"));
    EXPECT_TRUE(ui.isWindowOpen(Window::Names));
    EXPECT_EQ(names().entries(), QStringList({"new", "old"}));
    EXPECT_EQ(readFile("Names.dat"), crlf({"old"}));
}

// A list file that is not one of ours is refused with its path and the reason, and left as it is: Exit
// does not write the window's few entries over it. The Filter Manager's list is one of these.
TEST_F(Lists, AListFileThatIsNotOneIsRefusedToldAndNeverWrittenOver) {
    struct Case {
        QString file;
        ListManager* list;
    };
    const Case cases[] = {{"Names.dat", &program->names()},
                          {"Email.dat", &program->emails()},
                          {"filters.dat", &program->filters().window()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // writeOversized makes a file of TextFile::LargestDataFile + 1 bytes, and the size check
        // at the end shows that it is still that size after Exit.
        writeOversized(c.file);
        // Messages are cleared for each case, so each case's single warning is counted on its own.
        ui.messages.clear();
        c.list->Load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
        EXPECT_TRUE(ui.messages[0].text.contains(path(c.file))) << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains("larger than")) << ui.messages[0].text.toStdString();
        EXPECT_TRUE(c.list->entries().isEmpty());
        c.list->textChanged("typed");
        c.list->Add();
        c.list->Exit();
        EXPECT_EQ(ui.messages.size(), 1u) << "told once";
        EXPECT_EQ(QFileInfo(path(c.file)).size(), TextFile::LargestDataFile + 1);
    }
}

// What the program writes, its reader takes back: eleven names of the longest a name box holds.
TEST_F(Lists, ALongListWrittenByTheProgramIsReadBack) {
    program->Names();
    for (int i = 0; i < 11; ++i) {
        // 32767 copies of one character at three UTF-8 bytes each make an entry of 98301 bytes, so
        // eleven entries pass 1 MiB. A different character for each i keeps the entries distinct.
        names().textChanged(QString(32767, QChar(0x4E00 + i))); // three bytes each in UTF-8
        names().Add();
    }
    names().Exit();
    ASSERT_GT(QFileInfo(path("Names.dat")).size(), 1024 * 1024);
    program->Names();
    EXPECT_EQ(names().entries().size(), 12); // and the empty entry of the new file
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Lists, ManagersCloseWithTheMainWindow) {
    program->Names();
    program->Email();
    // Exit on the program closes both open managers along with the main window.
    program->Exit();
    EXPECT_FALSE(ui.isWindowOpen(Window::Names));
    EXPECT_FALSE(ui.isWindowOpen(Window::Email));
}

} // namespace
