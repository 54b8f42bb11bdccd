#include "SqliteTaglineStore.h"

#include "Pattern.h"
#include "RecordSource.h"
#include "base/StoreError.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <unordered_set>

namespace {

constexpr int BusyTimeoutMs = 5000;

const char* const Schema = "CREATE TABLE Taglines(id INTEGER PRIMARY KEY, Tagline TEXT NOT NULL, Key INTEGER NOT NULL);"
                           "CREATE INDEX TaglinesKey ON Taglines(Key);"
                           "CREATE VIEW Query AS SELECT Tagline FROM Taglines ORDER BY id;";

// FNV-1a over the folded text: equal texts in any letter case share a key, so the uniqueness check
// reads only the few rows with that key.
sqlite3_int64 keyOf(const std::string& folded) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folded) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return static_cast<sqlite3_int64>(hash);
}

// Appends the folded text: ASCII, the common case, in a loop the compiler vectorises; any other
// text a character at a time.
void appendFolded(std::string& out, std::string_view text) {
    unsigned char high = 0;
    for (char c : text)
        high |= static_cast<unsigned char>(c);
    if (high >= 0x80) {
        out += foldUtf8(text);
        return;
    }
    const size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        to[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26) ? 32 : 0));
    }
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

} // namespace

struct SqliteTaglineStore::Statement {
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr) != SQLITE_OK)
            throw StoreError(ErrorNo::NotAStore, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(handle); }
    // Resets on leaving scope, so that no statement keeps a read transaction open.
    struct Use {
        sqlite3_stmt* s;
        ~Use() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    };
    Use use() const { return Use{handle}; }
    sqlite3_stmt* handle = nullptr;
};

