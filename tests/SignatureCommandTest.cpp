#include "cli/SignatureCommand.h"
#include "Fixture.h"
#include "InChild.h"
#include "base/StoreError.h"
#include "sqlite/SqliteTaglineStore.h"
#include "sqlite/TaglinePick.h"

#include <QDir>
#include <QFile>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Action = SignatureCommand::Action;

class SignatureCommandTest : public ProgramFixture {
protected:
    void settings(const QString& name, const QString& mode, bool dateOn) {
        writeFile("sig.dat", crlf({name, "ann@example.org", "SIGNATURE.SIG", " 3 ", mode, "False", "False",
                                   dateOn ? "True" : "False", " 1 ", ":05"}));
    }
    SignatureCommand::Result run(Action action, SignatureCommand::Store store,
                                 SignatureCommand::Folder kind = SignatureCommand::Folder::Given) {
        return SignatureCommand(dir.path(), clock, std::move(store), kind).run(action);
    }
    SignatureCommand::Result run(Action action) {
        const QString file = path("tags.mdb");
        return run(action, {[file] { return TaglinePick::random(file, uniform, 50); },
                            [file] { return TaglinePick::first(file, 50); }});
    }
    static std::uint64_t uniform(std::uint64_t bound) { return static_cast<std::uint64_t>(std::rand()) % bound; }
    static SignatureCommand::Store fixed(const QString& text) {
        return {[text] { return std::optional(text); }, [] { return std::optional<QString>("first"); }};
    }
    static SignatureCommand::Store failing() {
        const auto locked = []() -> std::optional<QString> {
            throw StoreError(ErrorNo::Locked, "tags.mdb: another program is using it");
        };
        return {locked, locked};
    }
};

// The window's writer and the command share the block: whatever the window wrote for some settings,
// the command prints byte for byte.
TEST_F(SignatureCommandTest, PrintsWhatTheWindowWritesForTheSameSettings) {
    for (const QString& name : {QString("Ann"), QString()})
        for (const bool dateOn : {false, true})
            for (const QString& mode : {Text::RandomMode, Text::StaticMode, Text::DisableMode}) {
                SCOPED_TRACE((name + " " + mode + (dateOn ? " with date" : "")).toStdString());
                QFile::remove(path("SIGNATURE.SIG"));
                settings(name, mode, dateOn);
                FakeUiPort port;
                auto window = newProgram(port);
                port.onCloseMain = [&window] { window->MainWindowClosing(); };
                window->StartUp();
                window->writer().GenerateTagline();
                const QByteArray written = readFile("SIGNATURE.SIG");
                const QStringList lines = QString::fromUtf8(written).split('\n');
                const QString tagline = lines.size() > 4 ? lines[3] : QString("unused");
                window.reset();

                // In Static and Disable modes the command composes the block only where the window wrote none.
                QFile::remove(path("SIGNATURE.SIG"));
                const SignatureCommand::Result result = run(Action::Print, fixed(tagline));
                EXPECT_EQ(result.out, written);
                EXPECT_EQ(result.status, 0);
                EXPECT_FALSE(QFile::exists(path("SIGNATURE.SIG"))) << "printing writes nothing";
            }
}

TEST_F(SignatureCommandTest, StaticAndDisableGiveTheFileAsTheWindowLastWroteIt) {
    for (const QString& mode : {Text::StaticMode, Text::DisableMode}) {
        settings("Ann", mode, false);
        writeFile("SIGNATURE.SIG", "as the window left it\n");
        EXPECT_EQ(run(Action::Print, fixed("fresh")).out, "as the window left it\n");
        EXPECT_EQ(run(Action::Write, fixed("fresh")).status, 0);
        EXPECT_EQ(readFile("SIGNATURE.SIG"), "as the window left it\n");
    }
}

TEST_F(SignatureCommandTest, RandomWritesAndTaglineAloneAndNeverTouchesTheWindowsFiles) {
    settings("Ann", Text::RandomMode, false);
    const QByteArray settingsBefore = readFile("sig.dat");
    EXPECT_EQ(run(Action::Write, fixed("fresh")).status, 0);
    EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Ann     ", "ann@example.org", "fresh"}));
    EXPECT_EQ(run(Action::Tagline, fixed("fresh")).out, "fresh\n");
    EXPECT_EQ(readFile("sig.dat"), settingsBefore);
}

