/*
 * Drives the program's shell through ProgramFixture and checks what the fake UI recorded and which
 * files were left in the fixture's folder. The tests cover start-up with the splash, a missing or
 * damaged store, the end that writes sig.dat and SIGNATURE.SIG, command keys from the toolbar and
 * menu, and menu toggles. Each test calls startUp() or builds its own Program, then acts through
 * toolbarClicked, menuClicked and Exit. One test wraps the store opener and uses a promise with
 * the UI's yield hook so that a second SqliteTaglineStore adds a row after the opener's first
 * read.
 */
#include "Fixture.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QDir>
#include <QFile>
#include <future>
#include <sqlite3.h>

namespace {

using Shell = ProgramFixture;

TEST_F(Shell, StartUpShowsTheSplashThenTheMainWindow) {
    startUp();
    // At least two windows must have been shown, so front() and back() below name different
    // entries.
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown.front(), Window::Splash);
    EXPECT_EQ(ui.shown.back(), Window::Main);
    EXPECT_FALSE(ui.isWindowOpen(Window::Splash));
    EXPECT_GE(ui.yields, 5);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Shell, AMissingStoreIsReportedOnceAndTheProgramRunsOn) {
    // With tags.mdb gone, start-up reports one message of Ok style with an empty title, and the
    // main window still opens.
    QFile::remove(path("tags.mdb"));
    startUp();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Data error event hit err:C")) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Ok);
    EXPECT_TRUE(ui.messages[0].title.isEmpty());
    EXPECT_TRUE(ui.isWindowOpen(Window::Main));
    EXPECT_FALSE(QFile::exists(path("tags.mdb"))) << "the program never creates the store";
    // Generating and exiting after the failed opening must add no message, so the missing store is
    // told only once.
    program->toolbarClicked("Generate");
    program->menuClicked("mnuExit");
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The store is opened on another thread as the splash shows; a tagline another program adds after that
// thread read the record set is still in the set the main window loads.
TEST_F(Shell, AStoreOpenedAheadStillLoadsWhatAnotherProgramAddedMeanwhile) {
    makeStore({"one", "two"});
    std::promise<void> setRead;
    StoreFiles files = SqliteTaglineStore::files();
    // The real opener is captured by value so the wrapper can call it. Refresh makes the opening
    // read the record set before set_value lets the yield hook go on. The opener must run only
    // once here, because a second set_value on the same promise throws.
    files.open = [open = files.open, &setRead](const QString& file) {
        std::unique_ptr<TaglineStore> store = open(file);
        store->Refresh();
        setRead.set_value();
        return store;
    };
    // Built directly rather than through newProgram, because it needs the wrapped StoreFiles.
    program = std::make_unique<Program>(Program::Dependencies{ui, clock, random, dir.path(), files});
    bool added = false;
    ui.onYield = [&] {
        // std::exchange returns the old value, so only the first yield runs the body. This matters
        // because get_future may be called only once on a promise.
        if (std::exchange(added, true))
            return;
        // Waiting until the opener has read the set makes the new row arrive after that read;
        // otherwise it could already be in the first read and prove nothing.
        setRead.get_future().wait();
        auto other = SqliteTaglineStore::open(path("tags.mdb"));
        other->AddNew();
        other->setFieldText("three, from another program");
        other->SaveRecord();
    };
    startUp();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text.toStdString();
    // Three is the two rows from makeStore plus the one the other store saved.
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 3 ");
    program->store()->MoveLast();
    EXPECT_EQ(program->store()->Tagline(), "three, from another program");
}

// Damage that the opening passes but the first reading of the record set meets, on the thread that
// opens the store ahead: told once, from the loading, and the program runs on with the store open.
TEST_F(Shell, DamageMetWhileTheStoreOpensAheadIsToldOnce) {
    int page = 0;
    int pageSize = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path("tags.mdb")).constData(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // Looks up the root page of the TaglinesKey index and the database page size. The -1
        // length lets SQLite read the SQL up to its terminating nul.
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size()) FROM sqlite_master "
                           "WHERE name = 'TaglinesKey'",
                           -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        page = sqlite3_column_int(s, 0);
        pageSize = sqlite3_column_int(s, 1);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    QFile file(path("tags.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Page numbers start at 1, so page 3 with 4096-byte pages starts at byte 8192. The cast to
    // qint64 comes before the multiply so that large offsets do not overflow int.
    ASSERT_TRUE(file.seek(static_cast<qint64>(page - 1) * pageSize));
    // Fills the whole index page with one repeated byte, so the opening can pass while the first
    // read of the record set meets the damage.
    file.write(QByteArray(pageSize, '\xA5'));
    file.close();
    startUp();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("damaged")) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.isWindowOpen(Window::Main));
    EXPECT_NE(program->store(), nullptr) << "the store stays open, as when it is opened on the main thread";
}