std::unique_ptr<SqliteTaglineStore> SqliteTaglineStore::open(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") + why);
    }
    try {
        return std::unique_ptr<SqliteTaglineStore>(new SqliteTaglineStore(db));
    } catch (const StoreError& error) {
        // The first read of the schema finds a damaged file; name it, as a missing one is named.
        const int code = sqlite3_errcode(db);
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        if (error.number() != ErrorNo::NotAStore)
            throw;
        const QString file = QFileInfo(path).absoluteFilePath();
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            throw StoreError(ErrorNo::NotAStore, QStringLiteral("%1 is damaged: %2").arg(file, why));
        throw StoreError(ErrorNo::NotAStore, QStringLiteral("%1: %2").arg(file, why));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

SqliteTaglineStore::SqliteTaglineStore(sqlite3* db) : m_db(db) {
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // The rollback journal works on network shares, where a write-ahead log does not.
    sqlite3_exec(m_db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    Statement check(m_db, "SELECT Tagline FROM Query LIMIT 0");
    m_selectText = std::make_unique<Statement>(m_db, "SELECT Tagline FROM Taglines WHERE id = ?");
    m_selectByKey = std::make_unique<Statement>(m_db, "SELECT id, Tagline FROM Taglines WHERE Key = ?");
    m_insert = std::make_unique<Statement>(m_db, "INSERT INTO Taglines(Tagline, Key) VALUES(?, ?)");
    m_update = std::make_unique<Statement>(m_db, "UPDATE Taglines SET Tagline = ?, Key = ? WHERE id = ?");
    m_delete = std::make_unique<Statement>(m_db, "DELETE FROM Taglines WHERE id = ?");
    m_dataVersion = std::make_unique<Statement>(m_db, "PRAGMA data_version");
}

SqliteTaglineStore::~SqliteTaglineStore() {
    busy();
    notify([](StoreObserver& o) { o.storeClosing(); });
    m_selectText.reset();
    m_selectByKey.reset();
    m_insert.reset();
    m_update.reset();
    m_delete.reset();
    m_dataVersion.reset();
    sqlite3_close(m_db);
}

void SqliteTaglineStore::create(const QString& path, const QStringList& taglines) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, why);
    }
    auto check = [db](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            throw StoreError(ErrorNo::EngineFailure, why);
        }
    };
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    check(sqlite3_exec(db, Schema, nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO Taglines(Tagline, Key) VALUES(?, ?)", -1, &insert, nullptr));
    // The same rules as for every later write: no empty text, no text twice in any letter case.
    std::unordered_set<std::string> seen;
    for (const QString& tagline : taglines) {
        std::string folded = foldText(tagline);
        if (tagline.isEmpty() || !seen.insert(folded).second)
            continue;
        const QByteArray text = TextFile::toUtf8(tagline);
        sqlite3_bind_text(insert, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, keyOf(folded));
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(insert);
            check(rc);
        }
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

void SqliteTaglineStore::CompactDatabase(const QString& source, const QString& destination, const QString&) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(source);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw StoreError(ErrorNo::CannotOpen, why);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_stmt* vacuum = nullptr;
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray target = QFile::encodeName(destination);
        sqlite3_bind_text(vacuum, 1, target.constData(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum);
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw StoreError(ErrorNo::EngineFailure, why);
}

void SqliteTaglineStore::fail(int number) const {
    throw StoreError(number, QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteTaglineStore::commit() {
    // A commit that fails leaves the transaction open; end it, so the next action starts clean.
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreError(ErrorNo::EngineFailure, why);
    }
}

void SqliteTaglineStore::exec(const char* sql) {
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(ErrorNo::EngineFailure);
}

template <typename F> void SqliteTaglineStore::notify(F f) {
    // A copy, since an observer may leave while it is told.
    const std::vector<StoreObserver*> observers = m_observers;
    for (StoreObserver* observer : observers)
        f(*observer);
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
    std::erase(m_observers, observer);
}

long long SqliteTaglineStore::dataVersion() {
    auto use = m_dataVersion->use();
    if (sqlite3_step(use.s) != SQLITE_ROW)
        fail(ErrorNo::EngineFailure);
    return sqlite3_column_int64(use.s, 0);
}

void SqliteTaglineStore::syncFolded(bool withText) {
    const bool current = m_folded.loaded && dataVersion() == m_folded.dataVersion;
    if (!current || (withText && !m_folded.textLoaded))
        loadFolded(withText);
}

// The whole store's ids come from the small key index and are sorted here: a tenth of the pages
// that a walk of the table would read. Texts are read only when a search first needs them.
void SqliteTaglineStore::loadFolded(bool withText) {
    exec("BEGIN");
    Folded fresh;
    try {
        fresh.dataVersion = dataVersion();
        {
            Statement size(m_db, "SELECT coalesce(max(id), 0), (SELECT page_count * page_size FROM "
                                 "pragma_page_count(), pragma_page_size()) FROM Taglines");
            auto use = size.use();
            if (sqlite3_step(use.s) == SQLITE_ROW) {
                // Room for the largest possible store up front: growing 70 MB by doubling costs more than reading it.
                const auto rows = static_cast<size_t>(sqlite3_column_int64(use.s, 0));
                fresh.ids.reserve(rows);
                if (withText) {
                    fresh.offsets.reserve(rows);
                    fresh.lengths.reserve(rows);
                    fresh.text.reserve(static_cast<size_t>(sqlite3_column_int64(use.s, 1)));
                }
            }
        }
        Statement all(m_db, withText ? "SELECT id, Tagline FROM Taglines ORDER BY id"
                                     : "SELECT id FROM Taglines INDEXED BY TaglinesKey");
        auto use = all.use();
        int rc;
        while ((rc = sqlite3_step(use.s)) == SQLITE_ROW) {
            fresh.ids.push_back(sqlite3_column_int64(use.s, 0));
            if (!withText)
                continue;
            const std::string_view text = columnText(use.s, 1);
            const size_t start = fresh.text.size();
            fresh.offsets.push_back(start);
            appendFolded(fresh.text, text);
            fresh.lengths.push_back(static_cast<std::uint32_t>(fresh.text.size() - start));
        }
        if (rc != SQLITE_DONE)
            fail(ErrorNo::EngineFailure);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
    if (!withText)
        std::sort(fresh.ids.begin(), fresh.ids.end());
    fresh.loaded = true;
    fresh.textLoaded = withText;
    m_folded = std::move(fresh);
}

std::string_view SqliteTaglineStore::foldedAt(size_t index) const {
    return std::string_view(m_folded.text).substr(m_folded.offsets[index], m_folded.lengths[index]);
}

void SqliteTaglineStore::setFolded(RecordId id, const std::string& folded) {
    if (!m_folded.loaded)
        return;
    auto& ids = m_folded.ids;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const size_t index = static_cast<size_t>(at - ids.begin());
    if (at == ids.end() || *at != id) {
        if (at != ids.end()) {
            // A reused id below the highest one: rebuild at the next Refresh rather than shift.
            m_folded.loaded = false;
            return;
        }
        ids.push_back(id);
        if (m_folded.textLoaded) {
            m_folded.offsets.push_back(0);
            m_folded.lengths.push_back(0);
        }
    }
    if (!m_folded.textLoaded)
        return;
    m_folded.offsets[index] = m_folded.text.size();
    m_folded.lengths[index] = static_cast<std::uint32_t>(folded.size());
    m_folded.text += folded;
}

void SqliteTaglineStore::Refresh() {
    const RecordSource source = parseRecordSource(m_source);
    busy();
    syncFolded(source.pattern.has_value());
    m_pending = false;
    m_fieldEdited = false;
    m_editRefused = false;
    std::vector<RecordId> set;
    if (!source.pattern) {
        set = m_folded.ids;
    } else {
        const Pattern pattern(*source.pattern);
        for (size_t i = 0; i < m_folded.ids.size(); ++i)
            if (pattern.matches(foldedAt(i)))
                set.push_back(m_folded.ids[i]);
    }
    notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
    m_set = std::move(set);
    m_cursor = m_set.empty() ? Cursor::BeforeFirst : Cursor::On;
    m_pos = m_set.empty() ? -1 : 0;
    notify([](StoreObserver& o) { o.recordSetReset(); });
    moved();
}

QString SqliteTaglineStore::readText(RecordId id) const {
    auto use = m_selectText->use();
    sqlite3_bind_int64(use.s, 1, id);
    const int rc = sqlite3_step(use.s);
    if (rc == SQLITE_ROW) {
        const std::string_view text = columnText(use.s, 0);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (rc == SQLITE_DONE)
        throw StoreError(ErrorNo::AlreadyDeleted);
    fail(ErrorNo::EngineFailure);
}

QString SqliteTaglineStore::textAt(long long row) const {
    if (row < 0 || row >= rowCount())
        return {};
    try {
        return readText(m_set[static_cast<size_t>(row)]);
    } catch (const StoreError&) {
        return {};
    }
}

// Stores text in the record `existing`, or in a new record when it is 0; returns the record.
RecordId SqliteTaglineStore::storeText(RecordId existing, const QString& text) {
    if (text.isEmpty())
        throw StoreError(ErrorNo::Cancelled, QStringLiteral("a tagline cannot be empty"));
    const std::string folded = foldText(text);
    const sqlite3_int64 key = keyOf(folded);
    const QByteArray utf8 = TextFile::toUtf8(text);
    exec("BEGIN IMMEDIATE");
    try {
        {
            auto use = m_selectByKey->use();
            sqlite3_bind_int64(use.s, 1, key);
            int rc;
            while ((rc = sqlite3_step(use.s)) == SQLITE_ROW)
                if (sqlite3_column_int64(use.s, 0) != existing && foldUtf8(columnText(use.s, 1)) == folded)
                    throw StoreError(ErrorNo::Duplicate);
            if (rc != SQLITE_DONE)
                fail(ErrorNo::EngineFailure);
        }
        const Statement& write = existing ? *m_update : *m_insert;
        auto use = write.use();
        sqlite3_bind_text(use.s, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
        sqlite3_bind_int64(use.s, 2, key);
        if (existing)
            sqlite3_bind_int64(use.s, 3, existing);
        if (sqlite3_step(use.s) != SQLITE_DONE)
            fail(ErrorNo::Cancelled);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
    const RecordId id = existing ? existing : sqlite3_last_insert_rowid(m_db);
    setFolded(id, folded);
    m_lastModified = id;
    return id;
}

// Writes a pending new record or an edit of the current one, as SaveRecord does.
void SqliteTaglineStore::writeEdit() {
    try {
        if (m_pending) {
            storeText(0, m_fieldEdited ? m_field : QString());
            notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
            m_set.push_back(m_lastModified);
            m_pending = false;
            m_cursor = m_cursorBeforeAdd;
            m_pos = m_posBeforeAdd;
            m_fieldEdited = false;
            notify([](StoreObserver& o) { o.recordSetReset(); });
            return;
        }
        if (m_cursor != Cursor::On)
            throw StoreError(ErrorNo::NoCurrentRecord);
        const RecordId id = m_set[static_cast<size_t>(m_pos)];
        if (!m_fieldEdited) {
            m_lastModified = id;
            return;
        }
        storeText(id, m_field);
        m_fieldEdited = false;
        const long long row = m_pos;
        notify([row](StoreObserver& o) { o.rowChanged(row); });
    } catch (const StoreError&) {
        m_editRefused = true;
        throw;
    }
}

// Before the store moves away from a record, an edit of it is written; a pending record that was
// never edited, or an edit the store already refused, is dropped.
void SqliteTaglineStore::commitEdit() {
    if (m_editRefused || (m_pending && !m_fieldEdited)) {
        if (m_pending) {
            m_pending = false;
            m_cursor = m_cursorBeforeAdd;
            m_pos = m_posBeforeAdd;
        }
        m_fieldEdited = false;
        m_editRefused = false;
        return;
    }
    if (m_fieldEdited)
        writeEdit();
}

void SqliteTaglineStore::MoveFirst() {
    busy();
    commitEdit();
    if (m_set.empty())
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = 0;
    moved();
}

void SqliteTaglineStore::MoveLast() {
    busy();
    commitEdit();
    if (m_set.empty())
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = static_cast<long long>(m_set.size()) - 1;
    moved();
}

void SqliteTaglineStore::MoveNext() {
    busy();
    commitEdit();
    const long long size = static_cast<long long>(m_set.size());
    long long next;
    switch (m_cursor) {
    case Cursor::AfterLast:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::BeforeFirst:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        next = 0;
        break;
    case Cursor::Deleted: // the record that followed the deleted one now holds its position
        next = m_pos;
        break;
    default:
        next = m_pos + 1;
    }
    m_cursor = next < size ? Cursor::On : Cursor::AfterLast;
    m_pos = next < size ? next : -1;
    moved();
}

void SqliteTaglineStore::MovePrevious() {
    busy();
    commitEdit();
    const long long size = static_cast<long long>(m_set.size());
    long long previous;
    switch (m_cursor) {
    case Cursor::BeforeFirst:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::AfterLast:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        previous = size - 1;
        break;
    default:
        previous = m_pos - 1;
    }
    m_cursor = previous >= 0 ? Cursor::On : Cursor::BeforeFirst;
    m_pos = previous >= 0 ? previous : -1;
    moved();
}

long long SqliteTaglineStore::AbsolutePosition() const {
    return m_cursor == Cursor::On && !m_pending ? m_pos : -1;
}

void SqliteTaglineStore::setAbsolutePosition(long long position) {
    busy();
    commitEdit();
    if (position < 0 || position >= static_cast<long long>(m_set.size()))
        throw StoreError(ErrorNo::NoSuchPosition);
    m_cursor = Cursor::On;
    m_pos = position;
    moved();
}

void SqliteTaglineStore::AddNew() {
    busy();
    commitEdit();
    m_cursorBeforeAdd = m_cursor;
    m_posBeforeAdd = m_pos;
    m_pending = true;
    m_field.clear();
    m_fieldEdited = false;
    m_editRefused = false;
    moved();
}

void SqliteTaglineStore::SaveRecord() {
    busy();
    m_editRefused = false;
    writeEdit();
}

void SqliteTaglineStore::setBookmark(RecordId record) {
    busy();
    commitEdit();
    // Newly stored records sit at the end, so the search starts there.
    const auto at = std::find(m_set.rbegin(), m_set.rend(), record);
    if (at == m_set.rend())
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = static_cast<long long>(m_set.rend() - at) - 1;
    moved();
}

void SqliteTaglineStore::Delete() {
    busy();
    if (m_cursor == Cursor::Deleted)
        throw StoreError(ErrorNo::AlreadyDeleted);
    if (m_pending || m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    const RecordId id = m_set[static_cast<size_t>(m_pos)];
    {
        auto use = m_delete->use();
        sqlite3_bind_int64(use.s, 1, id);
        if (sqlite3_step(use.s) != SQLITE_DONE)
            fail(ErrorNo::EngineFailure);
    }
    if (m_folded.loaded) {
        auto& ids = m_folded.ids;
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at != ids.end() && *at == id) {
            const auto index = at - ids.begin();
            ids.erase(at);
            if (m_folded.textLoaded) {
                m_folded.offsets.erase(m_folded.offsets.begin() + index);
                m_folded.lengths.erase(m_folded.lengths.begin() + index);
            }
        }
    }
    notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
    m_set.erase(m_set.begin() + m_pos);
    m_cursor = Cursor::Deleted;
    m_fieldEdited = false;
    m_editRefused = false;
    notify([](StoreObserver& o) { o.recordSetReset(); });
    moved();
}

void SqliteTaglineStore::FindFirst(const QString& criterion) {
    const Pattern pattern(parseCriterion(criterion));
    busy();
    commitEdit();
    if (!m_folded.textLoaded)
        syncFolded(true);
    // The set and the folded copy are both in ascending id order, so one walk pairs them.
    size_t index = 0;
    const auto& ids = m_folded.ids;
    for (size_t row = 0; row < m_set.size(); ++row) {
        const RecordId id = m_set[row];
        while (index < ids.size() && ids[index] < id)
            ++index;
        if (index < ids.size() && ids[index] == id && pattern.matches(foldedAt(index))) {
            m_noMatch = false;
            m_cursor = Cursor::On;
            m_pos = static_cast<long long>(row);
            moved();
            return;
        }
    }
    m_noMatch = true;
}

QString SqliteTaglineStore::Tagline() const {
    if (m_pending)
        return m_fieldEdited ? m_field : QString();
    if (m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    return readText(m_set[static_cast<size_t>(m_pos)]);
}

QString SqliteTaglineStore::fieldText() const {
    if (m_fieldEdited)
        return m_field;
    if (m_pending || m_cursor != Cursor::On)
        return {};
    try {
        return readText(m_set[static_cast<size_t>(m_pos)]);
    } catch (const StoreError&) {
        return {};
    }
}

void SqliteTaglineStore::setFieldText(const QString& text) {
    m_field = text;
    m_fieldEdited = true;
    m_editRefused = false;
}

bool SqliteTaglineStore::storeIsEmpty() const {
    sqlite3_stmt* any = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT EXISTS(SELECT 1 FROM Taglines)", -1, &any, nullptr) != SQLITE_OK)
        fail(ErrorNo::EngineFailure);
    const int rc = sqlite3_step(any);
    const bool empty = rc == SQLITE_ROW && sqlite3_column_int(any, 0) == 0;
    sqlite3_finalize(any);
    if (rc != SQLITE_ROW)
        fail(ErrorNo::EngineFailure);
    return empty;
}
