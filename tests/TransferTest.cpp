/*
 * Tests the program's Export menu and its database compaction through a fake UI port, checking the
 * files written, the messages shown, the order windows open and close, and the store's rows
 * afterwards. Cases that change permissions, drop capabilities or cap file size run inside
 * `inChild`, so those changes stay out of the test process. The child reports which check failed
 * by its return code, and the parent then checks what is left on disk. The helpers read a store's
 * texts back, run SQLite's integrity check and build a store that edits have left with free pages.
 * `SteppingClock` advances by a fixed step at each reading, which makes the elapsed times that
 * compaction reports predictable.
 */
#include "Fixture.h"
#include "InChild.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Expected text of the information box after an export; the test appends two line breaks and the
// file's absolute path to it.
const QString Exported = QStringLiteral("All of your Taglines have been Exported into a text-based file called "
                                        "TAGLINES.TXT,  located in the same directory Quillory is located.");
// Expected confirmation text, compared verbatim, so its double spaces and the "\n     \n" gap must
// stay as they are.
const QString Ask = QStringLiteral(
    "Compacting the Tagline database reduces the size of the database and speeds up Tagline searches.  Size "
    "reductions of over 20% are not uncommon with frequently edited databases.  While Quillory is Compacting the "
    "database, it will require all of your computers resources, since it will be reading and writing to your hard  "
    "drive.\n     \nDo you wish to continue at this time?");

// Moves on by a fixed step at every reading, so that a compaction takes a known time.
class SteppingClock : public Clock {
public:
    // Begins at a fixed moment plus `start`, so a test can place the next reading just before a
    // second boundary (900 ms in).
    explicit SteppingClock(std::chrono::milliseconds step, std::chrono::milliseconds start = {})
        : m_step(step), m_time(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15)).addDuration(start)) {}
    // Returns the current reading and only then advances it. With a 3 s step, any two consecutive
    // readings are exactly 3 s apart.
    QDateTime now() const override {
        const QDateTime now = m_time;
        m_time = m_time.addDuration(m_step);
        return now;
    }

private:
    std::chrono::milliseconds m_step;
    // Mutable because `now()` is const but must advance the time.
    mutable QDateTime m_time;
};

// Root passes every permission check; without these capabilities it meets file modes like anyone.
void dropFileCapabilities() {
    // Version 3 of the capability header carries 64 bits in two data words; pid 0 means the
    // calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    syscall(SYS_capget, &header, data);
    // `cap / 32` picks the word and `cap % 32` picks the bit: CAP_DAC_OVERRIDE (1) clears bit 1 of
    // word 0. Only the effective set is cleared; the permitted set is left alone.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    syscall(SYS_capset, &header, data);
}

// A disk that is full beyond `bytes` for every file this process writes.
void limitFileSize(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead of
    // killing the process, so the program gets to report it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set to `bytes`.
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Reads the texts back through the program's own store class, in row order, so they can be
// compared with an expected list.
QStringList storeTexts(const QString& file) {
    auto store = SqliteTaglineStore::open(file);
    store->Refresh();
    QStringList texts;
    for (long long row = 0; row < store->RecordCount(); ++row)
        texts << store->textAt(row);
    return texts;
}

QString integrity(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* check = nullptr;
    QString result = QStringLiteral("cannot check");
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    sqlite3_close(db);
    return result;
}

// Adds a store with free pages, a program built over a chosen port and clock, settings written to
// sig.dat and a message filter to ProgramFixture.
class Transfer : public ProgramFixture {
protected:
    // A store that editing has left with free pages, so that compacting it really moves its rows.
    QStringList makeEditedStore() {
        // Stores 3000 texts, then deletes every row whose id is not a multiple of 3. Assuming ids
        // 1..3000 follow insertion order, 1000 rows remain; the first kept text is "Tagline number
        // 3 …", which is `all[2]`.
        QStringList all;
        for (int i = 1; i <= 3000; ++i)
            all << QStringLiteral("Tagline number %1 about the cat and the keyboard, with some length to it").arg(i);
        makeStore(all);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path("tags.mdb")).constData(), &db);
        // Deleting outside the program leaves free pages in the file, so a later compaction has
        // something to shrink.
        sqlite3_exec(db, "DELETE FROM Taglines WHERE id % 3 != 0", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QStringList kept;
        for (int i = 3; i <= 3000; i += 3)
            kept << all[i - 1];
        return kept;
    }

    // Wires `onCloseMain` so that closing the main window runs `MainWindowClosing`. The captured
    // raw pointer is only valid while the returned program lives.
    std::unique_ptr<Program> programWith(FakeUiPort& port, Clock& clock) {
        auto p = std::make_unique<Program>(
            Program::Dependencies{port, clock, random, dir.path(), SqliteTaglineStore::files()});
        port.onCloseMain = [raw = p.get()] { raw->MainWindowClosing(); };
        return p;
    }

    // Writes sig.dat as CRLF lines: the fifth is the mode, the seventh the minimize flag, and the
    // tenth (index 9) the stored elapsed time ":05".
    void writeSettings(const QString& mode, const char* minimize = "False") {
        writeFile("sig.dat", crlf({"Your Name", "Your E-mail Address", "SIGNATURE.SIG", " 1 ", mode, "False", minimize,
                                   "False", " 1 ", ":05"}));
    }

    // Keeps the matching messages in the order the port received them.
    static std::vector<FakeUiPort::Message> withStyle(const FakeUiPort& port, int style) {
        std::vector<FakeUiPort::Message> found;
        for (const auto& message : port.messages)
            if (message.style == style)
                found.push_back(message);
        return found;
    }

    // Three seconds per reading: a compaction whose start and end readings are consecutive reports
    // 00:00:03.
    SteppingClock threeSeconds{std::chrono::seconds(3)};
};

