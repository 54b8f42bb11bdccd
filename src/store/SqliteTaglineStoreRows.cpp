// SqliteTaglineStore: the record set, and the rows the views read.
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

// ---- The record set

// The ids whose texts match, in store order. A large copy is matched in two halves at once, the
// upper half on a thread of its own.
std::vector<RecordId> SqliteTaglineStore::matching(const Pattern& pattern) const {
    const auto matchRange = [this, &pattern](size_t from, size_t to) {
        std::vector<RecordId> found;
        std::vector<char> folded;
        for (size_t i = from; i < to; ++i)
            if (m_copy.lengths[i] != Copy::Dead && storedMatches(pattern, m_copy.at(i), folded))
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
        m_texts.clear();
    if (changed || !m_setExact || m_setSource != m_source) {
        std::vector<RecordId> set;
        const auto& ids = m_copy.ids;
        if (whole) {
            set.reserve(ids.size() - m_copy.dead);
            for (size_t i = 0; i < ids.size(); ++i)
                if (m_copy.lengths[i] != Copy::Dead)
                    set.push_back(ids[i]);
        } else {
            set = matching(Pattern(*source.pattern));
        }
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

const std::optional<QString>& SqliteTaglineStore::cachedText(size_t position) const {
    const RecordId id = m_set.at(position);
    auto at = m_texts.find(id);
    if (at == m_texts.end()) {
        readBlock(position);
        at = m_texts.find(id);
    }
    return at->second;
}

// The rows around one the views ask for, in one read transaction: a grid paint or a walk over the
// set then costs one transaction per block instead of one per row. Where the block's ids lie close
// together (the whole store, a broad search) one range scan reads them; otherwise each is looked up.
void SqliteTaglineStore::readBlock(size_t position) const {
    if (m_texts.size() >= TextsKept)
        m_texts.clear();
    const size_t first = position > BlockBehind ? position - BlockBehind : 0;
    std::vector<RecordId> ids;
    m_set.forEachFrom(first, [&](RecordId id) {
        if (!m_texts.contains(id))
            ids.push_back(id);
        return ids.size() < BlockBehind + BlockAhead && first + ids.size() < position + BlockAhead;
    });
    if (ids.empty())
        return;
    ReadTransaction read(m_db);
    if (static_cast<size_t>(ids.back() - ids.front()) < 4 * ids.size()) {
        auto use = m_walk->use();
        sqlite3_bind_int64(use.s, 1, ids.front());
        int rc = sqlite3_step(use.s);
        for (RecordId id : ids) {
            while (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) < id)
                rc = sqlite3_step(use.s);
            if (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) == id)
                m_texts.emplace(id, columnQString(use.s, 1));
            else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                m_texts.emplace(id, std::nullopt);
            else
                fail(ErrorNo::EngineFailure);
        }
        return;
    }
    for (RecordId id : ids) {
        auto use = m_selectText->use();
        sqlite3_bind_int64(use.s, 1, id);
        const int rc = sqlite3_step(use.s);
        if (rc == SQLITE_ROW)
            m_texts.emplace(id, columnQString(use.s, 0));
        else if (rc == SQLITE_DONE)
            m_texts.emplace(id, std::nullopt);
        else
            fail(ErrorNo::EngineFailure);
    }
}

// The text the views showed for a row, or for one they never showed (a bulk edit) the row read
// alone; a null text when it cannot be read.
QString SqliteTaglineStore::shownText(size_t position) const {
    const RecordId id = m_set.at(position);
    if (const auto at = m_texts.find(id); at != m_texts.end())
        return at->second.value_or(QString());
    auto use = m_selectText->use();
    sqlite3_bind_int64(use.s, 1, id);
    return sqlite3_step(use.s) == SQLITE_ROW ? columnQString(use.s, 0) : QString();
}

QString SqliteTaglineStore::textAt(long long row) const {
    if (row < 0 || row >= rowCount())
        return {};
    try {
        return cachedText(static_cast<size_t>(row)).value_or(QString());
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
        m_texts.clear();
    const auto& ids = m_copy.ids;
    const auto visitIndex = [&](size_t index) {
        if (m_copy.lengths[index] != Copy::Dead)
            visit(m_copy.at(index));
    };
    if (m_set.size() * 8 >= ids.size()) {
        // Much of the store: one walk pairs the two ascending lists.
        size_t index = 0;
        m_set.forEachFrom(0, [&](RecordId id) {
            while (index < ids.size() && ids[index] < id)
                ++index;
            if (index < ids.size() && ids[index] == id)
                visitIndex(index);
            return true;
        });
        return;
    }
    m_set.forEachFrom(0, [&](RecordId id) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id)
            visitIndex(static_cast<size_t>(at - ids.begin()));
        return true;
    });
}
