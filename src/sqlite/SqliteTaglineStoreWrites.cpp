// SqliteTaglineStore: writes, groups and edits.
#include "SqliteTaglineStore.h"

#include "Schema.h"
#include "base/TextFile.h"
#include "store/Pattern.h"

#include <sqlite3.h>

// ---- Writes

void SqliteTaglineStore::beginWrite() {
    if (m_groupDepth > 0 && m_groupOpen)
        return;
    if (!m_connection.exec("BEGIN IMMEDIATE"))
        throw m_connection.writeError();
    m_groupOpen = m_groupDepth > 0;
}

void SqliteTaglineStore::endWrite() {
    if (m_groupDepth > 0)
        return;
    if (!m_connection.exec("COMMIT")) {
        // A commit that fails leaves the transaction open; end it, so the next action starts clean.
        const StoreError error = m_connection.writeError();
        m_connection.exec("ROLLBACK");
        throw error;
    }
}

// After a write step failed: a write of its own is rolled back; a group goes on with its earlier
// writes, unless the engine has rolled its transaction back.
void SqliteTaglineStore::abortWrite() noexcept {
    if (m_groupDepth == 0)
        m_connection.exec("ROLLBACK");
    else if (m_groupOpen && sqlite3_get_autocommit(m_connection.handle()))
        rollBackGroup();
}

void SqliteTaglineStore::beginGroup() {
    if (m_groupDepth++ == 0)
        notify([](StoreObserver& o) { o.groupStarted(); });
}

void SqliteTaglineStore::commitGroup() {
    if (!m_groupOpen)
        return;
    if (!m_connection.exec("COMMIT")) {
        const StoreError error = m_connection.writeError();
        rollBackGroup();
        throw error;
    }
    m_groupOpen = false;
    m_journal = {};
    notify([](StoreObserver& o) { o.groupCommitted(); });
}

void SqliteTaglineStore::endGroup() noexcept {
    if (m_groupDepth == 0 || --m_groupDepth > 0)
        return;
    if (m_groupOpen)
        rollBackGroup();
    m_journal = {};
    notify([](StoreObserver& o) { o.groupEnded(); });
}

// The group's uncommitted writes are undone in the file and in the record set; the copy in memory and
// the texts read are taken from the file again when next needed.
void SqliteTaglineStore::rollBackGroup() noexcept {
    if (!sqlite3_get_autocommit(m_connection.handle()))
        m_connection.exec("ROLLBACK");
    m_groupOpen = false;
    Journal journal = std::move(m_journal);
    m_journal = {};
    m_copy.forget();
    dropPrepared();
    m_shown.clear();
    m_setExact = false;
    if (journal.added.empty() && journal.erased.empty())
        return;
    const std::optional<RecordId> current =
        m_cursor == Cursor::On && !m_set.empty() ? std::optional(m_set.at(static_cast<size_t>(m_pos))) : std::nullopt;
    notify([](StoreObserver& o) { o.recordSetAboutToChange(); });
    m_set.undo(std::move(journal.added), std::move(journal.erased));
    const std::optional<size_t> position = current ? m_set.positionOf(*current) : std::nullopt;
    m_cursor = position ? Cursor::On : Cursor::BeforeFirst;
    m_pos = position ? static_cast<long long>(*position) : -1;
    notify([](StoreObserver& o) { o.recordSetReset(); });
    moved();
}

