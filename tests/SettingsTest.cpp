/*
 * Checks how the program reads and writes sig.dat, a CRLF text file of ten ordered value lines, to
 * which a write adds three comment lines. The ten lines are the name, the address, the signature
 * path, a number, the mode, three flags, the delay and the elapsed text. Reading stops at the
 * first missing or unreadable line and keeps the values read before it. Closing writes back the
 * lines it never applied unless the user has set them since. A failure to read or write is told
 * once, with the path and a reason, and the main window still opens on the defaults.
 */
#include "Fixture.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

using Settings = ProgramFixture;

// The ten lines exactly as a first start writes them, without the three comment lines that
// WriteSettings adds.
const QStringList DefaultLines = {
    "Your Name", "Your E-mail Address", "SIGNATURE.SIG", " 1 ", "Static Tagline", "False", "False", "False", " 1 ",
    ":05"};

TEST_F(Settings, FirstStartWritesTheDefaultFileAndReadsIt) {
    startUp();
    const MainState& s = program->state();
    EXPECT_EQ(s.window.panel[1], "Your Name");
    EXPECT_EQ(s.window.panel[2], "Your E-mail Address");
    EXPECT_EQ(s.run.signaturePath, "SIGNATURE.SIG");
    EXPECT_TRUE(s.run.staticFlag);
    EXPECT_FALSE(s.run.randomFlag || s.run.disableFlag);
    EXPECT_EQ(s.window.delayBoxText, " 1 ");
    EXPECT_EQ(s.window.lblElapsed, ":05");
    for (const char* item : {"mnuDateTime", "mnuMinimize", "mnuNetwork"})
        EXPECT_FALSE(s.window.menu.at(item).checked) << item;
    EXPECT_EQ(s.window.panel[3], "Total Taglines: 3 ");
    EXPECT_EQ(readFile("sig.dat"), crlf(DefaultLines));
}

TEST_F(Settings, WrittenFileReadsBackToTheSameState) {
    writeFile("sig.dat", crlf({"Ann", "ann@example.org", "/tmp/ann.sig", " 7 ", "Disable Taglines", "True", "False",
                               "True", "0.5", "00:00:03"}));
    startUp();
    // The fourth line comes back as " 3 " rather than the " 7 " read, so it is written from the
    // state rather than copied.
    program->settings().WriteSettings();
    const QByteArray written = readFile("sig.dat");
    EXPECT_EQ(written,
              crlf({"Ann", "ann@example.org", "/tmp/ann.sig", " 3 ", "Disable Taglines", "True", "False", "True", "0.5",
                    "00:00:03", " --------------------------------------------",
                    "Do not change the order of the above lines.", "The program requires this specific order."}));

    // A fresh program reads the written file through LoadMainWindow alone; the network flag being
    // on also shows the Refresh button and enables its menu item.
    FakeUiPort otherUi;
    auto other = newProgram(otherUi);
    other->LoadMainWindow();
    const MainState& s = other->state();
    EXPECT_EQ(s.window.panel[1], "Ann");
    EXPECT_EQ(s.window.panel[2], "ann@example.org");
    EXPECT_EQ(s.run.signaturePath, "/tmp/ann.sig");
    EXPECT_TRUE(s.run.disableFlag);
    EXPECT_TRUE(s.window.menu.at("mnuNetwork").checked);
    EXPECT_TRUE(s.window.toolbar.at("Refresh").visible);
    EXPECT_TRUE(s.window.menu.at("mnuRefreshTaglines").enabled);
    EXPECT_FALSE(s.window.menu.at("mnuMinimize").checked);
    EXPECT_TRUE(s.window.menu.at("mnuDateTime").checked);
    EXPECT_EQ(s.window.lblDelayMe, "0.5");
    EXPECT_EQ(s.window.lblElapsed, "00:00:03");
}

