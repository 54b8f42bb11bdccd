#include "TextCopy.h"

#include "Connection.h"
#include "RowFeed.h"
#include "TextMatcher.h"
#include "store/Pattern.h"
#include "store/PatternSet.h"

#include <QFile>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <future>
#include <sqlite3.h>
#include <system_error>

namespace {

// An aggregate query has no order to keep, so the planner would scan any covering index that another
// program added; the table itself is scanned in id order.
const char* const EveryText = "SELECT quillory_feed(id, Tagline) FROM Taglines NOT INDEXED";

// Takes each row of EveryText into texts, until stop; rows out of id order stop the reading rather
// than misplace a text.
RowFeed::Take appendingTo(CopiedTexts& texts, const std::atomic<bool>* stop = nullptr) {
    return [&texts, stop, last = std::optional<RecordId>()](sqlite3_value** values) mutable {
        const RecordId id = sqlite3_value_int64(values[0]);
        if ((stop && *stop) || (last && id <= *last))
            return false;
        last = id;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
        texts.append(id, text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(values[1])))
                              : std::string_view());
        return true;
    };
}

// The loader's own read-only connection, whose snapshot is taken before its thread starts.
struct Reader {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    RowFeed* feed = nullptr;

    void close() noexcept {
        sqlite3_finalize(rows);
        if (db)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
        rows = nullptr;
    }
    bool open(const QByteArray& name, const char* vfs) {
        if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, vfs) != SQLITE_OK)
            return false;
        waitForLock(db, Connection::lockWait());
        // The texts pass through once: a page cache would only hold pages that are never read again.
        sqlite3_exec(db, "PRAGMA cache_size = 16", nullptr, nullptr, nullptr);
        // The snapshot is taken by the first read and held until COMMIT.
        return (feed = RowFeed::install(db)) && sqlite3_prepare_v2(db, EveryText, -1, &rows, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, "BEGIN; SELECT id FROM Taglines LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
};

// Room for every row and text up front, counted inside the reader's transaction. The file's size
// bounds the texts' and is only reserved: pages not written cost no memory.
void reserveAll(sqlite3* db, CopiedTexts& texts) {
    sqlite3_stmt* size = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT count(*), (SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size())"
            " FROM Taglines",
            -1, &size, nullptr) == SQLITE_OK &&
        sqlite3_step(size) == SQLITE_ROW)
        texts.reserve(static_cast<size_t>(sqlite3_column_int64(size, 0)),
                      static_cast<size_t>(sqlite3_column_int64(size, 1)));
    sqlite3_finalize(size);
}

// Runs range over [0, size), a large copy in two halves at once, the upper half on a thread of its
// own, and hands the lower half's result the upper's through join.
template <typename Range, typename Join> auto inTwoHalves(size_t size, Range range, Join join) {
    constexpr size_t WorthAThread = 65536;
    if (size < WorthAThread)
        return range(0, size);
    std::future<decltype(range(0, size))> upper;
    try {
        upper = std::async(std::launch::async, range, size / 2, size);
    } catch (const std::system_error&) {
        return range(0, size);
    }
    auto found = range(0, size / 2);
    join(found, upper.get());
    return found;
}

} // namespace

struct TextCopy::Loader {
    std::atomic<bool> stop{false};
    std::future<Copy> result;
};

TextCopy::TextCopy(Connection& connection) : m_connection(connection) {}

TextCopy::~TextCopy() {
    stopLoading();
}