TEST_F(SignatureCommandTest, AStoreThatCannotBeReadFallsBackOnTheLastSignature) {
    const struct {
        const char* what;
        bool settingsThere;
        bool signatureThere;
        int status;
        QByteArray out;
    } cases[] = {
        {"store locked, last signature there", true, true, 0, "last\n"},
        {"store locked, no signature yet", true, false, 0, lf({"", "Ann     ", "ann@example.org"})},
        {"no sig.dat, last signature there", false, true, 0, "last\n"},
        {"no sig.dat and no signature: nothing to print", false, false, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("sig.dat"));
        QFile::remove(path("SIGNATURE.SIG"));
        if (c.settingsThere)
            settings("Ann", Text::RandomMode, false);
        if (c.signatureThere)
            writeFile("SIGNATURE.SIG", "last\n");
        const SignatureCommand::Result result = run(Action::Print, failing());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_FALSE(result.messages.isEmpty()) << "standard error says why";
        EXPECT_EQ(QFile::exists(path("sig.dat")), c.settingsThere) << "sig.dat is never made";
    }
    EXPECT_EQ(run(Action::Tagline, failing()).status, 1);
}

TEST_F(SignatureCommandTest, RandomPicksSpreadOverTheStoreAndHolesAndWaitForLocks) {
    makeStore({});
    {
        auto store = SqliteTaglineStore::open(path("tags.mdb"));
        for (int i = 0; i < 40; ++i) {
            store->AddNew();
            store->setFieldText(QStringLiteral("tagline %1").arg(i));
            store->SaveRecord();
        }
        // Holes in the ids, as deletions leave them.
        store->Refresh();
        for (int i = 0; i < 30; ++i) {
            store->setAbsolutePosition(i % 2 ? 5 : 0);
            store->Delete();
        }
    }
    settings("Ann", Text::RandomMode, false);
    std::set<QByteArray> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(run(Action::Tagline).out);
    EXPECT_EQ(seen.size(), 10u) << "every tagline of a small store appears";
    EXPECT_FALSE(seen.contains(QByteArray())) << "no pick lands in a hole";

    // Ids that another program put at both ends of the range: all holes between them.
    QFile::remove(path("tags.mdb"));
    makeStore({});
    sqlite3* edges = nullptr;
    ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &edges), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(edges,
                           "INSERT INTO Taglines(id, Tagline, Key) VALUES(-9223372036854775808, 'lowest', 1),"
                           "(5, 'middle', 2), (9223372036854775807, 'highest', 3)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(edges);
    seen.clear();
    const QString file = path("tags.mdb");
    for (int i = 0; i < 60; ++i)
        seen.insert(run(Action::Tagline, {[file] { return TaglinePick::random(file, TaglinePick::systemUniform, 50); },
                                          [file] { return TaglinePick::first(file, 50); }})
                        .out);
    EXPECT_EQ(seen, std::set<QByteArray>({"lowest\n", "middle\n", "highest\n"}));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    writeFile("SIGNATURE.SIG", "last\n");
    const SignatureCommand::Result locked = run(Action::Print);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(locked.out, "last\n");
    EXPECT_TRUE(locked.messages.contains("another program")) << locked.messages.toStdString();
}

// A program killed in the middle of a write group leaves its journal behind, and the store as it was
// must be put back before anyone reads. The pick does that, as the window's opening would, instead
// of failing every time until the window is started again.
TEST_F(SignatureCommandTest, AWriteLeftHalfDoneByAKilledProgramIsUndoneBeforeThePick) {
    QStringList taglines;
    for (int i = 0; i < 400; ++i)
        taglines << QStringLiteral("tagline number %1 as it was written").arg(i);
    makeStore(taglines);
    const QByteArray file = path("tags.mdb").toUtf8();
    const int killed = inChild([&] {
        sqlite3* writer = nullptr;
        sqlite3_open(file.constData(), &writer);
        // A cache of two pages spills the changes into the file itself before any commit.
        sqlite3_exec(writer, "PRAGMA cache_size = 2; BEGIN; UPDATE Taglines SET Tagline = 'half done'", nullptr,
                     nullptr, nullptr);
        return 0; // gone without a COMMIT or a close, as if killed
    });
    ASSERT_EQ(killed, 0);
    ASSERT_GT(QFile(path("tags.mdb-journal")).size(), 0) << "a journal left behind";

    settings("Ann", Text::RandomMode, false);
    const SignatureCommand::Result result = run(Action::Tagline);
    EXPECT_EQ(result.status, 0) << result.messages.toStdString();
    EXPECT_TRUE(result.out.startsWith("tagline number ")) << result.out.toStdString();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &reader), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(reader, "SELECT count(*), sum(Tagline = 'half done') FROM Taglines", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 400);
    EXPECT_EQ(sqlite3_column_int(count, 1), 0);
    sqlite3_finalize(count);
    sqlite3_close(reader);
}