TEST_F(Settings, ReadingStopsAtAMissingOrBadLineKeepingWhatCameBefore) {
    const struct {
        const char* why;
        QStringList lines;
        bool networkApplied;
        bool delayApplied;
        bool modeApplied;
    } cases[] = {
        {"ends after the mode line", {"N", "E", "p.sig", " 2 ", "Disable Taglines"}, false, false, false},
        {"network line not a flag", {"N", "E", "p.sig", " 2 ", "Disable Taglines", "Yes"}, false, false, false},
        {"flags in any case",
         {"N", "E", "p.sig", " 2 ", "Disable Taglines", "true", "FALSE", "fAlSe", "5", ":05"},
         true,
         true,
         true},
        {"no comment lines needed",
         {"N", "E", "p.sig", " 2 ", "Disable Taglines", "True", "False", "False", "5", ":05"},
         true,
         true,
         true},
    };
    // Name and path apply as they are read; in each case here the mode, network flag and delay are
    // applied together or not at all, flags are read in any letter case, and Yes is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile("sig.dat", crlf(c.lines));
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        const MainState& s = p->state();
        EXPECT_EQ(s.window.panel[1], "N");
        EXPECT_EQ(s.run.signaturePath, "p.sig");
        // When the mode is not applied, panel 3 shows the fourth line's text as read rather than
        // the store's count.
        EXPECT_EQ(s.window.panel[3], c.modeApplied ? "Total Taglines: 3 " : "Total Taglines:  2  ");
        EXPECT_EQ(s.window.menu.at("mnuNetwork").checked, c.networkApplied);
        // With no delay read, the box keeps the text it started with.
        EXPECT_EQ(s.window.delayBoxText, c.delayApplied ? "5" : "cboDelayTags");
        EXPECT_EQ(s.run.disableFlag, c.modeApplied);
        // A short or bad file is not told, and the splash still gives way to the main window.
        EXPECT_EQ(port.messages.size(), 0u);
        EXPECT_TRUE(port.isWindowOpen(Window::Main));
        EXPECT_FALSE(port.isWindowOpen(Window::Splash));
    }
}

// A sig.dat that is no settings file ends the loading as a bad line does, but the user is told
// which file was not read and why; the start still shows the main window, on the default settings.
// No sig.dat, and none can be made (a program folder the user cannot write; here a link into a folder
// that does not exist): the start says so once, with the path and the reason, and shows the defaults.
TEST_F(Settings, SettingsThatCannotBeMadeAreToldAtTheStartAndTheDefaultsShown) {
    // sig.dat becomes a link into a folder that does not exist, so it can be neither read nor
    // created.
    QFile::remove(path("sig.dat"));
    ASSERT_TRUE(QFile::link(path("missing/sig.dat"), path("sig.dat")));
    FakeUiPort port;
    auto p = newProgram(port);
    p->StartUp();
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_TRUE(port.messages[0].text.contains(path("sig.dat"))) << port.messages[0].text.toStdString();
    EXPECT_TRUE(port.messages[0].text.contains("cannot save")) << port.messages[0].text.toStdString();
    EXPECT_EQ(p->state().window.panel[1], "Your Name");
    EXPECT_EQ(p->state().window.panel[2], "Your E-mail Address");
    EXPECT_EQ(p->state().run.signaturePath, "SIGNATURE.SIG");
}

