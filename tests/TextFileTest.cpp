#include "base/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
