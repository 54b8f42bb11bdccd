// SqliteTaglineStore: opening and closing, observers, the record set and the rows the views read.
#include "SqliteTaglineStore.h"

#include <QSet>

#include "Maintenance.h"
#include "Schema.h"
#include "base/StoreError.h"
#include "store/Pattern.h"
#include "store/PatternSet.h"
#include "store/RecordSource.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

std::int64_t SqliteTaglineStore::keyOf(QStringView text) {
    return Schema::keyOfFolded(foldText(text));
}

StoreFiles SqliteTaglineStore::files() {
    return {[](const QString& path) -> std::unique_ptr<TaglineStore> { return open(path); }, Maintenance::vacuum};
}

void SqliteTaglineStore::create(const QString& path, const QStringList& taglines) {
    Schema::create(path, taglines);
}

std::unique_ptr<SqliteTaglineStore> SqliteTaglineStore::open(const QString& path, const char* vfs) {
    return std::unique_ptr<SqliteTaglineStore>(new SqliteTaglineStore(path, vfs));
}

bool SqliteTaglineStore::readyToUse(Connection& connection) {
    // The rollback journal works on network shares, where a write-ahead log does not.
    connection.exec("PRAGMA journal_mode=DELETE");
    // Room for a group's dirty pages: a smaller cache spills them to the file before the commit,
    // which costs a sync of the journal and writes the same pages again at the next group.
    connection.exec("PRAGMA cache_size = -8192");
    Schema::check(connection);
    return Schema::prepareForWriting(connection);
}

SqliteTaglineStore::SqliteTaglineStore(const QString& path, const char* vfs)
    : m_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs), m_readOnly(readyToUse(m_connection)),
      m_selectByKey(m_connection.handle(), "SELECT id, Tagline FROM Taglines WHERE Key = ?"),
      m_insert(m_connection.handle(), "INSERT INTO Taglines(Tagline, Key) VALUES(?1, ?2)"),
      // An update or a deletion must find the row as it was shown, or another copy has been at it.
      m_update(m_connection.handle(),
               "UPDATE Taglines SET Tagline = ?1, Key = ?2 WHERE id = ?3 AND (?4 IS NULL OR Tagline = ?4)"),
      m_delete(m_connection.handle(), "DELETE FROM Taglines WHERE id = ?1 AND (?2 IS NULL OR Tagline = ?2)"),
      m_copy(m_connection), m_shown(m_connection), m_vfs(vfs) {}

void SqliteTaglineStore::loadTextsInBackground() {
    m_copy.startLoading(m_vfs);
}

SqliteTaglineStore::~SqliteTaglineStore() {
    busy();
    try {
        commitEdit(); // the last chance for an edit that saveEdit was not asked to write
    } catch (const std::exception&) {
    }
    if (m_groupOpen)
        m_connection.exec("ROLLBACK");
    m_copy.stopLoading();
    notify([](StoreObserver& o) { o.storeClosing(); });
}

void SqliteTaglineStore::setLockWait(int milliseconds) {
    Connection::setLockWait(milliseconds);
}

void SqliteTaglineStore::setBusyTimeout(int milliseconds) {
    m_connection.waitForLock(milliseconds);
}

void SqliteTaglineStore::busy() {
    notify([](StoreObserver& o) { o.storeBusy(); });
}

void SqliteTaglineStore::moved() {
    notify([](StoreObserver& o) { o.currentChanged(); });
}

void SqliteTaglineStore::addObserver(StoreObserver* observer) {
    m_observers.push_back(observer);
}

void SqliteTaglineStore::removeObserver(StoreObserver* observer) {
    if (m_notifying == 0)
        std::erase(m_observers, observer);
    else {
        std::replace(m_observers.begin(), m_observers.end(), observer, static_cast<StoreObserver*>(nullptr));
        m_observerLeft = true;
    }
}

size_t SqliteTaglineStore::memoryUse() const {
    size_t prepared = m_deletedSincePrepared.capacity() * sizeof(RecordId);
    for (const std::vector<RecordId>& ids : m_prepared)
        prepared += ids.capacity() * sizeof(RecordId);
    return m_set.bytes() + m_copy.bytes() + m_shown.bytes() + prepared;
}

// Brings the copy up to the file. Another copy changed the file: whoever reloaded the copy, the record
// set may be out of date, and the next Refresh must build it again.
bool SqliteTaglineStore::syncCopy(bool withText) {
    if (!m_copy.sync(withText))
        return false;
    m_setExact = false;
    dropPrepared();
    return true;
}