TEST_F(Settings, ASettingsFileThatIsNotOneIsRefusedAndTold) {
    const struct {
        const char* why;
        bool folder;
        const char* reason;
    } cases[] = {
        {"a folder", true, "not a regular file"},
        {"a file over the size limit", false, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Both removals run, so whatever the previous case left, folder or file, is gone.
        QDir(path("sig.dat")).removeRecursively();
        QFile::remove(path("sig.dat"));
        if (c.folder)
            QDir(dir.path()).mkdir("sig.dat");
        else
            writeOversized("sig.dat");
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].style, MsgStyle::Exclamation);
        EXPECT_TRUE(port.messages[0].text.contains(path("sig.dat"))) << port.messages[0].text.toStdString();
        EXPECT_TRUE(port.messages[0].text.contains(c.reason)) << port.messages[0].text.toStdString();
        EXPECT_EQ(p->state().window.panel[1], "Your Name") << "the defaults are on show";
        EXPECT_TRUE(port.isWindowOpen(Window::Main));
        EXPECT_FALSE(port.isWindowOpen(Window::Splash));
        if (!c.folder) {
            // Exit and a preference toggle write the settings; neither writes over a file it could not read.
            port.onCloseMain = [&p] { p->MainWindowClosing(); };
            // Both calls would write the settings; the unchanged size shows neither wrote, and the
            // message count shows no second notice.
            p->ToggleMinimizeAtStartup();
            p->Exit();
            EXPECT_EQ(QFileInfo(path("sig.dat")).size(), TextFile::LargestDataFile + 1);
            EXPECT_EQ(port.messages.size(), 1u) << "told once: " << port.messages.back().text.toStdString();
        }
    }
}

// A pasted line break in a value would shift every later line of sig.dat for good. The list
// managers turn it into a space, Save refuses such a path, and the writer itself never writes one
// inside a value; whatever the route, sig.dat keeps its lines and reads back whole.
TEST_F(Settings, ALineBreakInANameAddressOrPathNeverReachesTheFile) {
    enum Field { Name, Address, Path };
    const struct {
        const char* why;
        const char* lineBreak;
    } breaks[] = {{"CR", "\r"}, {"LF", "\n"}, {"CR LF", "\r\n"}};
    for (const auto& b : breaks) {
        for (Field field : {Name, Address, Path}) {
            // Typed goes through the list manager or the Save dialog; set in the state skips both,
            // so the writer alone must keep the break out.
            for (bool throughTheWindows : {true, false}) {
                SCOPED_TRACE(std::string(b.why) + " in " +
                             (field == Name      ? "name"
                              : field == Address ? "address"
                                                 : "path") +
                             (throughTheWindows ? ", typed" : ", set in the state"));
                QFile::remove(path("sig.dat"));
                QFile::remove(path("Names.dat"));
                QFile::remove(path("Email.dat"));
                FakeUiPort port;
                auto p = newProgram(port);
                port.onCloseMain = [&p] { p->MainWindowClosing(); };
                p->StartUp();
                // broken holds the break between two words; joined is the one-space form every
                // route must produce, even for CR LF.
                const QString broken = QStringLiteral("Bob") + b.lineBreak + "bob.example";
                const QString joined = QStringLiteral("Bob bob.example");
                // A typed path goes through Save, which refuses it with a message, keeps the
                // default path and creates no file.
                if (throughTheWindows && field == Path) {
                    port.fileAnswers = {path(broken)};
                    p->writer().Save();
                    ASSERT_EQ(port.messages.size(), 1u);
                    EXPECT_EQ(port.messages[0].style, MsgStyle::Exclamation);
                    EXPECT_TRUE(port.messages[0].text.contains("line break")) << port.messages[0].text.toStdString();
                    EXPECT_EQ(p->state().run.signaturePath, "SIGNATURE.SIG") << "the path is refused";
                    EXPECT_FALSE(QFile::exists(path(broken)));
                } else if (throughTheWindows) {
                    // The list file starts with one empty entry, so the added name sits at index 1
                    // and is chosen there before Exit writes the list file.
                    ListManager& list = field == Name ? p->names() : p->emails();
                    list.Open();
                    list.textChanged(broken);
                    list.Add();
                    ASSERT_EQ(list.entries(), QStringList({"", joined})) << "after the file's empty entry";
                    list.Choose(1);
                    list.Exit();
                    EXPECT_EQ(readFile(list.config().fileName), crlf({"", joined}));
                } else if (field == Path) {
                    // Set straight in the state, so nothing but the writer stands between the
                    // break and the file.
                    p->state().run.signaturePath = broken;
                } else {
                    p->state().panel(field == Name ? 1 : 2) = broken;
                }
                p->settings().WriteSettings();
                const QStringList lines = TextFile::parse(readFile("sig.dat"));
                // Thirteen lines means no value was split across extra lines.
                ASSERT_EQ(lines.size(), 13) << readFile("sig.dat").toStdString();

                FakeUiPort otherUi;
                auto other = newProgram(otherUi);
                other->StartUp();
                const MainState& s = other->state();
                const bool pathTyped = throughTheWindows && field == Path;
                EXPECT_EQ(s.window.panel[1], field == Name ? joined : "Your Name");
                EXPECT_EQ(s.window.panel[2], field == Address ? joined : "Your E-mail Address");
                // A path set in the state is written with a space in place of the break, while a
                // typed path never got in, so the default remains.
                EXPECT_EQ(s.run.signaturePath, field == Path && !pathTyped ? joined : "SIGNATURE.SIG");
                EXPECT_TRUE(s.run.staticFlag);
                EXPECT_EQ(s.window.delayBoxText, " 1 ");
                EXPECT_EQ(s.window.lblElapsed, ":05");
                EXPECT_TRUE(otherUi.messages.empty());
            }
        }
    }
}