// Stores text in the record `existing`, which must still hold `expected` when that is not null, or
// in a new record when existing is 0; returns the record.
RecordId SqliteTaglineStore::storeText(RecordId existing, const QString& given, const QString& expected) {
    // A tagline is one line of valid text: a pasted line break would make two at the next export.
    const QString text = TextFile::storable(given);
    if (text.isEmpty())
        throw StoreError(ErrorNo::Cancelled, QStringLiteral("a tagline cannot be empty"));
    const std::string folded = foldText(text);
    const sqlite3_int64 key = Schema::keyOfFolded(folded);
    const QByteArray utf8 = TextFile::toUtf8(text);
    const QByteArray was = expected.toUtf8();
    beginWrite();
    RecordId id = existing;
    try {
        {
            auto use = m_selectByKey.use();
            sqlite3_bind_int64(use.s, 1, key);
            int rc;
            while ((rc = sqlite3_step(use.s)) == SQLITE_ROW)
                if (sqlite3_column_int64(use.s, 0) != existing && foldUtf8(columnText(use.s, 1)) == folded)
                    throw StoreError(ErrorNo::Duplicate);
            if (rc != SQLITE_DONE)
                throw m_connection.writeError();
        }
        const Statement& write = existing ? m_update : m_insert;
        auto use = write.use();
        sqlite3_bind_text(use.s, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
        sqlite3_bind_int64(use.s, 2, key);
        if (existing) {
            sqlite3_bind_int64(use.s, 3, existing);
            if (!expected.isNull())
                sqlite3_bind_text(use.s, 4, was.constData(), static_cast<int>(was.size()), SQLITE_STATIC);
        }
        if (sqlite3_step(use.s) != SQLITE_DONE)
            throw m_connection.writeError();
        if (existing && sqlite3_changes(m_connection.handle()) == 0)
            throw StoreError(ErrorNo::AlreadyDeleted, Gone);
        if (!existing)
            id = sqlite3_last_insert_rowid(m_connection.handle());
    } catch (...) {
        abortWrite();
        throw;
    }
    endWrite();
    m_copy.put(id, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    dropPrepared(); // the text may match a prepared search, or no longer match one
    m_shown.update(id, text);
    m_lastModified = id;
    return id;
}

// Writes a pending new record or an edit of the current one, as SaveRecord does.
void SqliteTaglineStore::writeEdit() {
    try {
        if (m_pending) {
            const RecordId id = storeText(0, m_fieldEdited ? m_field : QString(), QString());
            const auto row = static_cast<long long>(m_set.size());
            notify([row](StoreObserver& o) { o.rowAboutToBeAppended(row); });
            m_set.push_back(id);
            if (m_groupDepth > 0)
                m_journal.added.push_back(id);
            m_setExact = m_setExact && m_setWhole; // a search's set takes it whether or not it matches
            m_pending = false;
            m_cursor = m_cursorBeforeAdd;
            m_pos = m_posBeforeAdd;
            m_fieldEdited = false;
            notify([row](StoreObserver& o) { o.rowAppended(row); });
            return;
        }
        if (m_cursor != Cursor::On)
            throw StoreError(ErrorNo::NoCurrentRecord);
        const RecordId id = m_set.at(static_cast<size_t>(m_pos));
        if (!m_fieldEdited) {
            m_lastModified = id;
            return;
        }
        storeText(id, m_field, m_fieldBase);
        m_fieldEdited = false;
        m_setExact = m_setExact && m_setWhole;
        const long long row = m_pos;
        notify([row](StoreObserver& o) { o.rowChanged(row); });
    } catch (const StoreError& error) {
        // A lock or the disk failing is no refusal of the user's text: an edit or a new tagline stays in
        // the box and the next move writes it again. A new record of a bulk run is given up at the next
        // move, as for any refusal: the rest of its group is rolled back.
        const bool refusal = error.number() != ErrorNo::Locked && error.number() != ErrorNo::WriteFailed;
        if (refusal || (m_pending && m_groupDepth > 0))
            m_editRefused = true;
        throw;
    }
}

// Before the store moves away from a record, an edit of it is written; a pending record that was
// never edited, or an edit the store refused, is dropped.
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

void SqliteTaglineStore::saveEdit() {
    busy();
    commitEdit();
}

void SqliteTaglineStore::discardEdit() {
    m_editRefused = true;
    commitEdit();
}
