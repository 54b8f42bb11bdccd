#pragma once

// An SQLite file system over the default one that fails as a real disk or folder would, on
// request: a full disk, a folder where the journal cannot be created, a file that opens read-only, a
// disk that fails every read and write (a stick pulled out while the store is open).
// Open a store with SqliteTaglineStore::open(path, FaultyVfs::name()).
namespace FaultyVfs {
enum class Fault { None, DiskFull, NoJournal, ReadOnly, IoError };
const char* name(); // registers the file system on first use
void set(Fault fault);
} // namespace FaultyVfs
