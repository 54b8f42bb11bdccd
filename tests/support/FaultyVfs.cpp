/*
 * Registers an SQLite file system that copies the default one but replaces its open, so each file
 * it opens is a File header followed by the real file's own storage in one block. Every file
 * method passes its call to that inner file, except read and write, which check the current fault
 * on each call, so set() affects files already open. open checks the fault once, when a file is
 * opened: it can refuse the main journal or turn a main database into a read-only one.
 */
#include "FaultyVfs.h"

#include <atomic>
#include <sqlite3.h>

namespace {

// Checked on every open, read and write.
std::atomic<FaultyVfs::Fault> fault{FaultyVfs::Fault::None};
sqlite3_vfs* real = nullptr;
sqlite3_vfs faulty;

// Our file wraps the real one, which follows it in the same allocation.
struct File {
    sqlite3_file base;
    // this + 1 is the first byte past the header, which is where open places the real file. The
    // space is there because name() adds sizeof(File) to the real szOsFile.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* file(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int close(sqlite3_file* f) {
    return file(f)->inner()->pMethods->xClose(file(f)->inner());
}
int read(sqlite3_file* f, void* to, int amount, sqlite3_int64 offset) {
    // An IoError fails every read. A DiskFull still lets reads through and fails only writes.
    if (fault == FaultyVfs::Fault::IoError)
        return SQLITE_IOERR_READ;
    return file(f)->inner()->pMethods->xRead(file(f)->inner(), to, amount, offset);
}
int write(sqlite3_file* f, const void* from, int amount, sqlite3_int64 offset) {
    if (fault == FaultyVfs::Fault::DiskFull)
        return SQLITE_FULL;
    if (fault == FaultyVfs::Fault::IoError)
        return SQLITE_IOERR_WRITE;
    return file(f)->inner()->pMethods->xWrite(file(f)->inner(), from, amount, offset);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return file(f)->inner()->pMethods->xTruncate(file(f)->inner(), size);
}
int sync(sqlite3_file* f, int flags) {
    return file(f)->inner()->pMethods->xSync(file(f)->inner(), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return file(f)->inner()->pMethods->xFileSize(file(f)->inner(), size);
}
int lock(sqlite3_file* f, int level) {
    return file(f)->inner()->pMethods->xLock(file(f)->inner(), level);
}
int unlock(sqlite3_file* f, int level) {
    return file(f)->inner()->pMethods->xUnlock(file(f)->inner(), level);
}
int checkReservedLock(sqlite3_file* f, int* out) {
    return file(f)->inner()->pMethods->xCheckReservedLock(file(f)->inner(), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return file(f)->inner()->pMethods->xFileControl(file(f)->inner(), op, arg);
}
int sectorSize(sqlite3_file* f) {
    return file(f)->inner()->pMethods->xSectorSize(file(f)->inner());
}
int deviceCharacteristics(sqlite3_file* f) {
    return file(f)->inner()->pMethods->xDeviceCharacteristics(file(f)->inner());
}

// Version 1: no shared memory (no write-ahead log) and no memory mapping.
const sqlite3_io_methods methods = {1,
                                    close,
                                    read,
                                    write,
                                    truncate,
                                    sync,
                                    fileSize,
                                    lock,
                                    unlock,
                                    checkReservedLock,
                                    fileControl,
                                    sectorSize,
                                    deviceCharacteristics,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // Cleared before anything can fail, so after a refused open SQLite does not call close on a
    // file that was never opened.
    f->pMethods = nullptr;
    // Only the main journal is refused; the database and other files still open, so the failure
    // comes when a write first needs the journal.
    if (fault == FaultyVfs::Fault::NoJournal && (flags & SQLITE_OPEN_MAIN_JOURNAL))
        return SQLITE_CANTOPEN;
    // Only main database files open read-only. Write and create are dropped from the flags, and
    // outFlags reports read-only, so SQLite treats the connection as read-only and not merely as
    // one whose writes fail.
    const bool readOnly = fault == FaultyVfs::Fault::ReadOnly && (flags & SQLITE_OPEN_MAIN_DB);
    if (readOnly)
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    const int rc = real->xOpen(real, name, file(f)->inner(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    if (readOnly && outFlags)
        *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    // The wrapper's methods are set only once the real file has opened.
    f->pMethods = &methods;
    return SQLITE_OK;
}

} // namespace

const char* FaultyVfs::name() {
    // Registration happens once, on the first call; later calls return the same name. The 0 keeps
    // the default file system as the default.
    if (!real) {
        real = sqlite3_vfs_find(nullptr);
        faulty = *real;
        faulty.zName = "quillory-faulty";
        // For example, if the real file needs N bytes, each faulty file asks for sizeof(File) + N.
        faulty.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        faulty.xOpen = open;
        faulty.pNext = nullptr;
        sqlite3_vfs_register(&faulty, 0);
    }
    return faulty.zName;
}

void FaultyVfs::set(Fault f) {
    fault = f;
}
