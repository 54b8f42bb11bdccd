/*
 * Builds a program folder for each test in a temporary directory, with a fresh store. It creates a
 * program over the fake desktop, whose closing of the main window runs the program's closing
 * steps. The helpers write and read files in that folder, join lines with CRLF or LF ends, and
 * check from a second connection whether the store's write lock is free.
 */
#include "Fixture.h"

#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

void ProgramFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    QDir::setCurrent(QDir::tempPath());
    makeStore({"first", "second", "third"});
    program = newProgram(ui);
    // The lambda reads program when it runs, so a test that replaces program gets the new one's
    // closing steps.
    ui.onCloseMain = [this] { program->MainWindowClosing(); };
}

void ProgramFixture::TearDown() {
    // The program is destroyed first, before the members, so the store is closed before dir
    // removes its folder.
    program.reset();
    QDir::setCurrent(QDir::tempPath());
}

std::unique_ptr<Program> ProgramFixture::newProgram(FakeUiPort& port) {
    return std::make_unique<Program>(
        Program::Dependencies{port, clock, random, dir.path(), SqliteTaglineStore::files()});
}

void ProgramFixture::makeStore(const QStringList& taglines) {
    // Removed first, so the store holds only the given taglines and none from an earlier one.
    QFile::remove(path("tags.mdb"));
    SqliteTaglineStore::create(path("tags.mdb"), taglines);
}

void ProgramFixture::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void ProgramFixture::writeOversized(const QString& name) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(TextFile::LargestDataFile + 1));
}

QByteArray ProgramFixture::readFile(const QString& name) const {
    QFile file(path(name));
    // A missing file reads as the text <missing>, so a failed comparison shows that it is missing
    // and not an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

QString ProgramFixture::path(const QString& name) const {
    return dir.filePath(name);
}

void ProgramFixture::startUp() {
    program->StartUp();
}

QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QByteArray lf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\n";
    return bytes;
}

bool anotherCopyCanWrite(const QString& storeFile) {
    sqlite3* db = nullptr;
    bool locked = false;
    if (sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // A zero timeout makes BEGIN IMMEDIATE fail at once if another connection holds the write
        // lock. The ROLLBACK releases the lock whether or not it was taken.
        sqlite3_busy_timeout(db, 0);
        locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Called whether or not the open succeeded, since a failed open can still hand back a handle.
    sqlite3_close(db);
    return locked;
}
