// SqliteTaglineStore: the copy of every id and text in memory, and its loader threads.
#include "SqliteTaglineStoreParts.h"

#include "RecordSource.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <system_error>
#include <unordered_set>

using namespace store_detail;

// ---- The copy of the texts

// Room for every row and text up front, counted inside the reader's transaction: growing 70 MB by
// doubling costs more than reading it. Both figures are bounded by the file, not by any id.
void SqliteTaglineStore::Copy::reserveFor(sqlite3* db, bool withText) {
    sqlite3_stmt* size = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT count(*), (SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size())"
            " FROM Taglines",
            -1, &size, nullptr) == SQLITE_OK &&
        sqlite3_step(size) == SQLITE_ROW) {
        const auto rows = static_cast<size_t>(sqlite3_column_int64(size, 0));
        ids.reserve(rows);
        lengths.reserve(rows);
        if (withText) {
            offsets.reserve(rows);
            text.reserve(static_cast<size_t>(sqlite3_column_int64(size, 1)));
        }
    }
    sqlite3_finalize(size);
}

void SqliteTaglineStore::Copy::append(RecordId id, std::string_view utf8) {
    ids.push_back(id);
    offsets.push_back(text.size());
    lengths.push_back(static_cast<std::uint32_t>(utf8.size()));
    text.append(utf8);
}

// The ids of later all follow ours.
void SqliteTaglineStore::Copy::appendAll(Copy&& later) {
    const std::uint64_t base = text.size();
    ids.insert(ids.end(), later.ids.begin(), later.ids.end());
    lengths.insert(lengths.end(), later.lengths.begin(), later.lengths.end());
    for (const std::uint64_t offset : later.offsets)
        offsets.push_back(base + offset);
    text.append(later.text);
}

// After our own write of a record.
void SqliteTaglineStore::Copy::put(RecordId id, std::string_view utf8) {
    if (!loaded)
        return;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const auto index = static_cast<size_t>(at - ids.begin());
    if (at == ids.end()) {
        ids.push_back(id);
        lengths.push_back(0);
        if (textLoaded)
            offsets.push_back(0);
    } else if (*at != id) {
        // Below the highest id: a store of an earlier build that could not be brought up to date.
        loaded = false;
        return;
    } else if (lengths[index] == Dead) {
        --dead;
        lengths[index] = 0;
    } else if (textLoaded) {
        garbage += lengths[index];
    }
    if (textLoaded) {
        offsets[index] = text.size();
        lengths[index] = static_cast<std::uint32_t>(utf8.size());
        text.append(utf8);
    }
    squeezeIfWasteful();
}

void SqliteTaglineStore::Copy::remove(RecordId id) {
    if (!loaded)
        return;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const auto index = static_cast<size_t>(at - ids.begin());
    if (at == ids.end() || *at != id || lengths[index] == Dead)
        return;
    if (textLoaded)
        garbage += lengths[index];
    lengths[index] = Dead;
    ++dead;
    squeezeIfWasteful();
}

// Dead entries and old texts cost a copy of the live ones to squeeze out, so that is done once they
// are a fair share of the whole: the copy stays within an eighth of its live size, whatever the edits.
void SqliteTaglineStore::Copy::squeezeIfWasteful() {
    const size_t live = text.size() - garbage;
    if (dead <= ids.size() / 8 && garbage <= live / 8 + 4096)
        return;
    Copy fresh;
    fresh.dataVersion = dataVersion;
    fresh.loaded = loaded;
    fresh.textLoaded = textLoaded;
    fresh.ids.reserve(ids.size() - dead);
    fresh.lengths.reserve(ids.size() - dead);
    if (textLoaded) {
        fresh.offsets.reserve(ids.size() - dead);
        fresh.text.reserve(live);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (lengths[i] == Dead)
            continue;
        fresh.ids.push_back(ids[i]);
        fresh.lengths.push_back(lengths[i]);
        if (textLoaded) {
            fresh.offsets.push_back(fresh.text.size());
            fresh.text += at(i);
        }
    }
    *this = std::move(fresh);
}

namespace {

// One half of the store's ids, read on a connection of its own whose snapshot is taken before its
// thread starts.
struct LoaderPart {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    int rc = SQLITE_ERROR;

