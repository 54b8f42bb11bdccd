// SqliteTaglineStore: the current record and the moves.
#include "SqliteTaglineStore.h"

#include "base/TextFile.h"
#include "store/Pattern.h"
#include "store/RecordSource.h"

#include <sqlite3.h>

// ---- Moves and the rest

void SqliteTaglineStore::MoveFirst() {
    // Observers hear of the move first, then commitEdit writes any pending edit. If commitEdit
    // throws, the cursor has not moved.
    busy();
    commitEdit();
    // On an empty set the cursor stays where it was.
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
    const auto size = static_cast<long long>(m_set.size());
    long long next;
    // Example with three records: On at 2 gives next 3, so the cursor goes AfterLast with pos -1.
    // BeforeFirst goes to 0.
    switch (m_cursor) {
    case Cursor::AfterLast:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::BeforeFirst:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        next = 0;
        break;
    case Cursor::Deleted: // the record that followed the deleted one now holds its position
        // If the deleted record was the last, next equals size and the cursor goes AfterLast.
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
    const auto size = static_cast<long long>(m_set.size());
    long long previous;
    switch (m_cursor) {
    case Cursor::BeforeFirst:
        throw StoreError(ErrorNo::NoCurrentRecord);
    case Cursor::AfterLast:
        if (size == 0)
            throw StoreError(ErrorNo::NoCurrentRecord);
        previous = size - 1;
        break;
    // On and Deleted both step back one. After a delete this lands on the record before the
    // deleted one, and from position 0 the cursor goes BeforeFirst.
    default:
        previous = m_pos - 1;
    }
    m_cursor = previous >= 0 ? Cursor::On : Cursor::BeforeFirst;
    m_pos = previous >= 0 ? previous : -1;
    moved();
}

long long SqliteTaglineStore::AbsolutePosition() const {
    // A pending new record has no position yet, so it reads -1, like a cursor off the records.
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
    // The cursor itself is left as it was. Only the pending flag and the cleared field mark the
    // new record, and the saved cursor remembers where the add began.
    m_cursorBeforeAdd = m_cursor;
    m_posBeforeAdd = m_pos;
    m_pending = true;
    m_field.clear();
    m_fieldBase.clear();
    m_fieldEdited = false;
    m_editRefused = false;
    moved();
}

void SqliteTaglineStore::SaveRecord() {
    busy();
    m_editRefused = false;
    // Writes straight away without commitEdit, and resets the refusal flag first, so the write is
    // attempted afresh.
    writeEdit();
}

void SqliteTaglineStore::setBookmark(RecordId record) {
    busy();
    commitEdit();
    const std::optional<size_t> position = m_set.positionOf(record);
    if (!position)
        throw StoreError(ErrorNo::NoCurrentRecord);
    m_cursor = Cursor::On;
    m_pos = static_cast<long long>(*position);
    moved();
}

void SqliteTaglineStore::Delete() {
    busy();
    if (m_cursor == Cursor::Deleted)
        throw StoreError(ErrorNo::AlreadyDeleted);
    if (m_pending || m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    const auto position = static_cast<size_t>(m_pos);
    const RecordId id = m_set.at(position);
    // The text that was shown, if any, is bound, so the delete needs the row unchanged. When
    // nothing was read, or the row was read as gone, ?2 stays null and any text matches.
    const std::optional<QString>* shown = m_shown.known(id);
    const QByteArray was = shown && *shown ? (*shown)->toUtf8() : QByteArray();
    beginWrite();
    try {
        auto use = m_delete.use();
        sqlite3_bind_int64(use.s, 1, id);
        if (!was.isNull())
            sqlite3_bind_text(use.s, 2, was.constData(), static_cast<int>(was.size()), SQLITE_STATIC);
        if (sqlite3_step(use.s) != SQLITE_DONE)
            throw m_connection.writeError();
        // No row changed: another copy deleted the row or changed its text.
        if (sqlite3_changes(m_connection.handle()) == 0)
            throw StoreError(ErrorNo::AlreadyDeleted, Gone);
    } catch (...) {
        abortWrite();
        throw;
    }
    endWrite();
    // Memory is brought in line only after the write succeeded: the copy, the deletions that
    // prepared results must leave out, the shown texts and, inside a group, the journal that a
    // rollback undoes.
    m_copy.remove(id);
    if (!m_prepared.isEmpty())
        m_deletedSincePrepared.push_back(id);
    m_shown.erase(id);
    if (m_groupDepth > 0)
        m_journal.erased.push_back(id);
    const auto row = static_cast<long long>(position);
    // Observers hear before and after the row leaves the set. m_pos keeps the deleted record's
    // position for MoveNext and MovePrevious.
    notify([row](StoreObserver& o) { o.rowAboutToBeRemoved(row); });
    m_set.erase(position);
    m_cursor = Cursor::Deleted;
    m_fieldEdited = false;
    m_editRefused = false;
    notify([row](StoreObserver& o) { o.rowRemoved(row); });
    moved();
}

void SqliteTaglineStore::FindFirst(const QString& criterion) {
    // Parsed before anything else, so a bad criterion throws with the edit and the cursor
    // untouched.
    const Pattern pattern(parseCriterion(criterion));
    busy();
    commitEdit();
    syncCopy(true);
    // Matched over the current set using the synced copy. With no match the cursor stays and no
    // move is announced.
    const std::optional<size_t> found = m_copy.firstMatch(m_set, pattern);
    m_noMatch = !found;
    if (found) {
        m_cursor = Cursor::On;
        m_pos = static_cast<long long>(*found);
        moved();
    }
}

QString SqliteTaglineStore::Tagline() const {
    if (m_pending)
        return m_fieldEdited ? m_field : QString();
    if (m_cursor != Cursor::On)
        throw StoreError(ErrorNo::NoCurrentRecord);
    const std::optional<QString>& text = m_shown.at(m_set, static_cast<size_t>(m_pos));
    // nullopt means the row was looked up and found missing from the file.
    if (!text)
        throw StoreError(ErrorNo::AlreadyDeleted, Gone);
    return *text;
}

QString SqliteTaglineStore::fieldText() const {
    // An edited field is returned whatever the cursor's state.
    if (m_fieldEdited)
        return m_field;
    if (m_pending || m_cursor != Cursor::On)
        return {};
    return textAt(m_pos);
}

void SqliteTaglineStore::setFieldText(const QString& text) {
    // The base is taken only at the first change of an edit, so later keystrokes keep the text the
    // write must still find. readAlone reads the row even when the views never showed it.
    if (!m_fieldEdited)
        m_fieldBase =
            m_pending || m_cursor != Cursor::On ? QString() : m_shown.readAlone(m_set, static_cast<size_t>(m_pos));
    m_field = TextFile::oneLine(text);
    m_fieldEdited = true;
    m_editRefused = false;
}

bool SqliteTaglineStore::storeIsEmpty() const {
    sqlite3_stmt* any = nullptr;
    // Asks the file, not the record set, so a search that matched nothing does not make the store
    // count as empty.
    if (sqlite3_prepare_v2(m_connection.handle(), "SELECT EXISTS(SELECT 1 FROM Taglines)", -1, &any, nullptr) !=
        SQLITE_OK)
        m_connection.fail(ErrorNo::EngineFailure);
    const int rc = sqlite3_step(any);
    const bool empty = rc == SQLITE_ROW && sqlite3_column_int(any, 0) == 0;
    sqlite3_finalize(any);
    if (rc != SQLITE_ROW)
        m_connection.fail(ErrorNo::EngineFailure);
    return empty;
}