TEST_F(Shell, EveryClosingRouteRunsTheEndOnce) {
    // In "twice" the close box runs the end, and MainWindowClosing is called again afterwards. The
    // file checks then still expect the output of a single end.
    for (const char* route : {"menu", "close box", "twice"}) {
        SCOPED_TRACE(route);
        QFile::remove(path("sig.dat"));
        QFile::remove(path("SIGNATURE.SIG"));
        FakeUiPort port;
        auto p = newProgram(port);
        // Lets closing Window::Main on the fake port reach the program's closing handler.
        port.onCloseMain = [&] { p->MainWindowClosing(); };
        p->StartUp();
        // Removed after StartUp, so that sig.dat existing afterwards shows the end wrote it.
        QFile::remove(path("sig.dat"));
        if (QByteArray(route) == "menu")
            p->menuClicked("mnuExit");
        else
            port.closeWindow(Window::Main);
        if (QByteArray(route) == "twice")
            p->MainWindowClosing();
        EXPECT_FALSE(port.isWindowOpen(Window::Main));
        EXPECT_TRUE(readFile("sig.dat").endsWith("The program requires this specific order.\r\n"));
        // The signature is a blank line, the name padded with five spaces, the address and the
        // tagline, each ending in a newline.
        EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "first"}));
    }
}

TEST_F(Shell, TheEndWithoutACurrentRecordWritesTheFallbackAndStillSavesTheSettings) {
    startUp();
    program->store()->MoveLast();
    // Exit then has no record to take a tagline from and writes the fallback line instead.
    program->store()->MoveNext(); // past the end: no current record
    // Panel 1 holds the name, which reappears both in the signature and as sig.dat's first line.
    program->state().panel(1) = "Changed";
    program->Exit();
    EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Changed     ", "Your E-mail Address",
                                             "Quillory: Handcrafted with only the finest source code."}));
    EXPECT_TRUE(readFile("sig.dat").startsWith("Changed\r\n"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Shell, TheEndInDisableModeWritesBothFilesWithoutATagline) {
    startUp();
    // In Disable mode the signature has no tagline line at all, and sig.dat records the mode text.
    program->toolbarClicked("Disable");
    program->store()->MoveLast();
    program->store()->MoveNext();
    program->Exit();
    EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address"}));
    EXPECT_TRUE(readFile("sig.dat").contains("\r\nDisable Taglines\r\n"));
}

TEST_F(Shell, TheEndTellsOfASignatureItCannotWriteAndStillSavesTheSettings) {
    const QString badPath = path("no/such/dir/x.sig");
    writeFile("sig.dat", crlf({"N", "E", badPath, " 1 ", "Static Tagline", "False", "False", "False", " 1 ", ":05"}));
    startUp();
    program->state().panel(1) = "Changed";
    program->Exit();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains(badPath)) << ui.messages[0].text.toStdString();
    const QStringList lines = QString::fromUtf8(readFile("sig.dat")).split("\r\n");
    EXPECT_EQ(lines.value(0), "Changed");
    EXPECT_EQ(lines.value(3), " 3 ") << "recounted before saving";
    // The file ends with CRLF, so split gives 13 lines plus one empty piece.
    EXPECT_EQ(lines.size(), 14) << "all 13 lines";
}

TEST_F(Shell, TheEndTellsOfSettingsItCannotSave) {
    startUp();
    // A read-only sig.dat makes only the settings save fail; the signature is still written with
    // the tagline "first".
    QFile::setPermissions(path("sig.dat"), QFile::ReadOwner);
    program->Exit();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains(path("sig.dat"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "first"}));
}

TEST_F(Shell, AStaleCountInSettingsNeitherStopsLoadingNorTellsAnything) {
    // sig.dat counted 1 tagline in Random mode; the store holds 30.
    QStringList taglines;
    for (int i = 0; i < 30; ++i)
        taglines << QStringLiteral("tagline %1").arg(i);
    makeStore(taglines);
    // The count of 1 is stale against the 30 rows in the store, and it must neither stop loading
    // nor produce a message.
    writeFile("sig.dat",
              crlf({"N", "E", "SIGNATURE.SIG", " 1 ", "Random Taglines", "False", "False", "False", " 1 ", ":05"}));
    // Fixed values for the fake random source used by the start-up picks.
    random.values = {0.5, 0.5};
    startUp();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text.toStdString();
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 30 ");
    EXPECT_TRUE(program->state().run.randomFlag);
    EXPECT_TRUE(readFile("SIGNATURE.SIG").contains("tagline ")) << "the refresh's pick wrote the signature";
}