    void close() noexcept {
        sqlite3_finalize(rows);
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
        rows = nullptr;
    }
    bool open(const QByteArray& name, const char* vfs, sqlite3_int64 from, sqlite3_int64 to) {
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK)
            return false;
        waitForLock(db, g_lockWaitMs);
        if (sqlite3_prepare_v2(db, "SELECT id, Tagline FROM Taglines WHERE id >= ?1 AND id < ?2 ORDER BY id", -1, &rows,
                               nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int64(rows, 1, from);
        sqlite3_bind_int64(rows, 2, to);
        rc = sqlite3_step(rows); // the snapshot is taken here
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
};

} // namespace

void SqliteTaglineStore::startLoader(const char* vfs) {
    // The ids are split in two at the middle of their range, each half read on a thread
    // and a connection of its own: on two cores the copy is ready in about half the time. Where
    // the split falls changes only how evenly the work is shared.
    long long version = 0;
    sqlite3_int64 middle = 0;
    try {
        // Our connection's count of other connections' commits, taken before the parts' snapshots:
        // a commit after it shows as a change, and the loaded copy is not used.
        version = dataVersion();
        Statement range(m_db, "SELECT (min(id) + max(id)) / 2 FROM Taglines");
        auto use = range.use();
        if (sqlite3_step(use.s) != SQLITE_ROW)
            return; // the first search loads the texts itself
        middle = sqlite3_column_int64(use.s, 0);
    } catch (const StoreError&) {
        return;
    }
    const QByteArray name = QFile::encodeName(m_path);
    std::array<LoaderPart, 2> parts;
    if (!parts[0].open(name, vfs, std::numeric_limits<sqlite3_int64>::min(), middle) ||
        !parts[1].open(name, vfs, middle, std::numeric_limits<sqlite3_int64>::max())) {
        for (LoaderPart& part : parts)
            part.close();
        return;
    }
    auto loader = std::make_unique<Loader>();
    std::atomic<bool>* stop = &loader->stop;
    std::future<Copy>* later = &loader->later;
    auto load = [version, stop](LoaderPart part) {
        Copy copy;
        copy.dataVersion = version;
        // Room for the whole store: the first part takes in the second without growing.
        copy.reserveFor(part.db, true);
        for (; part.rc == SQLITE_ROW && !*stop; part.rc = sqlite3_step(part.rows))
            copy.append(sqlite3_column_int64(part.rows, 0), columnText(part.rows, 1));
        const int rc = part.rc;
        part.close();
        if (rc != SQLITE_DONE)
            throw StoreError(ErrorNo::EngineFailure);
        copy.loaded = true;
        copy.textLoaded = true;
        return copy;
    };
    try {
        loader->later = std::async(std::launch::async, load, parts[1]);
        parts[1] = {}; // the thread has it
        // The first part takes in the second on its own thread, so that a search after a pause
        // finds the whole copy ready.
        loader->result = std::async(std::launch::async, [load, later, part = parts[0]] {
            Copy copy = load(part);
            copy.appendAll(later->get());
            return copy;
        });
        parts[0] = {};
    } catch (const std::system_error&) {
        // No thread to be had: the first search loads the texts itself.
        loader->stop = true;
        loader.reset();
        for (LoaderPart& part : parts)
            part.close();
        return;
    }
    m_loader = std::move(loader);
}

// Takes the loader's copy when it is ready (or, with wait, once it is), if no other connection
// has committed since its snapshot; our own writes all come after this.
void SqliteTaglineStore::joinLoader(bool wait) {
    if (!m_loader || (!wait && m_loader->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
        return;
    const std::unique_ptr<Loader> loader = std::move(m_loader);
    try {
        Copy copy = loader->result.get();
        if (dataVersion() == copy.dataVersion)
            m_copy = std::move(copy);
    } catch (const std::exception&) {
        // Loaded again, and any failure reported, where a search needs the texts.
    }
}

// Brings the copy up to the file, with the texts when a search or an export needs them; true when the
// store may hold other records than when the copy was made.
bool SqliteTaglineStore::syncCopy(bool withText) {
    joinLoader(withText);
    const bool current = m_copy.loaded && dataVersion() == m_copy.dataVersion;
    if (current && (!withText || m_copy.textLoaded))
        return false;
    loadCopy(withText);
    // Another copy changed the file: whoever reloaded the copy, the record set may be out of date, and
    // the next Refresh must build it again.
    if (!current)
        m_setExact = false;
    return !current;
}

// Without texts, the ids come from the small key index and are sorted here: a tenth of the pages
// that a walk of the table would read.
void SqliteTaglineStore::loadCopy(bool withText) {
    ReadTransaction read(m_db);
    Copy fresh;
    fresh.dataVersion = dataVersion();
    fresh.reserveFor(m_db, withText);
    Statement all(m_db, withText ? "SELECT id, Tagline FROM Taglines ORDER BY id" : "SELECT id FROM Taglines");
    auto use = all.use();
    int rc;
    while ((rc = sqlite3_step(use.s)) == SQLITE_ROW) {
        if (withText) {
            fresh.append(sqlite3_column_int64(use.s, 0), columnText(use.s, 1));
        } else {
            fresh.ids.push_back(sqlite3_column_int64(use.s, 0));
        }
    }
    if (rc != SQLITE_DONE)
        fail(ErrorNo::EngineFailure);
    if (!withText) {
        std::sort(fresh.ids.begin(), fresh.ids.end());
        fresh.lengths.assign(fresh.ids.size(), 0);
    }
    fresh.loaded = true;
    fresh.textLoaded = withText;
    m_copy = std::move(fresh);
}