void TextCopy::startLoading(const char* vfs) {
    joinLoader(false); // a copy read already replaces the ids alone, which are then freed
    // Inside a group our writes not yet committed would be missing from the reader's snapshot, and only
    // writes after it are replayed: the reading waits for a moment between groups.
    if (m_loader || (m_copy.loaded && m_copy.texts.withText()) || !sqlite3_get_autocommit(m_connection.handle()))
        return;
    long long version = 0;
    try {
        // Taken before the reader's snapshot: a commit after it shows as a change, and the loaded copy
        // is not used.
        version = m_connection.dataVersion();
    } catch (const StoreError&) {
        return;
    }
    Reader reader;
    if (!reader.open(QFile::encodeName(m_connection.path()), vfs)) {
        reader.close();
        return;
    }
    auto loader = std::make_unique<Loader>();
    std::atomic<bool>* stop = &loader->stop;
    // The copy is taken in as soon as it is read, not at the next search: until then the ids read at
    // opening are held twice, some MiB at a million taglines, for as long as the window stays open
    // unsearched. The word comes just before the copy is handed over, so the join waits for that
    // moment, and only for the loader that sent it. The joiner outlives every loader (their futures
    // wait for their threads), and a call still queued when it is deleted is dropped.
    if (!m_joiner)
        m_joiner = std::make_unique<QObject>(); // here, not at opening, which may run on a passing thread
    auto done = [this, joiner = m_joiner.get(), generation = ++m_generation] {
        QMetaObject::invokeMethod(
            joiner,
            [this, generation] {
                if (m_loader && m_generation == generation)
                    joinLoader(true);
            },
            Qt::QueuedConnection);
    };
    try {
        loader->result = std::async(std::launch::async, [version, stop, reader, done]() mutable {
            Copy copy{CopiedTexts(true), version, false};
            int rc = SQLITE_ERROR;
            try {
                reserveAll(reader.db, copy.texts);
                rc = reader.feed->run(reader.rows, appendingTo(copy.texts, stop));
            } catch (...) {
                reader.close();
                throw;
            }
            reader.close();
            done();
            if (rc != SQLITE_ROW)
                throw StoreError(ErrorNo::EngineFailure);
            copy.loaded = true;
            return copy;
        });
    } catch (const std::system_error&) {
        reader.close(); // no thread to be had: the first search reads the texts itself
        return;
    }
    m_loader = std::move(loader);
    m_sinceSnapshot.clear();
}

void TextCopy::stopLoading() {
    if (m_loader) {
        m_loader->stop = true;
        m_loader.reset();
    }
    m_sinceSnapshot.clear();
}

void TextCopy::forget() {
    // The loader's copy would take in writes that were just rolled back.
    stopLoading();
    m_copy = Copy();
}

void TextCopy::put(RecordId id, std::string_view utf8) {
    if (m_loader)
        m_sinceSnapshot.emplace_back(id, std::string(utf8));
    if (m_copy.loaded && !m_copy.texts.put(id, utf8))
        m_copy.loaded = false;
}

void TextCopy::remove(RecordId id) {
    if (m_loader)
        m_sinceSnapshot.emplace_back(id, std::nullopt);
    if (m_copy.loaded)
        m_copy.texts.remove(id);
}

