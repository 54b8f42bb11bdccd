#include "base/TextFile.h"
#include "InChild.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/Pattern.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray get(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

TEST_F(TextFileTest, EndsLinesAtCrLfCrAndLoneLf) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},     {"a\rb", {"a", "b"}}, {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"\r\n", {""}},       {"", {}},
    };
    for (const auto& c : cases) {
        put("f.txt", c.bytes);
        const auto result = TextFile::read(path("f.txt"));
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.lines, c.lines) << c.bytes.toStdString();
    }
}

TEST_F(TextFileTest, DropsAByteOrderMarkOnlyAtTheStart) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\x93q\x94\r\n", {u"\u201Cq\u201D"_qs}}, // the first line's own bytes decide its encoding
        {"a\xEF\xBB\xBF\r\n", {u"a\uFEFF"_qs}},
    };
    for (const auto& c : cases) {
        put("f.txt", c.bytes);
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, c.lines) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFileTest, ReadsALineThatIsNotUtf8AsWindows1252) {
    put("f.txt", "caf\xc3\xa9\r\n\x93quoted\x94 caf\xe9\r\n");
    const auto result = TextFile::read(path("f.txt"));
    EXPECT_EQ(result.lines, QStringList({u"café"_qs, u"\u201Cquoted\u201D café"_qs}));
}

TEST_F(TextFileTest, OnlyTheByteOrderMarkThatStartsTheFileIsDropped) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\r\nb\r\n",
         {"a", "b"}},
        {"a\r\n\xEF\xBB\xBF"
         "b\r\n",
         {"a", u"\uFEFFb"_qs}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\r\n",
         {u"\uFEFFa"_qs}},
        {"\xEF\xBB\xBF"
         "caf\xe9\r\n\xEF\xBB\xBF"
         "b",
         {u"café"_qs, u"\uFEFFb"_qs}},
    };
    for (const auto& c : cases) {
        put("f.txt", c.bytes);
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, c.lines) << c.bytes.toStdString();
    }
    const QStringList marked = {u"\uFEFFfirst"_qs, u"\uFEFFsecond"_qs};
    ASSERT_TRUE(TextFile::write(path("f.txt"), marked));
    EXPECT_EQ(TextFile::read(path("f.txt")).lines, marked) << "a written file reads back whole";
}

// What Windows editors save as "Unicode": each character in two bytes (or four), after a byte-order mark.
TEST_F(TextFileTest, AFileWithAWideByteOrderMarkIsReadInItsEncoding) {
    const QString text = u"caf\u00E9 \U0001F600\r\nsecond\rthird\n\r\n\uFEFFlast"_qs;
    const QStringList lines = {u"caf\u00E9 \U0001F600"_qs, "second", "third", "", u"\uFEFFlast"_qs};
    for (const auto encoding :
         {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = encoder(text);
        SCOPED_TRACE(bytes.first(8).toHex().toStdString());
        put("f.txt", bytes);
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, lines);
    }
    const struct {
        QByteArray bytes;
        QStringList lines;
    } odd[] = {
        {"\xFF\xFE", {}},
        {QByteArray("\xFF\xFEx\x00\x00\xD8y\x00", 8), {u"x\uFFFDy"_qs}}, // a lone surrogate
        {QByteArray("\xFF\xFEx\x00y", 5), {u"x\uFFFD"_qs}},              // an odd byte at the end
    };
    for (const auto& c : odd) {
        put("f.txt", c.bytes);
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, c.lines) << c.bytes.toHex().toStdString();
    }
}

// No control character but the line breaks and tabs, which become spaces, reaches a value from a
// file or from the desktop, nor a file written.
TEST_F(TextFileTest, ControlCharactersAreDroppedAndTabsBecomeSpaces) {
    const struct {
        QString given, kept;
    } cases[] = {
        {QString(QChar(0)), ""},
        {QStringLiteral("a") + QChar(0) + "b" + QChar(0), "ab"},
        {"a\tb\vc\fd", "a b c d"},
        {"bell\a escape\x1B[31m unit\x1F", "bell escape[31m unit"},
        {"two\r\nlines\r\n", "two lines "},
        {"del\x7F and \u0085 stay", "del\x7F and \u0085 stay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(TextFile::oneLine(c.given), c.kept);
        EXPECT_EQ(TextFile::storable(c.given), c.kept);
        ASSERT_TRUE(TextFile::write(path("f.txt"), {c.given}, nullptr, TextFile::LineEnd::Lf));
        EXPECT_EQ(get("f.txt"), TextFile::toUtf8(c.kept) + "\n");
        if (c.given.contains(u'\n'))
            continue;
        put("f.txt", TextFile::toUtf8(c.given));
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, QStringList{c.kept});
    }
}