// ---- Export ----

TEST_F(Transfer, ExportWritesTheSetOnShowInOrderAndLeavesNoRecordCurrent) {
    struct Case {
        const char* name;
        QStringList store;
        QString search; // a search result on show, or the whole store
        QString addedAfterSearch;
        QStringList exported;
    };
    // In the second case, "*i*" matches "first" and "third". "zzz" is added after the search and
    // is exported even though it does not match, because the export writes the set on show.
    const Case cases[] = {
        {"whole store, texts exactly as stored",
         {"zebra first", "Ελλάδα café", "don't panic", "  spaced  ", "a"},
         {},
         {},
         {"zebra first", "Ελλάδα café", "don't panic", "  spaced  ", "a"}},
        {"search result, with a tagline stored since that does not match",
         {"first", "second", "third"},
         "*i*",
         "zzz",
         {"first", "third", "zzz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore(c.store);
        // An earlier export that must be replaced completely, with no copy of it left beside the
        // new one (checked by the last assertion).
        writeFile("Taglines.txt", "an earlier export\r\nwith two lines\r\n");
        FakeUiPort port;
        auto p = programWith(port, clock);
        p->StartUp();
        TaglineStore& store = *p->store();
        if (!c.search.isEmpty()) {
            // The record source is given as the raw query text, including its double space.
            store.setRecordSource("SELECT * FROM Query  WHERE Tagline Like '" + c.search + "'");
            store.Refresh();
            store.AddNew();
            store.setFieldText(c.addedAfterSearch);
            store.SaveRecord();
        }
        // Moves the working directory away from the program folder, so an export that relied on
        // the current directory would land in the wrong place.
        QDir::setCurrent(QDir::tempPath());
        p->menuClicked("mnuExport");

        EXPECT_EQ(readFile("Taglines.txt"), crlf(c.exported));
        ASSERT_EQ(port.messages.size(), 1u);
        // The test's folder is not the program's own, as with an installed copy: the message says where.
        EXPECT_EQ(port.messages[0].text, Exported + "\n\n" + QFileInfo(path("Taglines.txt")).absoluteFilePath());
        EXPECT_EQ(port.messages[0].style, MsgStyle::Information);
        EXPECT_EQ(port.messages[0].title, "Quillory Tagline Export");
        EXPECT_EQ(port.beeps, 1);
        // Position -1 means no record is current once the export is done.
        EXPECT_EQ(store.AbsolutePosition(), -1);
        EXPECT_EQ(p->session().currentTagline(), std::nullopt);
        // Filtering on "Taglines" would also catch any temporary or backup copy left beside the
        // file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("Taglines"), QStringList{"Taglines.txt"});
    }
}

TEST_F(Transfer, AnExportThatCannotBeWrittenSaysWhyAndKeepsTheEarlierFile) {
    // 1000 texts of about 60 bytes are far more than the 4096-byte limit used below.
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("A tagline long enough to fill the disk quickly, number %1").arg(i);
    struct Case {
        const char* name;
        std::function<void()> spoil; // in the child, after start-up
        const char* reason;
        // Defaults to the full 1000; the last case uses 100 to stay under the write buffer.
        qsizetype taglines = 1000;
    };
    const Case cases[] = {
        {"read-only file", [&] { QFile::setPermissions(path("Taglines.txt"), QFile::ReadOwner); }, "read-only"},
        {"a folder in its place",
         [&] {
             QFile::remove(path("Taglines.txt"));
             QDir(dir.path()).mkdir("Taglines.txt");
         },
         "not a file"},
        {"disk full", [] { limitFileSize(4096); }, "File too large"},
        // Smaller than the file's write buffer: the bytes fail only when the buffer is flushed.
        {"disk full, a small export", [] { limitFileSize(4096); }, "File too large", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore(many.mid(0, c.taglines));
        // Removes the folder left by the "a folder in its place" case of an earlier pass; when the
        // name is a file, `rmdir` fails and nothing changes.
        QDir(dir.path()).rmdir("Taglines.txt");
        writeFile("Taglines.txt", "an earlier export\r\n");
        // Each spoiler's change lives and dies with the child. Codes 1–3 say which check failed,
        // and the stderr line shows the message in the test log.
        const int code = inChild([&] {
            FakeUiPort port;
            auto p = programWith(port, clock);
            p->StartUp();
            c.spoil();
            p->menuClicked("mnuExport");
            const auto told = withStyle(port, MsgStyle::Exclamation);
            // The export must say exactly one thing, and that one thing must be the warning.
            if (told.size() != 1 || port.messages.size() != 1)
                return 1;
            std::fprintf(stderr, "told: %s\n", qPrintable(told[0].text));
            if (!told[0].text.contains(path("Taglines.txt")) || !told[0].text.contains(c.reason))
                return 2;
            return told[0].title == "Quillory Tagline Export" ? 0 : 3;
        });
        EXPECT_EQ(code, 0);
        // Restores write permission so the next pass can rewrite the file; this has no effect when
        // the name is now a folder.
        QFile::setPermissions(path("Taglines.txt"), QFile::ReadOwner | QFile::WriteOwner);
        // Skipped in the folder case, where there is no file to read.
        if (QFileInfo(path("Taglines.txt")).isFile()) {
            EXPECT_EQ(readFile("Taglines.txt"), "an earlier export\r\n");
        }
        // Catches names such as "Taglines.txt.<suffix>", including hidden ones, that a
        // half-finished write could leave.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("Taglines.txt.").size(), 0)
            << "no half-written copy is left behind";
    }
}

// These failures need no isolation, so they run in-process on the fixture's `program` and `ui`.
TEST_F(Transfer, AnExportThatCannotReadTheStoreSaysWhyAndKeepsTheEarlierFile) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"no store open", [&] { QFile::remove(path("tags.mdb")); }, "No tagline database is open"},
        {"an edit on show that another tagline already has",
         [&] {
             // This spoiler starts the program itself and types "second" over the tagline on show;
             // `StartUp` below is then skipped because the main window is already open.
             program->StartUp();
             program->taglineEdited("second");
         },
         "already in the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first", "second", "third"});
        writeFile("Taglines.txt", "an earlier export\r\n");
        program = newProgram(ui);
        ui.messages.clear();
        c.spoil();
        if (!ui.isWindowOpen(Window::Main))
            program->StartUp();
        // Clears anything start-up said, so only the export's messages are counted.
        ui.messages.clear();
        program->menuClicked("mnuExport");
        const auto told = withStyle(ui, MsgStyle::Exclamation);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].text.contains(c.reason)) << told[0].text.toStdString();
        EXPECT_EQ(readFile("Taglines.txt"), "an earlier export\r\n");
    }
}