// A signature path that names a pipe would wait for a writer for ever, a device never end: the last
// signature is read only when it is needed, and only from a regular file.
TEST_F(SignatureCommandTest, APipeOrADeviceAsTheSignatureFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
    const QByteArray block = lf({"", "Ann     ", "ann@example.org", "fresh"});
    const struct {
        const char* what;
        QString mode;
        Action action;
        bool storeFails;
        int status;
        QByteArray out;
        bool toldSo;
    } cases[] = {
        {"Random: the file is not needed", Text::RandomMode, Action::Print, false, 0, block, false},
        {"Random, store locked: no last signature", Text::RandomMode, Action::Print, true, 0,
         lf({"", "Ann     ", "ann@example.org"}), true},
        {"Static: composed instead", Text::StaticMode, Action::Print, false, 0,
         lf({"", "Ann     ", "ann@example.org", "first"}), true},
        {"Disable: composed instead", Text::DisableMode, Action::Print, false, 0,
         lf({"", "Ann     ", "ann@example.org"}), true},
        {"Random, written: refused", Text::RandomMode, Action::Write, false, 1, "", true},
        {"Static, written: refused", Text::StaticMode, Action::Write, false, 1, "", true},
    };
    for (const QString& file : {path("pipe"), QString("/dev/zero")})
        for (const auto& c : cases) {
            SCOPED_TRACE((file + ": " + c.what).toStdString());
            writeFile("sig.dat",
                      crlf({"Ann", "ann@example.org", file, " 3 ", c.mode, "False", "False", "False", " 1 ", ":05"}));
            const auto store = c.storeFails ? failing() : fixed("fresh");
            SignatureCommand::Result result;
            // In a child, so that a wait for ever ends in a failure here.
            const int code = inChild([&] {
                result = run(c.action, store);
                std::fprintf(stderr, "%s", qPrintable(result.messages));
                return (result.status == c.status ? 0 : 1) | (result.out == c.out ? 0 : 2) |
                       (result.messages.contains("not a regular file") == c.toldSo ? 0 : 4);
            });
            EXPECT_EQ(code, 0) << "1: status, 2: output, 4: message; above 64: it hung or crashed";
        }
    EXPECT_FALSE(QFileInfo(path("pipe")).isFile()) << "the pipe stays a pipe";
}