void SqliteTaglineStore::dropPrepared() {
    m_prepared.clear();
    m_deletedSincePrepared = {};
    m_deletedSorted = 0;
}

// ---- The record set

void SqliteTaglineStore::Refresh() {
    const RecordSource source = parseRecordSource(m_source);
    busy();
    commitEdit();
    m_pending = false;
    m_fieldEdited = false;
    m_editRefused = false;
    const bool whole = !source.pattern.has_value();
    const bool changed = syncCopy(!whole);
    if (changed)
        m_shown.clear();
    if (changed || !m_setExact || m_setSource != m_source) {
        PackedIds set = whole ? m_copy.liveIds() : searchResult(*source.pattern);
        notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
        m_set = RecordList(std::move(set));
        m_setExact = true;
        m_setWhole = whole;
        m_setSource = m_source;
        m_cursor = m_set.empty() ? Cursor::BeforeFirst : Cursor::On;
        m_pos = m_set.empty() ? -1 : 0;
        notify([](StoreObserver& o) { o.recordSetReset(); });
    } else {
        // Nothing but our own changes since the set was built, and it holds them already.
        m_cursor = m_set.empty() ? Cursor::BeforeFirst : Cursor::On;
        m_pos = m_set.empty() ? -1 : 0;
    }
    moved();
}

// The searches are matched in one walk of the copy, brought up to the file first, as a Refresh would.
void SqliteTaglineStore::prepareSearches(const QStringList& recordSources) {
    dropPrepared();
    QStringList sources;
    QStringList patterns;
    // A set, not a search of the list: a purge hands over a search for each of its filters, and a
    // list of a hundred thousand filters made this step quadratic, the window frozen for minutes.
    QSet<QString> seen;
    for (const QString& text : recordSources) {
        try {
            const RecordSource source = parseRecordSource(text);
            if (source.pattern && !seen.contains(text)) {
                seen.insert(text);
                sources << text;
                patterns << *source.pattern;
            }
        } catch (const StoreError&) {
            // Its Refresh fails as it would have.
        }
    }
    if (sources.isEmpty())
        return;
    busy();
    try {
        if (syncCopy(true))
            m_shown.clear();
    } catch (const StoreError&) {
        return; // met again, and told, by the Refresh that needs the copy
    }
    std::vector<std::vector<RecordId>> found = m_copy.matchingEach(PatternSet(patterns));
    for (qsizetype i = 0; i < sources.size(); ++i)
        m_prepared.insert(sources[i], std::move(found[static_cast<size_t>(i)]));
}

PackedIds SqliteTaglineStore::searchResult(const QString& pattern) {
    const auto prepared = m_prepared.find(m_source);
    if (prepared == m_prepared.end())
        return m_copy.matching(Pattern(pattern));
    const std::vector<RecordId> found = std::move(prepared.value());
    m_prepared.erase(prepared);
    std::vector<RecordId>& deleted = m_deletedSincePrepared;
    const auto unsorted = deleted.begin() + static_cast<std::ptrdiff_t>(m_deletedSorted);
    std::sort(unsorted, deleted.end());
    std::inplace_merge(deleted.begin(), unsorted, deleted.end());
    m_deletedSorted = deleted.size();
    // Both ascending: the result is in store order.
    PackedIds ids;
    ids.reserve(found.size());
    auto gone = deleted.begin();
    for (const RecordId id : found) {
        while (gone != deleted.end() && *gone < id)
            ++gone;
        if (gone == deleted.end() || *gone != id)
            ids.push_back(id);
    }
    if (m_prepared.isEmpty())
        dropPrepared();
    return ids;
}

QString SqliteTaglineStore::textAt(long long row) const {
    if (row < 0 || row >= RecordCount())
        return {};
    try {
        return m_shown.at(m_set, static_cast<size_t>(row)).value_or(QString());
    } catch (const StoreError&) {
        return {};
    }
}

void SqliteTaglineStore::forEachText(const std::function<void(std::string_view utf8)>& visit) {
    if (m_set.empty())
        return;
    // The copy, brought up to the file first, is one state of the store: the texts come from
    // memory without another pass over the file, and a record another copy deleted is not in it.
    if (syncCopy(true))
        m_shown.clear();
    m_copy.forEachText(m_set, visit);
}
