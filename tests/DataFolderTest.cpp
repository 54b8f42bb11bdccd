#include "base/DataFolder.h"
#include "base/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }
    void put(const QString& file, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path(file)).absolutePath());
        QFile out(path(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QByteArray contentOf(const QString& file) const {
        QFile in(path(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    DataFolder locate() const {
        return DataFolder::locate(path("bin"), path("home/.local/share/Quillory"),
                                  {path("bin/../share/quillory"), path("usr/share/quillory")});
    }
    QTemporaryDir dir;
    QDir root{dir.path()};
};

TEST_F(DataFolderTest, ABuildOrPortableFolderKeepsEverythingBesideTheExecutable) {
    for (const QString& file : {DataFiles::Store, DataFiles::Help}) {
        SCOPED_TRACE(file.toStdString());
        QDir(path("bin")).removeRecursively();
        put("bin/quillory", "program");
        put("bin/" + file, "data");
        put("share/quillory/tags.mdb", "installed store");
        const DataFolder found = locate();
        EXPECT_EQ(found.folder, path("bin"));
        EXPECT_EQ(found.helpFile, path("bin/QUILRY.HLP"));
        EXPECT_TRUE(found.problem.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("home"))) << "nothing is made in the user's data folder";
    }
}

TEST_F(DataFolderTest, AnInstalledProgramSeedsTheUsersDataFolderOnceAndReadsHelpWhereInstalled) {
    put("bin/quillory", "program");
    put("share/quillory/tags.mdb", "installed store");
    put("share/quillory/QUILRY.HLP", "installed help");
    QFile::setPermissions(path("share/quillory/tags.mdb"), QFileDevice::ReadOwner | QFileDevice::ReadOther);

    DataFolder found = locate();
    EXPECT_EQ(found.folder, path("home/.local/share/Quillory"));
    EXPECT_EQ(found.helpFile, QDir(path("share/quillory")).filePath("QUILRY.HLP"));
    EXPECT_TRUE(found.problem.isEmpty()) << found.problem.toStdString();
    EXPECT_EQ(contentOf("home/.local/share/Quillory/tags.mdb"), "installed store");
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Quillory/tags.mdb")).permissions() & QFileDevice::WriteOwner)
        << "the user's copy can be written";

    put("home/.local/share/Quillory/tags.mdb", "the user's taglines");
    put("home/.local/share/Quillory/QUILRY.HLP", "the user's own help");
    found = locate();
    EXPECT_EQ(contentOf("home/.local/share/Quillory/tags.mdb"), "the user's taglines") << "never written over";
    EXPECT_EQ(found.helpFile, path("home/.local/share/Quillory/QUILRY.HLP"));
}

TEST_F(DataFolderTest, WithoutInstalledDataOrRoomForTheFolder) {
    put("bin/quillory", "program");
    DataFolder found = locate();
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Quillory")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Quillory/tags.mdb")));
    EXPECT_EQ(found.helpFile, path("home/.local/share/Quillory/QUILRY.HLP"));
    EXPECT_TRUE(found.problem.isEmpty()) << "the store's own error tells of the missing store";

    QDir(path("home")).removeRecursively();
    put("home/.local/share", "a file where the folder should be");
    found = locate();
    EXPECT_TRUE(found.problem.contains(path("home/.local/share/Quillory"))) << found.problem.toStdString();
}

TEST_F(DataFolderTest, AFolderTheUserCannotWriteIsNoProgramFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    put("bin/tags.mdb", "a store shipped beside the program");
    put("share/quillory/tags.mdb", "installed store");
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DataFolder found = locate();
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(found.folder, path("home/.local/share/Quillory"));
}

} // namespace