// ---- Compaction ----

TEST_F(Transfer, CompactionKeepsEveryTaglineAndBringsTheMainWindowBack) {
    struct Case {
        const char* mode;
        const char* command; // toolbar key or menu item
        const char* minimize;
        const char* modeAfter;
    };
    // A Random mode comes back as Static after compaction, while Static and Disable keep their
    // modes.
    const Case cases[] = {
        {"Random Taglines", "Compact", "False", "Static Tagline"},
        {"Static Tagline", "mnuCompact", "True", "Static Tagline"},
        {"Disable Taglines", "Compact", "False", "Disable Taglines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const QStringList kept = makeEditedStore();
        writeSettings(c.mode, c.minimize);
        // A stray tagsnew.mdb must neither stop the compaction nor survive it.
        writeFile("tagsnew.mdb", "left over by an earlier version");
        FakeUiPort port;
        auto p = programWith(port, threeSeconds);
        p->StartUp();
        // Opens the About box so the test can check that it stays open while the main window is
        // away.
        p->menuClicked("mnuAbout");
        // Changed just before compacting, to show the settings are saved before the main window
        // closes: sig.dat's first line must carry it.
        p->state().panel(1) = "Name chosen just now";
        const qint64 before = QFileInfo(path("tags.mdb")).size();
        QByteArray settingsAtClose;
        int keptAtClose = 0;
        // Replaces the wiring from `programWith` to take a snapshot of sig.dat and of
        // `mainKeptForReload` at the moment the main window closes, then closes it as before.
        port.onCloseMain = [&] {
            settingsAtClose = readFile("sig.dat");
            keptAtClose = port.mainKeptForReload;
            p->MainWindowClosing();
        };
        auto run = [&] {
            if (QByteArray(c.command).startsWith("mnu"))
                p->menuClicked(c.command);
            else
                p->toolbarClicked(c.command);
        };
        // No answer is queued for the confirmation, and the checks below expect the compaction to
        // have run.
        run();

        ASSERT_EQ(port.messages.size(), 1u);
        EXPECT_EQ(port.messages[0].text, Ask);
        EXPECT_EQ(port.messages[0].style, MsgStyle::InformationOkCancel);
        EXPECT_EQ(port.messages[0].title, "Compacting the Tagline Database");
        EXPECT_TRUE(settingsAtClose.startsWith("Name chosen just now\r\n")) << "the settings are written first";
        EXPECT_EQ(port.shown,
                  (std::vector<Window>{Window::Splash, Window::Main, Window::About, Window::Compact, Window::Main}));
        EXPECT_EQ(port.closed, (std::vector<Window>{Window::Splash, Window::Main, Window::Compact}))
            << "the about box stays open while the main window is away";
        EXPECT_TRUE(port.isWindowOpen(Window::Main));
        EXPECT_EQ(keptAtClose, 1) << "the real window is kept for the reload, not deleted under its handler";

        const qint64 after = QFileInfo(path("tags.mdb")).size();
        // Smaller, because the free pages left by `makeEditedStore` are dropped.
        EXPECT_LT(after, before);
        const CompactWindowState& w = p->compaction().window();
        // Built from the ":05" stored in sig.dat's last line.
        EXPECT_EQ(w.lblElapsed, "Previous :05");
        EXPECT_EQ(w.lblOriginal, QStringLiteral("Original Tagline Database Size:   %1 Bytes").arg(before));
        EXPECT_EQ(w.lblNew, QStringLiteral("New Tagline Database Size:       %1 Bytes").arg(after));
        EXPECT_EQ(w.lblSavings, QStringLiteral("Savings from Compacting:           %1 Bytes").arg(before - after));
        EXPECT_EQ(w.lblTime, "Elapsed Time: 00:00:03");

        const MainState& s = p->state();
        EXPECT_EQ(s.window.lblElapsed, "Elapsed Time: 00:00:03");
        EXPECT_EQ(s.run.modeText, c.modeAfter);
        EXPECT_EQ(s.run.staticFlag, QString(c.modeAfter) == "Static Tagline");
        EXPECT_FALSE(s.run.randomFlag);
        EXPECT_EQ(s.window.minimized, QByteArray(c.minimize) == "True");
        EXPECT_EQ(s.panel(3), QStringLiteral("Total Taglines: %1 ").arg(kept.size()));
        EXPECT_EQ(p->store()->recordSource(), "Query");
        EXPECT_EQ(storeTexts(path("tags.mdb")), kept);
        EXPECT_EQ(integrity(path("tags.mdb")), "ok");
        EXPECT_FALSE(QFile::exists(path("tagsnew.mdb")));
        // On a case-sensitive file system, an upper-case copy of the store would be a separate,
        // stray file.
        EXPECT_FALSE(QFile::exists(path("TAGS.MDB")));

        // A second run shows the first run's time as the previous one.
        run();
        EXPECT_EQ(p->compaction().window().lblElapsed, "Previous Elapsed Time: 00:00:03");
        p->Exit();
        EXPECT_FALSE(port.isWindowOpen(Window::About)) << "closing for good closes it";
        // The tenth settings line, ":05" before, now holds the compaction's elapsed time.
        EXPECT_EQ(QString::fromUtf8(readFile("sig.dat")).split("\r\n").value(9), "Elapsed Time: 00:00:03");
        // Exactly two messages, one confirmation per run, and no warning.
        EXPECT_TRUE(port.messages.size() == 2u && withStyle(port, MsgStyle::Exclamation).empty());
    }
}

// Read as a wall clock shows the times: 09:30:15.9 to 09:30:16.1 took a second, not none.
TEST_F(Transfer, TheElapsedTimeCountsTheClocksWholeSeconds) {
    makeEditedStore();
    writeSettings("Static Tagline");
    FakeUiPort port;
    SteppingClock clock(std::chrono::seconds(1));
    auto p = programWith(port, clock);
    p->StartUp();
    port.onCloseMain = [&] {
        p->MainWindowClosing();
        // Reassigned inside the close handler, so start-up and closing read the one-second clock.
        // Only the compaction's own two readings, 200 ms apart, straddle a second boundary, yet
        // one second is expected.
        clock = SteppingClock(std::chrono::milliseconds(200),
                              std::chrono::milliseconds(900)); // the compaction's start comes next
    };
    p->toolbarClicked("Compact");
    EXPECT_EQ(p->compaction().window().lblTime, "Elapsed Time: 00:00:01");
}

TEST_F(Transfer, CancelAtTheConfirmationChangesNothing) {
    makeEditedStore();
    writeSettings("Random Taglines");
    startUp();
    const QByteArray settings = readFile("sig.dat");
    const QByteArray storeBytes = readFile("tags.mdb");
    const RunState run = program->state().run;
    // Queues Cancel as the answer to the confirmation box.
    ui.messageAnswers = {MsgStyle::AnswerCancel};
    program->toolbarClicked("Compact");
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(readFile("sig.dat"), settings);
    EXPECT_EQ(readFile("tags.mdb"), storeBytes);
    EXPECT_TRUE(program->state().run.randomFlag);
    EXPECT_FALSE(program->state().run.staticFlag);
    EXPECT_EQ(program->state().run.modeText, run.modeText);
    EXPECT_EQ(ui.shown.back(), Window::Main);
    // Only the splash ever closed: the main window was never taken down.
    EXPECT_EQ(ui.closed, std::vector<Window>{Window::Splash});
}

TEST_F(Transfer, AFailedCompactionIsToldAndLeavesTheStoreWholeWithTheMainWindowBack) {
    struct Case {
        const char* name;
        std::function<void(FakeUiPort&, Program&)> spoil; // in the child, after start-up
        const char* reason;
    };
    const Case cases[] = {
        {"settings cannot be saved",
         [&](FakeUiPort&, Program&) { QFile::setPermissions(path("sig.dat"), QFile::ReadOwner); }, "sig.dat"},
        {"store busy",
         [&](FakeUiPort&, Program&) {
             // A smaller lock wait lets the child give up quickly. The other connection is never
             // closed, so its write lock lasts until the child ends.
             SqliteTaglineStore::setLockWait(200); // the child's compaction gives up soon
             sqlite3* other = nullptr;             // another program in the middle of a write; it stays so
             sqlite3_open(QFile::encodeName(path("tags.mdb")).constData(), &other);
             sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         },
         "locked"},
        {"store missing",
         [&](FakeUiPort& port, Program& p) {
             // Start-up has already opened the store, so the store goes missing only after the
             // main window closes, at the point where compaction begins.
             port.onCloseMain = [&] {
                 p.MainWindowClosing();
                 QFile::rename(path("tags.mdb"), path("elsewhere"));
             };
         },
         "File not found"},
        {"store read-only",
         [&](FakeUiPort&, Program&) {
             QFile::setPermissions(path("tags.mdb"), QFile::ReadOwner | QFile::ReadGroup);
             // The test may run as root, and without this the read-only mode would be ignored.
             dropFileCapabilities();
         },
         "read-only"},
        {"folder read-only once the main window has closed",
         [&](FakeUiPort& port, Program& p) {
             port.onCloseMain = [&] {
                 p.MainWindowClosing();
                 // A read-only folder lets existing files be read and written but stops new files,
                 // such as a compacted copy, from being created in it.
                 QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
                 dropFileCapabilities();
             };
         },
         ""},
        // Far less room than the compacted rows need on their way through the journal.
        {"disk full", [&](FakeUiPort&, Program&) { limitFileSize(QFileInfo(path("tags.mdb")).size() / 10); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList kept = makeEditedStore();
        // Each pass starts without sig.dat and without a store renamed away by an earlier pass.
        QFile::remove(path("sig.dat"));
        QFile::remove(path("elsewhere"));
        const QByteArray storeBytes = readFile("tags.mdb");
        const bool missing = QByteArray(c.name) == "store missing";
        const int code = inChild([&] {
            FakeUiPort port;
            auto p = programWith(port, clock);
            p->StartUp();
            c.spoil(port, *p);
            p->toolbarClicked("Compact");
            // A store that can only be read is also told once whenever it is opened; that is not the compaction's.
            auto told = withStyle(port, MsgStyle::Exclamation);
            // Drops the warning a read-only store gives whenever it is opened, which is not the
            // compaction's.
            std::erase_if(told, [](const FakeUiPort::Message& m) { return m.text.contains("can only be read"); });
            if (told.size() != 1)
                return 1;
            std::fprintf(stderr, "told: %s\n", qPrintable(told[0].text));
            if (!told[0].text.contains(c.reason) || !told[0].text.contains(dir.path()))
                return 2;
            if (!port.isWindowOpen(Window::Main) || port.isWindowOpen(Window::Compact))
                return 3;
            // With the store renamed away there may be no store to count, so the count is only
            // checked when it is present.
            if (!missing && (!p->store() || p->store()->RecordCount() != kept.size()))
                return 4;
            // The stored elapsed time is untouched because no compaction finished.
            return p->state().window.lblElapsed == ":05" ? 0 : 5;
        });
        EXPECT_EQ(code, 0);
        // Done in the parent because the child's changes to the folder and store modes persist on
        // disk. Restoring them lets the next pass and the cleanup of the temporary folder proceed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path("tags.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        if (missing) {
            EXPECT_FALSE(QFile::exists(path("tags.mdb"))) << "no store is made in place of a missing one";
            EXPECT_FALSE(QFile::exists(path("TAGS.MDB")));
            // Puts the store back so the row and integrity checks below apply to it.
            QFile::rename(path("elsewhere"), path("tags.mdb"));
        }
        EXPECT_EQ(storeTexts(path("tags.mdb")), kept);
        EXPECT_EQ(integrity(path("tags.mdb")), "ok");
        if (!missing) {
            // Compared byte for byte, not just row by row.
            EXPECT_TRUE(readFile("tags.mdb") == storeBytes) << "not one byte of the store changed";
        }
    }
}

TEST_F(Transfer, AnotherProgramWritingBeforeAndAfterTheCompactionLosesNothing) {
    QStringList expected = makeEditedStore();
    startUp();
    // A second, independent store on the same file plays the other program.
    auto other = SqliteTaglineStore::open(path("tags.mdb"));
    other->Refresh();
    auto add = [&](const QString& text) {
        other->AddNew();
        other->setFieldText(text);
        other->SaveRecord();
        expected << text;
    };
    add("Written by another program before the compaction");
    program->toolbarClicked("Compact");
    ASSERT_TRUE(withStyle(ui, MsgStyle::Exclamation).empty());
    add("Written by another program after the compaction");
    // Refreshed so the other store counts both rows it added around the compaction.
    other->Refresh();
    EXPECT_EQ(other->RecordCount(), expected.size());
    other.reset();
    EXPECT_EQ(storeTexts(path("tags.mdb")), expected);
    // After the session recounts, the program's own store must also see both outside additions.
    program->session().TotalRecords();
    EXPECT_EQ(program->store()->RecordCount(), expected.size());
}

} // namespace