TEST_F(TextFileTest, MissingFileIsReportedAsMissing) {
    const auto result = TextFile::read(path("none.txt"));
    EXPECT_FALSE(result.exists);
    EXPECT_FALSE(result.ok);
}

TEST_F(TextFileTest, WritesCrLfUtf8AndReplacesWhole) {
    put("f.txt", "old content that is longer\r\n");
    ASSERT_TRUE(TextFile::write(path("f.txt"), {"é", "", "x"}));
    EXPECT_EQ(get("f.txt"), QByteArray("\xc3\xa9\r\n\r\nx\r\n"));
}

// Whatever a value holds, each written line reads back as one line, and no file is written that its
// reader would refuse.
TEST_F(TextFileTest, EveryWrittenLineReadsBackAsOneAndNothingTooLargeIsWritten) {
    ASSERT_TRUE(TextFile::write(path("f.txt"), {"two\nlines", "cr\r\nlf", "x\ry", "end"}));
    EXPECT_EQ(TextFile::read(path("f.txt")).lines, QStringList({"two lines", "cr lf", "x y", "end"}));

    // With a limit of 100 bytes: lines of 48 characters and their CR LF.
    const auto end = TextFile::LineEnd::CrLf;
    const QString line(48, QLatin1Char('n'));
    QString why;
    EXPECT_FALSE(TextFile::write(path("f.txt"), {line, line, "n"}, &why, end, 100));
    EXPECT_TRUE(why.contains("more than the 100 bytes")) << why.toStdString();
    EXPECT_EQ(TextFile::read(path("f.txt")).lines.size(), 4) << "the old file is kept";
    ASSERT_TRUE(TextFile::write(path("f.txt"), {line, line}, nullptr, end, 100));
    EXPECT_TRUE(TextFile::read(path("f.txt"), 100).ok);
}

// A value as the store and the files keep it reads back as it was kept.
TEST_F(TextFileTest, AStorableValueReadsBackAsItIs) {
    const struct {
        QString given, kept;
    } cases[] = {
        {"two\r\nlines", "two lines"},
        {QString(QChar(0xFEFF)) + QChar(0xFEFF) + "x", "x"},
        {QString(QChar(0xFEFF)), ""},
        {QStringLiteral("x") + QChar(0xD800), QStringLiteral("x") + QChar(0xFFFD)},
        {QStringLiteral("in") + QChar(0xFEFF) + "side", QStringLiteral("in") + QChar(0xFEFF) + "side"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFile::storable(c.given), c.kept);
        EXPECT_EQ(QString::fromUtf8(TextFile::toUtf8(c.kept)), c.kept);
    }
}

TEST_F(TextFileTest, WritingThroughALinkKeepsTheLink) {
    put("target.txt", "old\r\n");
    ASSERT_TRUE(QFile::link(path("target.txt"), path("link.txt")));
    ASSERT_TRUE(TextFile::write(path("link.txt"), {"new"}));
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(get("target.txt"), QByteArray("new\r\n"));
}

