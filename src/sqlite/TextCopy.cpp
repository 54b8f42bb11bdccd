#include "TextCopy.h"

#include "Connection.h"
#include "store/Pattern.h"
#include "store/PatternSet.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>
#include <limits>
#include <sqlite3.h>
#include <system_error>

namespace {

// A text as stored, folded into `buffer`. The copy keeps the texts as stored, for the export; folding
// on the way costs a search less than a second copy would cost memory. ASCII, the common case, is
// folded eight bytes at a time; any other text a character at a time.
std::string_view foldStored(std::string_view utf8, std::vector<char>& buffer) {
    if (buffer.size() < utf8.size() + 8)
        buffer.resize(utf8.size() + 8);
    constexpr std::uint64_t High = 0x8080808080808080ull;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
    const char* from = utf8.data();
    char* to = buffer.data();
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        high |= word;
        // Per byte: the high bit of atLeastA is set from 'A' on, that of pastZ from '[' on.
        const std::uint64_t seven = word & Low7;
        const std::uint64_t atLeastA = seven + 0x3f3f3f3f3f3f3f3full;
        const std::uint64_t pastZ = seven + 0x2525252525252525ull;
        word |= (atLeastA & ~pastZ & ~word & High) >> 2;
        std::memcpy(to + i, &word, 8);
    }
    for (; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        high |= c;
        to[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) ? 32 : 0));
    }
    if (high & High) {
        const std::string folded = foldUtf8(utf8);
        buffer.assign(folded.begin(), folded.end());
        return std::string_view(buffer.data(), buffer.size());
    }
    return std::string_view(to, utf8.size());
}

bool storedMatches(const Pattern& pattern, std::string_view utf8, std::vector<char>& buffer) {
    return pattern.matches(foldStored(utf8, buffer));
}

} // namespace

// Reads every text on threads of its own while the program starts.
struct TextCopy::Loader {
    std::atomic<bool> stop{false};
    std::future<Copy> later;  // the upper half of the ids, taken in by result's thread
    std::future<Copy> result; // the whole copy; destroyed first, as its thread uses later
};

TextCopy::TextCopy(Connection& connection) : m_connection(connection) {}

TextCopy::~TextCopy() {
    stopLoading();
}