// sig.dat read only in part says nothing sure of what follows: a line break pasted into the name
// moves the address to the signature path's line. Nothing is written then, and nothing printed.
TEST_F(SignatureCommandTest, SettingsReadOnlyInPartOrWithNoUsablePathWriteNothing) {
    const QStringList whole{"Ann",   "ann@example.org", "SIGNATURE.SIG", " 3 ", Text::RandomMode,
                            "False", "False",           "False",         " 1 ", ":05"};
    QStringList brokenName = whole;
    brokenName.insert(1, "Smith");
    QStringList noPath = whole;
    noPath.replace(2, "");
    QStringList controlInPath = whole;
    // C0 controls are gone by the time a line is read (a tab is a space); C1 controls are not.
    controlInPath.replace(2, QStringLiteral("SIG\u0090NATURE.SIG"));
    const struct {
        const char* what;
        QByteArray settings;
    } cases[] = {
        {"empty", ""},
        {"cut after the path", crlf(whole.mid(0, 4))},
        {"cut before Date and Time", crlf(whole.mid(0, 7))},
        {"a line break in the name", crlf(brokenName)},
        {"an empty path", crlf(noPath)},
        {"a control character in the path", crlf(controlInPath)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("sig.dat", c.settings);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const SignatureCommand::Result written = run(Action::Write, fixed("fresh"));
        EXPECT_EQ(written.status, 1);
        EXPECT_TRUE(written.messages.contains(path("sig.dat"))) << written.messages.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << "no file is made";
        if (QByteArray(c.what).contains("path"))
            continue; // printing in Random mode needs no path
        const SignatureCommand::Result printed = run(Action::Print, fixed("fresh"));
        EXPECT_EQ(printed.status, 1);
        EXPECT_EQ(printed.out, "");
    }

    // Every path the window writes stays one: its defaults, and whatever the save dialog gave.
    QDir().mkpath(path("sub"));
    for (const QString& named :
         {QString("Signature.SIG"), QString("my sig \u00e9t\u00e9.txt"), path("sub/.signature")}) {
        SCOPED_TRACE(named.toStdString());
        QStringList lines = whole;
        lines.replace(2, named);
        writeFile("sig.dat", crlf(lines));
        EXPECT_EQ(run(Action::Write, fixed("fresh")).status, 0);
        EXPECT_EQ(readFile(QDir(dir.path()).relativeFilePath(named)), lf({"", "Ann     ", "ann@example.org", "fresh"}));
    }
}

// Before the window's first start there is no data folder: the default settings and the installed
// store give a signature, and nothing of the window's is made.
TEST_F(SignatureCommandTest, BeforeTheFirstStartTheDefaultsGiveASignatureAndNothingIsMade) {
    const QString folder = path("not yet");
    const auto runIn = [&](Action action, SignatureCommand::Folder kind) {
        return SignatureCommand(folder, clock, fixed("fresh"), kind).run(action);
    };
    const SignatureCommand::Result printed = runIn(Action::Print, SignatureCommand::Folder::DataFolder);
    EXPECT_EQ(printed.status, 0) << printed.messages.toStdString();
    EXPECT_EQ(printed.out, lf({"", "Your Name     ", "Your E-mail Address", "first"}));
    const SignatureCommand::Result tagline = runIn(Action::Tagline, SignatureCommand::Folder::DataFolder);
    EXPECT_EQ(tagline.out, "fresh\n");
    EXPECT_EQ(runIn(Action::Write, SignatureCommand::Folder::DataFolder).status, 1);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the window makes its folder";
    // A folder the user named must be there.
    EXPECT_EQ(runIn(Action::Print, SignatureCommand::Folder::Given).status, 1);
}

// A write left half done in a folder the user may not write cannot be undone: that is told, not a
// damaged store, by quillory-sig and by the window's opening. Root writes every folder, so the
// reading runs as nobody.
TEST_F(SignatureCommandTest, AWriteLeftHalfDoneInAFolderThatCannotBeWrittenIsToldSo) {
    QStringList taglines;
    for (int i = 0; i < 400; ++i)
        taglines << QStringLiteral("tagline number %1 as it was written").arg(i);
    makeStore(taglines);
    const QByteArray file = path("tags.mdb").toUtf8();
    ASSERT_EQ(inChild([&] {
                  sqlite3* writer = nullptr;
                  sqlite3_open(file.constData(), &writer);
                  sqlite3_exec(writer, "PRAGMA cache_size = 2; BEGIN; UPDATE Taglines SET Tagline = 'half done'",
                               nullptr, nullptr, nullptr);
                  return 0; // gone without a COMMIT
              }),
              0);
    ASSERT_GT(QFile(path("tags.mdb-journal")).size(), 0) << "a journal left behind";
    for (const bool journalWritable : {true, false}) {
        SCOPED_TRACE(journalWritable ? "journal writable" : "journal read-only");
        chmod(file.constData(), 0666);
        chmod((file + "-journal").constData(), journalWritable ? 0666 : 0644);
        chmod(QFile::encodeName(dir.path()).constData(), 0555);
        const int code = inChild([&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return 90;
            const QString told = "a write left half done by a program that stopped must be undone";
            const SignatureCommand::Result result = run(Action::Tagline);
            std::fprintf(stderr, "%s", qPrintable(result.messages));
            QString windowTold;
            try {
                SqliteTaglineStore::open(path("tags.mdb"));
            } catch (const StoreError& error) {
                windowTold = error.text();
            }
            std::fprintf(stderr, "%s\n", qPrintable(windowTold));
            return (result.status == 1 ? 0 : 1) | (result.messages.contains(told) ? 0 : 2) |
                   (windowTold.contains(told) ? 0 : 4);
        });
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        EXPECT_EQ(code, 0) << "1: status, 2: message, 4: the window's message";
    }
}

} // namespace