// Reading stops at a flag line it cannot read, and the lines after it never reach the state.
// Closing must not write defaults over them: they go back as they were, unless the user has set
// that value since; the line that failed is written from the state, so the next start reads on.
TEST_F(Settings, ClosingKeepsTheLinesAfterOneThatCouldNotBeRead) {
    const QStringList head = {"Ann", "ann@example.org", "ann.sig", " 3 ", "Disable Taglines"};
    const struct {
        const char* why;
        QStringList flags; // lines 6 to 8
        // meanwhile runs user actions between the start and Exit, to show which unread lines the
        // state then overrides.
        std::function<void(Program&)> meanwhile;
        QStringList written; // lines 6 to 10 at closing
    } cases[] = {
        {"bad Network line", {"Yes", "True", "True"}, {}, {"False", "True", "True", " 7 ", "00:01:02"}},
        {"bad Minimize line", {"True", "maybe", "True"}, {}, {"True", "False", "True", " 7 ", "00:01:02"}},
        {"bad Date and Time line", {"False", "True", ""}, {}, {"False", "True", "False", " 7 ", "00:01:02"}},
        {"the delay box took the focus and Random was pressed",
         {"Yes", "True", "True"},
         [](Program& p) {
             p.taglineGotFocus();
             p.toolbarClicked("Random");
         },
         {"False", "True", "True", " 7 ", "00:01:02"}},
        {"the user chose a delay and toggled Date and Time",
         {"Yes", "False", "True"},
         [](Program& p) {
             p.delayBoxChosen("3");
             p.menuClicked("mnuDateTime");
         },
         {"False", "False", "True", "3", "00:01:02"}},
        {"the user toggled Minimize at Startup, which writes at once",
         {"Yes", "False", "False"},
         [](Program& p) { p.menuClicked("mnuMinimize"); },
         {"False", "True", "False", " 7 ", "00:01:02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile("sig.dat", crlf(head + c.flags + QStringList{" 7 ", "00:01:02"}));
        FakeUiPort port;
        auto p = newProgram(port);
        port.onCloseMain = [&p] { p->MainWindowClosing(); };
        p->StartUp();
        if (c.meanwhile)
            c.meanwhile(*p);
        p->Exit();
        const QStringList lines = TextFile::parse(readFile("sig.dat"));
        ASSERT_EQ(lines.size(), 13);
        EXPECT_EQ(lines.mid(5, 5), c.written);
        EXPECT_EQ(lines.mid(0, 3), head.mid(0, 3));
    }
}

TEST_F(Settings, EmptyLinesGiveTheNotChosenTextsAndTheDefaultPath) {
    writeFile("sig.dat", crlf({"", "", "", " 1 ", "Static Tagline", "False", "True", "False", " 1 ", ":05"}));
    startUp();
    const MainState& s = program->state();
    // Empty name and address show the not-chosen texts; the empty path stays empty until a write
    // gives it Signature.SIG, spelled unlike the first-start SIGNATURE.SIG.
    EXPECT_EQ(s.window.panel[1], "Name not chosen ");
    EXPECT_EQ(s.window.panel[2], "E-mail address not chosen ");
    EXPECT_EQ(s.run.signaturePath, "");
    // The True on the Minimize line shows the window minimised at the start.
    EXPECT_TRUE(s.window.minimized);
    program->settings().WriteSettings();
    EXPECT_EQ(program->state().run.signaturePath, "Signature.SIG");
    EXPECT_TRUE(readFile("sig.dat").startsWith("Name not chosen \r\nE-mail address not chosen \r\nSignature.SIG\r\n"));
}

TEST_F(Settings, AnUnknownModeAppliesNothingAndIsWrittenBack) {
    writeFile("sig.dat", crlf({"N", "E", "p.sig", " 1 ", "Sometimes", "False", "False", "False", " 1 ", ":05"}));
    startUp();
    const RunState& run = program->state().run;
    // An unknown mode sets none of the three flags, and the write keeps the text as read instead
    // of building a mode from the flags.
    EXPECT_FALSE(run.randomFlag || run.staticFlag || run.disableFlag);
    program->settings().WriteSettings();
    EXPECT_TRUE(readFile("sig.dat").contains("\r\nSometimes\r\n"));
}

TEST_F(Settings, ModeLineFollowsTheLastFlagThatIsOn) {
    startUp();
    RunState& run = program->state().run;
    // With several flags on, the mode line names the last of Random, Static and Disable that is
    // on, as each case shows.
    const struct {
        bool random, stat, disable;
        const char* written;
    } cases[] = {
        {true, false, false, "Random Taglines"},
        {true, true, false, "Static Tagline"},
        {true, true, true, "Disable Taglines"},
        {false, false, true, "Disable Taglines"},
    };
    for (const auto& c : cases) {
        run.randomFlag = c.random;
        run.staticFlag = c.stat;
        run.disableFlag = c.disable;
        program->settings().WriteSettings();
        EXPECT_TRUE(readFile("sig.dat").contains(QByteArray("\r\n") + c.written + "\r\n")) << c.written;
    }
}

TEST_F(Settings, NumberFormHasASignPlaceAndATrailingSpace) {
    EXPECT_EQ(numberForm(1), " 1 ");
    EXPECT_EQ(numberForm(1234), " 1234 ");
    // A number that is not negative gets a space in the sign's place; every number is followed by
    // one space.
    EXPECT_EQ(numberForm(-3), "-3 ");
    // leadingNumber skips leading spaces and gives 0 for text that holds no number.
    EXPECT_EQ(leadingNumber(" 12 "), 12);
    EXPECT_EQ(leadingNumber("many"), 0);
}

// A change that cannot reach sig.dat is told once, not at every later change, and the next change after
// the file can be written again saves every value.
TEST_F(Settings, AChangeThatCannotBeSavedIsToldOnce) {
    startUp();
    ui.messages.clear();
    const QString file = path("sig.dat");
    // Owner read-only, so both menu changes try to write and fail, and only the first failure is
    // told.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    program->menuClicked("mnuDateTime");
    program->menuClicked("mnuNetwork");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(file)) << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains("read-only")) << ui.messages[0].text.toStdString();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With write access back, Random writes quietly and saves every value, including the two menu
    // changes made while the file was read-only.
    program->toolbarClicked("Random");
    EXPECT_EQ(ui.messages.size(), 1u);
    const QStringList lines = TextFile::read(file).lines;
    EXPECT_EQ(lines.mid(4, 4), QStringList({"Random Taglines", "True", "False", "True"}));
}

} // namespace