TEST_F(Shell, CommandTableMatchesKeysExactly) {
    startUp();
    program->toolbarClicked("Help");
    program->menuClicked("mnuHelp2");
    // The lowercase key matches no command, so help is shown only twice.
    program->toolbarClicked("help");
    EXPECT_EQ(ui.helpShown, QStringList({"QUILRY.HLP#3", "QUILRY.HLP#3"}));
    program->menuClicked("mnuAbout");
    EXPECT_TRUE(ui.isWindowOpen(Window::About));

    const MainState before = program->state();
    // None of these literals is a command key, so the toolbar and mode text stay as they were
    // before.
    for (const char* lit : {"RandomOn", "StaticOn", "DisableOn", "NoSuchKey"})
        program->toolbarClicked(lit);
    EXPECT_EQ(program->state().window.toolbar, before.window.toolbar);
    EXPECT_EQ(program->state().run.modeText, before.run.modeText);

    program->toolbarClicked("Delay");
    EXPECT_TRUE(program->state().window.delayBoxVisible);
}

TEST_F(Shell, ClosingTheMainWindowClosesTheOthers) {
    startUp();
    program->ShowAboutBox();
    program->Exit();
    EXPECT_FALSE(ui.isWindowOpen(Window::About));
}

TEST_F(Shell, DateTimeAndNetworkToggleBackAndForth) {
    startUp();
    // A reference to the live state, so each check sees the latest toggle.
    const MainState& s = program->state();
    program->menuClicked("mnuDateTime");
    EXPECT_TRUE(s.window.menu.at("mnuDateTime").checked);
    program->menuClicked("mnuDateTime");
    EXPECT_FALSE(s.window.menu.at("mnuDateTime").checked);

    // Network shows the Refresh button and enables mnuRefreshTaglines together, and a second click
    // undoes both.
    program->menuClicked("mnuNetwork");
    EXPECT_TRUE(s.window.toolbar.at("Refresh").visible);
    EXPECT_TRUE(s.window.menu.at("mnuRefreshTaglines").enabled);
    program->menuClicked("mnuNetwork");
    EXPECT_FALSE(s.window.toolbar.at("Refresh").visible);
    EXPECT_FALSE(s.window.menu.at("mnuRefreshTaglines").enabled);
    EXPECT_FALSE(s.window.menu.at("mnuNetwork").checked);
}

TEST_F(Shell, MinimizeAtStartupIsSavedAtOnceAndATroubleIsTold) {
    startUp();
    program->menuClicked("mnuMinimize");
    QStringList lines = QString::fromUtf8(readFile("sig.dat")).split("\r\n");
    EXPECT_EQ(lines.value(6), "True");
    EXPECT_FALSE(program->state().window.minimized) << "not minimised now, only at the next load";

    // With sig.dat read-only, the second toggle cannot be saved: one Exclamation message, and the
    // file keeps "True".
    QFile::setPermissions(path("sig.dat"), QFile::ReadOwner);
    program->menuClicked("mnuMinimize");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[0].text.contains("not saved"));
    lines = QString::fromUtf8(readFile("sig.dat")).split("\r\n");
    EXPECT_EQ(lines.value(6), "True");
}

TEST_F(Shell, HelpMakesTheProgramFolderCurrent) {
    startUp();
    // The current folder is moved away first, so the check shows that DoHelp set it again.
    // canonicalPath resolves links in the fixture's path.
    QDir::setCurrent(QDir::tempPath());
    program->DoHelp();
    EXPECT_EQ(QDir::currentPath(), QDir(path(".")).canonicalPath());
}

TEST_F(Shell, ClosingStillWritesBothFilesWhenAnotherCopyDeletedTheEditedTagline) {
    startUp();
    program->store()->MoveFirst();
    // The edit is made on the first record, and then a second store deletes that very row before
    // Exit.
    program->taglineEdited("first, edited here");
    auto other = SqliteTaglineStore::open(path("tags.mdb"));
    other->Refresh();
    other->MoveFirst();
    other->Delete();
    // Removed so that its reappearance shows Exit still wrote sig.dat. The signature check covers
    // only its first two lines.
    QFile::remove(path("sig.dat"));
    program->Exit();
    EXPECT_TRUE(readFile("sig.dat").endsWith("The program requires this specific order.\r\n"));
    EXPECT_TRUE(readFile("SIGNATURE.SIG").startsWith("\nYour Name     \n"));
}

} // namespace