// Room for every row and text up front, counted inside the reader's transaction: growing 70 MB by
// doubling costs more than reading it. Both figures are bounded by the file, not by any id.
void TextCopy::Copy::reserveFor(sqlite3* db, bool withText) {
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

void TextCopy::Copy::append(RecordId id, std::string_view utf8) {
    ids.push_back(id);
    offsets.push_back(text.size());
    lengths.push_back(static_cast<std::uint32_t>(utf8.size()));
    text.append(utf8);
}

// The ids of later all follow ours.
void TextCopy::Copy::appendAll(Copy&& later) {
    const std::uint64_t base = text.size();
    ids.insert(ids.end(), later.ids.begin(), later.ids.end());
    lengths.insert(lengths.end(), later.lengths.begin(), later.lengths.end());
    for (const std::uint64_t offset : later.offsets)
        offsets.push_back(base + offset);
    text.append(later.text);
}

// After our own write of a record.
void TextCopy::Copy::put(RecordId id, std::string_view utf8) {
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

void TextCopy::Copy::remove(RecordId id) {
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
void TextCopy::Copy::squeezeIfWasteful() {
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
        waitForLock(db, Connection::lockWait());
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

void TextCopy::startLoading(const char* vfs) {
    // The ids are split in two at the middle of their range, each half read on a thread
    // and a connection of its own: on two cores the copy is ready in about half the time. Where
    // the split falls changes only how evenly the work is shared.
    long long version = 0;
    sqlite3_int64 middle = 0;
    try {
        // Our connection's count of other connections' commits, taken before the parts' snapshots:
        // a commit after it shows as a change, and the loaded copy is not used.
        version = m_connection.dataVersion();
        Statement range(m_connection.handle(), "SELECT (min(id) + max(id)) / 2 FROM Taglines");
        auto use = range.use();
        if (sqlite3_step(use.s) != SQLITE_ROW)
            return; // the first search loads the texts itself
        middle = sqlite3_column_int64(use.s, 0);
    } catch (const StoreError&) {
        return;
    }
    const QByteArray name = QFile::encodeName(m_connection.path());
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

void TextCopy::stopLoading() {
    if (m_loader) {
        m_loader->stop = true;
        m_loader.reset();
    }
}

void TextCopy::joinLoader(bool wait) {
    if (!m_loader || (!wait && m_loader->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
        return;
    const std::unique_ptr<Loader> loader = std::move(m_loader);
    try {
        Copy copy = loader->result.get();
        if (m_connection.dataVersion() == copy.dataVersion)
            m_copy = std::move(copy);
    } catch (const std::exception&) {
        // Loaded again, and any failure reported, where a search needs the texts.
    }
}

bool TextCopy::sync(bool withText) {
    joinLoader(withText);
    const bool current = m_copy.loaded && m_connection.dataVersion() == m_copy.dataVersion;
    if (current && (!withText || m_copy.textLoaded))
        return false;
    load(withText);
    return !current;
}

// Without texts, the ids come from the small key index and are sorted here: a tenth of the pages
// that a walk of the table would read.
void TextCopy::load(bool withText) {
    sqlite3* const db = m_connection.handle();
    ReadTransaction read(db);
    Copy fresh;
    fresh.dataVersion = m_connection.dataVersion();
    fresh.reserveFor(db, withText);
    Statement all(db, withText ? "SELECT id, Tagline FROM Taglines ORDER BY id" : "SELECT id FROM Taglines");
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
        m_connection.fail(ErrorNo::EngineFailure);
    if (!withText) {
        std::sort(fresh.ids.begin(), fresh.ids.end());
        fresh.lengths.assign(fresh.ids.size(), 0);
    }
    fresh.loaded = true;
    fresh.textLoaded = withText;
    m_copy = std::move(fresh);
}

std::vector<RecordId> TextCopy::liveIds() const {
    std::vector<RecordId> ids;
    ids.reserve(m_copy.ids.size() - m_copy.dead);
    for (size_t i = 0; i < m_copy.ids.size(); ++i)
        if (m_copy.live(i))
            ids.push_back(m_copy.ids[i]);
    return ids;
}

// A large copy is matched in two halves at once, the upper half on a thread of its own.
std::vector<RecordId> TextCopy::matching(const Pattern& pattern) const {
    const auto matchRange = [this, &pattern](size_t from, size_t to) {
        std::vector<RecordId> found;
        std::vector<char> folded;
        for (size_t i = from; i < to; ++i)
            if (m_copy.live(i) && storedMatches(pattern, m_copy.at(i), folded))
                found.push_back(m_copy.ids[i]);
        return found;
    };
    const size_t size = m_copy.ids.size();
    constexpr size_t WorthAThread = 65536;
    if (size < WorthAThread)
        return matchRange(0, size);
    std::future<std::vector<RecordId>> upper;
    try {
        upper = std::async(std::launch::async, matchRange, size / 2, size);
    } catch (const std::system_error&) {
        return matchRange(0, size);
    }
    std::vector<RecordId> found = matchRange(0, size / 2);
    const std::vector<RecordId> rest = upper.get();
    found.insert(found.end(), rest.begin(), rest.end());
    return found;
}

// One walk for all the patterns, in two halves at once for a large copy, as matching does.
std::vector<std::vector<RecordId>> TextCopy::matchingEach(const PatternSet& patterns) const {
    using Found = std::vector<std::vector<RecordId>>;
    const auto matchRange = [this, &patterns](size_t from, size_t to) {
        Found found(patterns.size());
        std::vector<char> folded;
        PatternSet::Matches matches;
        for (size_t i = from; i < to; ++i) {
            if (!m_copy.live(i))
                continue;
            patterns.match(foldStored(m_copy.at(i), folded), matches);
            for (const std::uint32_t pattern : matches.indices())
                found[pattern].push_back(m_copy.ids[i]);
        }
        return found;
    };
    const size_t size = m_copy.ids.size();
    constexpr size_t WorthAThread = 65536;
    if (size < WorthAThread)
        return matchRange(0, size);
    std::future<Found> upper;
    try {
        upper = std::async(std::launch::async, matchRange, size / 2, size);
    } catch (const std::system_error&) {
        return matchRange(0, size);
    }
    Found found = matchRange(0, size / 2);
    const Found rest = upper.get();
    for (size_t pattern = 0; pattern < found.size(); ++pattern)
        found[pattern].insert(found[pattern].end(), rest[pattern].begin(), rest[pattern].end());
    return found;
}

// The set and the copy are both in ascending id order, so one walk pairs them.
std::optional<size_t> TextCopy::firstMatch(const RecordList& set, const Pattern& pattern) const {
    std::vector<char> folded;
    size_t index = 0;
    size_t row = 0;
    std::optional<size_t> found;
    const auto& ids = m_copy.ids;
    set.forEachFrom(0, [&](RecordId id) {
        while (index < ids.size() && ids[index] < id)
            ++index;
        if (index < ids.size() && ids[index] == id && m_copy.live(index) &&
            storedMatches(pattern, m_copy.at(index), folded)) {
            found = row;
            return false;
        }
        ++row;
        return true;
    });
    return found;
}

void TextCopy::forEachText(const RecordList& set, const std::function<void(std::string_view utf8)>& visit) const {
    const auto& ids = m_copy.ids;
    const auto visitIndex = [&](size_t index) {
        if (m_copy.live(index))
            visit(m_copy.at(index));
    };
    if (set.size() * 8 >= ids.size()) {
        // Much of the store: one walk pairs the two ascending lists.
        size_t index = 0;
        set.forEachFrom(0, [&](RecordId id) {
            while (index < ids.size() && ids[index] < id)
                ++index;
            if (index < ids.size() && ids[index] == id)
                visitIndex(index);
            return true;
        });
        return;
    }
    set.forEachFrom(0, [&](RecordId id) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            visitIndex(static_cast<size_t>(at - ids.begin()));
        return true;
    });
}

size_t TextCopy::bytes() const {
    return m_copy.ids.capacity() * sizeof(RecordId) + m_copy.lengths.capacity() * sizeof(std::uint32_t) +
           m_copy.offsets.capacity() * sizeof(std::uint64_t) + m_copy.text.size();
}