void TextCopy::joinLoader(bool wait) {
    if (!m_loader || (!wait && m_loader->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
        return;
    const std::unique_ptr<Loader> loader = std::move(m_loader);
    auto writes = std::move(m_sinceSnapshot);
    m_sinceSnapshot.clear();
    try {
        Copy copy = loader->result.get();
        if (m_connection.dataVersion() != copy.dataVersion)
            return;
        for (auto& [id, text] : writes) {
            if (!text)
                copy.texts.remove(id);
            else if (!copy.texts.put(id, *text))
                return;
        }
        m_copy = std::move(copy);
    } catch (const std::exception&) {
        // Read again, and any failure reported, where a search needs the texts.
    }
}

bool TextCopy::sync(bool withText) {
    joinLoader(withText);
    const bool current = m_copy.loaded && m_connection.dataVersion() == m_copy.dataVersion;
    if (current && (!withText || m_copy.texts.withText()))
        return false;
    if (!current)
        stopLoading(); // its snapshot is older than the file
    load(withText);
    return !current;
}

// Lowers the page cache while every page of a table or an index passes through once: the cache, kept
// for a group's writes, would fill with pages that are never read again, at the cost of a fault and
// an allocation each. Not inside a group, whose own pages a small cache would spill to the file.
class PassingThrough {
public:
    explicit PassingThrough(Connection& connection) : m_connection(connection) {
        if (!sqlite3_get_autocommit(connection.handle()))
            return;
        Statement size(connection.handle(), "PRAGMA cache_size");
        auto use = size.use();
        if (sqlite3_step(use.s) == SQLITE_ROW)
            m_size = sqlite3_column_int64(use.s, 0);
        connection.exec("PRAGMA cache_size = 16");
    }
    ~PassingThrough() {
        if (m_size)
            m_connection.exec(QByteArray("PRAGMA cache_size = " + QByteArray::number(*m_size)));
    }
    PassingThrough(const PassingThrough&) = delete;
    PassingThrough& operator=(const PassingThrough&) = delete;

private:
    Connection& m_connection;
    std::optional<long long> m_size;
};

RowFeed& TextCopy::feed() {
    if (!m_feed && !(m_feed = RowFeed::install(m_connection.handle())))
        m_connection.fail(ErrorNo::EngineFailure);
    return *m_feed;
}

// The ids come from the key index, a tenth of the table's pages, and are put in order by marking
// each in a bitmap of the id range, which a store's ids fill densely; sparse ones are sorted instead.
void TextCopy::listIds(Copy& fresh) {
    sqlite3* const db = m_connection.handle();
    const auto bound = [&](const char* sql) -> std::optional<RecordId> {
        Statement statement(db, sql);
        auto use = statement.use();
        const int rc = sqlite3_step(use.s);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(use.s, 0);
        if (rc != SQLITE_DONE)
            m_connection.fail(ErrorNo::EngineFailure);
        return std::nullopt;
    };
    const std::optional<RecordId> low = bound("SELECT id FROM Taglines ORDER BY id LIMIT 1");
    const std::optional<RecordId> high = bound("SELECT id FROM Taglines ORDER BY id DESC LIMIT 1");
    const std::optional<RecordId> pages = bound("SELECT page_count FROM pragma_page_count()");
    if (!low || !high)
        return;
    const std::uint64_t range = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low) + 1;
    // A bitmap no larger than a sixteenth of the file; a store's ids are at most its rows.
    const bool dense = range / 8 <= std::max<std::uint64_t>(std::uint64_t{1} << 20, pages.value_or(0) * 256);
    std::vector<std::uint64_t> marks(dense ? range / 64 + 1 : 0);
    std::vector<RecordId> sparse;
    {
        RowFeed& rows = feed();                                      // before the statement that names it
        Statement all(db, "SELECT quillory_feed(id) FROM Taglines"); // the planner reads the key index
        auto use = all.use();
        const int rc = rows.run(use.s, [&](sqlite3_value** values) {
            const RecordId id = sqlite3_value_int64(values[0]);
            if (!dense) {
                sparse.push_back(id);
                return true;
            }
            const std::uint64_t at = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(*low);
            if (at >= range) // another program's write inside our snapshot cannot be; a damaged index can
                return false;
            marks[at / 64] |= std::uint64_t{1} << (at % 64);
            return true;
        });
        if (rc != SQLITE_ROW)
            m_connection.fail(ErrorNo::EngineFailure);
    }
    std::sort(sparse.begin(), sparse.end());
    size_t count = sparse.size();
    for (const std::uint64_t word : marks)
        count += static_cast<size_t>(__builtin_popcountll(word));
    fresh.texts.reserve(count, 0);
    for (const RecordId id : sparse)
        fresh.texts.append(id, {});
    for (size_t word = 0; word < marks.size(); ++word)
        for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
            fresh.texts.append(static_cast<RecordId>(static_cast<std::uint64_t>(*low) + word * 64 +
                                                     static_cast<unsigned>(__builtin_ctzll(bits))),
                               {});
}

void TextCopy::load(bool withText) {
    sqlite3* const db = m_connection.handle();
    const PassingThrough once(m_connection); // before the read begins: it asks whether a group is open
    ReadTransaction read(db);
    Copy fresh{CopiedTexts(withText), m_connection.dataVersion(), false};
    if (!withText) {
        listIds(fresh);
    } else {
        reserveAll(db, fresh.texts);
        RowFeed& rows = feed();
        Statement all(db, EveryText);
        auto use = all.use();
        if (rows.run(use.s, appendingTo(fresh.texts)) != SQLITE_ROW)
            m_connection.fail(ErrorNo::EngineFailure);
    }
    fresh.loaded = true;
    m_copy = std::move(fresh);
}

// A copy of the packed ids, less the dead: a purge asks for it after every filter.
PackedIds TextCopy::liveIds() const {
    const CopiedTexts& texts = m_copy.texts;
    PackedIds ids = texts.ids();
    if (texts.liveCount() < texts.entries())
        ids.keepIf([&texts](size_t index) { return texts.live(index); });
    return ids;
}

PackedIds TextCopy::matching(const Pattern& pattern) const {
    const CopiedTexts& texts = m_copy.texts;
    const auto matchRange = [&texts, &pattern](size_t from, size_t to) {
        PackedIds found;
        TextMatcher matcher(pattern);
        matcher.scan(texts, from, to, [&](size_t index) { found.push_back(texts.ids()[index]); });
        return found;
    };
    return inTwoHalves(texts.entries(), matchRange, [](PackedIds& found, const PackedIds& rest) {
        rest.forEachFrom(0, [&found](size_t, RecordId id) {
            found.push_back(id);
            return true;
        });
    });
}

// One walk for all the patterns.
std::vector<std::vector<RecordId>> TextCopy::matchingEach(const PatternSet& patterns) const {
    using Found = std::vector<std::vector<RecordId>>;
    const CopiedTexts& texts = m_copy.texts;
    const auto matchRange = [&texts, &patterns](size_t from, size_t to) {
        Found found(patterns.size());
        std::vector<char> folded;
        PatternSet::Matches matches;
        texts.ids().forEachFrom(from, [&](size_t i, RecordId id) {
            if (i >= to)
                return false;
            if (texts.live(i)) {
                patterns.match(TextMatcher::fold(texts.text(i), texts.ascii(i), folded), matches);
                for (const std::uint32_t pattern : matches.indices())
                    found[pattern].push_back(id);
            }
            return true;
        });
        return found;
    };
    return inTwoHalves(texts.entries(), matchRange, [](Found& found, const Found& rest) {
        for (size_t pattern = 0; pattern < found.size(); ++pattern)
            found[pattern].insert(found[pattern].end(), rest[pattern].begin(), rest[pattern].end());
    });
}

// The set and the copy are both in ascending id order, so one walk pairs them.
std::optional<size_t> TextCopy::firstMatch(const RecordList& set, const Pattern& pattern) const {
    const CopiedTexts& texts = m_copy.texts;
    const PackedIds& ids = texts.ids();
    TextMatcher matcher(pattern);
    size_t index = 0;
    size_t row = 0;
    std::optional<size_t> found;
    set.forEachFrom(0, [&](RecordId id) {
        while (index < ids.size() && ids[index] < id)
            ++index;
        if (index < ids.size() && ids[index] == id && texts.live(index) &&
            matcher.matches(texts.text(index), texts.ascii(index))) {
            found = row;
            return false;
        }
        ++row;
        return true;
    });
    return found;
}

void TextCopy::forEachText(const RecordList& set, const std::function<void(std::string_view utf8)>& visit) const {
    const CopiedTexts& texts = m_copy.texts;
    const PackedIds& ids = texts.ids();
    const auto visitIndex = [&](size_t index) {
        if (texts.live(index))
            visit(texts.text(index));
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
        if (const std::optional<size_t> index = ids.find(id))
            visitIndex(*index);
        return true;
    });
}

size_t TextCopy::bytes() const {
    return m_copy.texts.bytes();
}
