/*
 * Checks how DataFolder::locate picks the folder the program keeps its data in, the help file it
 * reads and any problem it reports, in a temporary tree with bin, share and home folders. A
 * program folder that holds the store or the help and can be written is used as it is, and nothing
 * is made in the user's data folder. Otherwise the user's data folder is made and seeded once,
 * from the program folder's own files ahead of the installed store, and files already there are
 * never written over. The two tests that drop capabilities or lower the file-size limit do so in a
 * child process through inChild, so the test process keeps its own rights; the child's return
 * value tells which check failed.
 */
#include "base/DataFolder.h"
#include "base/DataFiles.h"

#include "InChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root writes every folder: without these capabilities it is held to the permission bits, as a user is.
void actAsAUser() {
    // Version 3 of the capability call works on two data words, since capability numbers go past
    // 31.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // capget fills both words with the current sets, so only the three bits below are cleared and
    // every other capability stays.
    syscall(SYS_capget, &header, data);
    // cap / 32 picks the word and cap % 32 the bit in it: a capability numbered 33 would be bit 1
    // of the second word.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        for (auto* set : {&data[cap / 32].effective, &data[cap / 32].permitted})
            *set &= ~(1u << (cap % 32));
    // Clearing the permitted set as well as the effective one keeps the process from taking these
    // capabilities back.
    syscall(SYS_capset, &header, data);
}

class DataFolderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return root.filePath(name); }
    // Parent folders are made first, so a file can be put anywhere in the tree.
    void put(const QString& file, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path(file)).absolutePath());
        QFile out(path(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QByteArray contentOf(const QString& file) const {
        QFile in(path(file));
        // A missing file reads as "<missing>", so a failed comparison prints a readable value.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    // The program's folder, the user's data folder, and the installed folders in the order they
    // are searched: beside bin first, then under usr.
    DataFolder locate() const {
        return DataFolder::locate(path("bin"), path("home/.local/share/Quillory"),
                                  {path("bin/../share/quillory"), path("usr/share/quillory")});
    }
    QTemporaryDir dir;
    QDir root{dir.path()};
};

TEST_F(DataFolderTest, ABuildOrPortableFolderKeepsEverythingBesideTheExecutable) {
    // The store alone or the help file alone beside the executable is enough; the help path points
    // into bin in both rounds, whichever file is there.
    for (const QString& file : {DataFiles::Store, DataFiles::Help}) {
        SCOPED_TRACE(file.toStdString());
        // Each round starts from an empty bin, so the other round's file cannot count.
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
    // The installed store is read-only, yet the user's copy must be writable, as checked below.
    QFile::setPermissions(path("share/quillory/tags.mdb"), QFileDevice::ReadOwner | QFileDevice::ReadOther);

    DataFolder found = locate();
    EXPECT_EQ(found.folder, path("home/.local/share/Quillory"));
    EXPECT_EQ(found.helpFile, QDir(path("share/quillory")).filePath("QUILRY.HLP"));
    EXPECT_TRUE(found.problem.isEmpty()) << found.problem.toStdString();
    EXPECT_EQ(contentOf("home/.local/share/Quillory/tags.mdb"), "installed store");
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Quillory/tags.mdb")).permissions() & QFileDevice::WriteOwner)
        << "the user's copy can be written";

    // The second call finds both files already in the user's folder: the store is kept, and the
    // user's help is used ahead of the installed one.
    put("home/.local/share/Quillory/tags.mdb", "the user's taglines");
    put("home/.local/share/Quillory/QUILRY.HLP", "the user's own help");
    found = locate();
    EXPECT_EQ(contentOf("home/.local/share/Quillory/tags.mdb"), "the user's taglines") << "never written over";
    EXPECT_EQ(found.helpFile, path("home/.local/share/Quillory/QUILRY.HLP"));
}

TEST_F(DataFolderTest, WithoutInstalledDataOrRoomForTheFolder) {
    put("bin/quillory", "program");
    DataFolder found = locate();
    // With nothing installed the folder is still made but left empty, and the help path points
    // into it although no help is there.
    EXPECT_TRUE(QFileInfo(path("home/.local/share/Quillory")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Quillory/tags.mdb")));
    EXPECT_EQ(found.helpFile, path("home/.local/share/Quillory/QUILRY.HLP"));
    EXPECT_TRUE(found.problem.isEmpty()) << "the store's own error tells of the missing store";

    QDir(path("home")).removeRecursively();
    // A file where a parent folder belongs makes the data folder impossible to create, and the
    // problem names the folder.
    put("home/.local/share", "a file where the folder should be");
    found = locate();
    EXPECT_TRUE(found.problem.contains(path("home/.local/share/Quillory"))) << found.problem.toStdString();
}

TEST_F(DataFolderTest, AFolderTheUserCannotWriteIsNoProgramFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every folder";
    put("bin/tags.mdb", "a store shipped beside the program");
    put("share/quillory/tags.mdb", "installed store");
    // bin may be read and searched but not written; the write bit is restored at once so the
    // temporary folder can be removed.
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DataFolder found = locate();
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(found.folder, path("home/.local/share/Quillory"));
}

// Unpacked by root under /opt, or on read-only media: the folder's own store and lists seed the data
// folder, ahead of the installed store, and its help is read where it is.
TEST_F(DataFolderTest, AProgramFolderTheUserCannotWriteSeedsTheDataFolderWithItsOwnFiles) {
    put("bin/tags.mdb", "the store shipped beside the program");
    put("bin/Names.dat", "Ann\r\n");
    put("bin/QUILRY.HLP", "the folder's help");
    put("share/quillory/tags.mdb", "installed store");
    put("home/.local/share/Quillory/Names.dat", "the user's names\r\n");
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The child returns 0 when every check holds, otherwise the number of the first that failed.
    const int status = inChild([&] {
        // Without this a test run as root could write bin despite its permission bits.
        actAsAUser();
        const DataFolder found = locate();
        return found.folder != path("home/.local/share/Quillory") ? 1
               : found.helpFile != path("bin/QUILRY.HLP")         ? 2
               : !found.problem.isEmpty()                         ? 3
                                                                  : 0;
    });
    QFile::setPermissions(path("bin"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(status, 0) << "1: another folder, 2: another help file, 3: a problem told";
    // The store beside the program wins over the installed one, while the user's own Names.dat
    // stays as it was.
    EXPECT_EQ(contentOf("home/.local/share/Quillory/tags.mdb"), "the store shipped beside the program");
    EXPECT_EQ(contentOf("home/.local/share/Quillory/Names.dat"), "the user's names\r\n") << "never written over";
}

// A disk that fills while the initial store is copied is told by the system's reason, and no part of the
// store takes its name, so the next start copies it again.
TEST_F(DataFolderTest, ACopyCutShortByAFullDiskTellsWhy) {
    put("bin/quillory", "program");
    put("share/quillory/tags.mdb", QByteArray(64 * 1024, 'x'));
    const int status = inChild([&] {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is too small for the 64 KiB store, so the copy is cut short partway.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const DataFolder found = locate();
        // Printed so that a failing run shows the message it got.
        std::fprintf(stderr, "%s\n", qPrintable(found.problem));
        return found.problem.contains(QString::fromUtf8(std::strerror(EFBIG))) &&
                       found.problem.contains(path("share/quillory/tags.mdb"))
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0) << "the reason is the system's";
    EXPECT_EQ(QDir(path("home/.local/share/Quillory")).entryList(QDir::Files), QStringList())
        << "nothing is left behind";
}

} // namespace