TEST_F(TextFileTest, ReadOnlyFileAndMissingFolderAreNotWritten) {
    put("ro.txt", "keep\r\n");
    QFile::setPermissions(path("ro.txt"), QFile::ReadOwner);
    QString why;
    EXPECT_FALSE(TextFile::write(path("ro.txt"), {"new"}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(get("ro.txt"), QByteArray("keep\r\n"));
    EXPECT_FALSE(TextFile::write(path("no/such/folder.txt"), {"x"}));
    EXPECT_FALSE(TextFile::write(QString(), {"x"}));
}

// Text from the desktop can hold UTF-16 surrogates without their other half. Every way out of the
// program (files, the store, search patterns) must carry them as U+FFFD: Qt's encoder writes "?",
// which the store keeps for good and a pattern reads as "any character".
TEST_F(TextFileTest, LoneSurrogatesBecomeReplacementCharactersNeverQuestionMarks) {
    const QChar high(0xD800), low(0xDC00);
    const struct {
        const char* why;
        QString text;
        QString kept;
    } cases[] = {
        {"a high half alone", QString("a") + high + "b", u"a\uFFFDb"_qs},
        {"a low half alone", QString(low), u"\uFFFD"_qs},
        {"halves in the wrong order", QString("x") + low + high, u"x\uFFFD\uFFFD"_qs},
        {"a high half at the end", QString("end") + high, u"end\uFFFD"_qs},
        {"a proper pair stays", u"ok \U0001F600"_qs, u"ok \U0001F600"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(TextFile::toUtf8(c.text).contains('?'));

        ASSERT_TRUE(TextFile::write(path("f.txt"), {c.text}));
        EXPECT_EQ(TextFile::read(path("f.txt")).lines, QStringList{c.kept});

        QFile::remove(path("tags.mdb"));
        SqliteTaglineStore::create(path("tags.mdb"), {c.text});
        auto store = SqliteTaglineStore::open(path("tags.mdb"));
        store->Refresh();
        store->AddNew();
        store->setFieldText(QStringLiteral("added ") + c.text);
        store->SaveRecord();
        EXPECT_EQ(store->textAt(0), c.kept);
        EXPECT_EQ(store->textAt(1), QStringLiteral("added ") + c.kept);

        // A lone half in a pattern stands for itself, not for any character.
        const Pattern pattern(c.text);
        EXPECT_TRUE(pattern.matches(foldText(c.kept)));
        QString other = c.kept;
        other.replace(QChar::ReplacementCharacter, QLatin1Char('z'));
        EXPECT_EQ(pattern.matches(foldText(other)), other == c.kept);
    }
}

// A full disk, as a file size limit that only the forked child has: every write must report the
// failure and leave the old file whole, whether the bytes fail in the first write or in a flush.
TEST_F(TextFileTest, AWriteThatRunsOutOfRoomFailsAndKeepsTheOldFile) {
    const struct {
        const char* why;
        qsizetype lineLength;
        int lines;
    } cases[] = {
        {"a small file that fits in the write buffer", 100, 40},
        {"a file larger than the write buffer", 1000, 200},
        {"one line larger than the limit", 9000, 1},
    };
    constexpr rlim_t Limit = 2048;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray old = "old line\r\n";
        put("f.txt", old);
        const QStringList lines(c.lines, QString(c.lineLength, QLatin1Char('x')));
        const int status = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{Limit, Limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString why;
            const bool written = TextFile::write(path("f.txt"), lines, &why);
            return written ? 1 : why.isEmpty() ? 2 : 0;
        });
        EXPECT_EQ(status, 0) << "1: reported success, 2: no reason given";
        EXPECT_TRUE(get("f.txt") == old) << "the file now holds " << get("f.txt").size() << " bytes";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"}) << "no temporary file is left";
    }
}

// A file that is not one of ours must never stall the start: pipes, devices and huge files are
// refused with a reason, and a file at the size limit is still read.
TEST_F(TextFileTest, ReadsOnlyRegularFilesOfAFittingSize) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // Sparse files: the sizes cost no disk.
    auto sized = [&](const char* name, qint64 size, const QByteArray& tail) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size - tail.size()));
        ASSERT_TRUE(file.seek(size - tail.size()));
        file.write(tail);
    };
    sized("long line", 2 * TextFile::LargestDataFile, "x");
    sized("one over", TextFile::LargestDataFile + 1, "\n");
    sized("at a limit", 4096, "\r\n");
    const struct {
        const char* name;
        bool ok;
        const char* reason;
    } cases[] = {
        {"fifo", false, "not a regular file"},
        {"zero", false, "not a regular file"},
        {"folder", false, "not a regular file"},
        {"long line", false, "larger than"},
        {"one over", false, "larger than"},
        {"at a limit", true, ""},
        {"folder/", false, "folder/ is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = inChild([&] {
            const QString name = c.name;
            const auto result =
                name == "at a limit" ? TextFile::read(path(c.name), 4096) : TextFile::read(path(c.name));
            if (!result.exists)
                return 3;
            if (result.ok != c.ok)
                return 4;
            if (!result.error.contains(c.reason))
                return 5;
            return result.ok && result.lines.size() != 1 ? 6 : 0;
        });
        EXPECT_EQ(status, 0) << "3: taken as missing, 4: read or refused wrongly, 5: another reason, 6: lines, "
                                "142: hung";
    }
}

} // namespace
