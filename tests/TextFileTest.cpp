#include "shell/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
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

TEST_F(TextFileTest, ReadsALineThatIsNotUtf8AsWindows1252) {
    put("f.txt", "caf\xc3\xa9\r\n\x93quoted\x94 caf\xe9\r\n");
    const auto result = TextFile::read(path("f.txt"));
    EXPECT_EQ(result.lines, QStringList({u"café"_qs, u"\u201Cquoted\u201D café"_qs}));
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
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{Limit, Limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            QString why;
            const bool written = TextFile::write(path("f.txt"), lines, &why);
            _exit(written ? 1 : why.isEmpty() ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: no reason given";
        EXPECT_TRUE(get("f.txt") == old) << "the file now holds " << get("f.txt").size() << " bytes";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"}) << "no temporary file is left";
    }
}

} // namespace
