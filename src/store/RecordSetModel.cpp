/*
 * Shows the store's records as table rows plus a last row for adding, and turns StoreObserver
 * notifications into Qt's begin/end model calls. Between groupStarted and groupEnded the row count
 * stays fixed and any change only sets m_stale, so the group ends in at most one reset. Edits from
 * the grid are handed to the runner rather than made here. m_marked and m_pendingMarked remember
 * the header marks last shown, so refreshMarks signals only the rows whose marks changed.
 */
#include "RecordSetModel.h"

#include <algorithm>
#include <cstdlib>

RecordSetModel::RecordSetModel(EventRunner runner, QObject* parent)
    : QAbstractTableModel(parent), m_run(std::move(runner)) {}

RecordSetModel::~RecordSetModel() {
    // Detaching here stops the store from notifying this model after it is gone.
    setStore(nullptr);
}

void RecordSetModel::setStore(TaglineStore* store) {
    beginResetModel();
    if (m_store)
        m_store->removeObserver(this);
    m_store = store;
    // A group begun on the old store does not carry over to the new one.
    m_frozen = false;
    if (m_store)
        m_store->addObserver(this);
    endResetModel();
    // Run after the reset, so the remembered marks belong to the new store.
    remark();
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_store)
        return 0;
    // The frozen count keeps rows stable during a group; the extra row is the one for adding.
    return (m_frozen ? m_frozenRows : static_cast<int>(m_store->RecordCount())) + 1;
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    // The row for adding has no text.
    if (!m_store || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.row() >= rowCount() - 1)
        return {};
    return m_store->textAt(index.row());
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Vertical || role != Qt::DisplayRole || !m_store)
        return {};
    if (section == rowCount() - 1)
        return m_store->hasPendingRecord() ? QStringLiteral("\u270E") : QStringLiteral("*");
    return section == m_store->AbsolutePosition() ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_store || !index.isValid() || role != Qt::EditRole)
        return false;
    const long long row = index.row();
    const QString text = value.toString();
    // Text that is unchanged on an existing row saves nothing and reports no change.
    if (row < m_store->RecordCount() && text == m_store->textAt(row))
        return false;
    // Captures by value; a row at or past the record count adds a new record, and any other row
    // moves to that record before setting and saving the text.
    m_run([row, text](TaglineStore& store) {
        if (row >= store.RecordCount())
            store.AddNew();
        else
            store.setAbsolutePosition(row);
        store.setFieldText(text);
        store.SaveRecord();
    });
    // Returns true once the change is handed over, whatever it later does.
    return true;
}

void RecordSetModel::recordSetAboutToChange() {
    if (m_frozen) {
        m_stale = true;
        return;
    }
    // m_resetting makes repeated notices before one recordSetReset begin only one reset.
    if (!m_resetting) {
        m_resetting = true;
        beginResetModel();
    }
}

void RecordSetModel::recordSetReset() {
    // Only a reset that was begun is ended, so begin and end stay paired.
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
        remark();
    }
}

void RecordSetModel::rowAboutToBeRemoved(long long row) {
    // While frozen, row changes are not signalled one by one; m_stale makes groupEnded reset.
    if (m_frozen) {
        m_stale = true;
        return;
    }
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
}

void RecordSetModel::rowRemoved(long long row) {
    if (m_frozen)
        return;
    endRemoveRows();
    // Keeps m_marked on the same record as rows shift. Example: marked 5, row 2 removed, so marked
    // becomes 4.
    if (m_marked == row)
        m_marked = -1;
    else if (m_marked > row)
        --m_marked;
}

void RecordSetModel::rowAboutToBeAppended(long long row) {
    if (m_frozen) {
        m_stale = true;
        return;
    }
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
}

void RecordSetModel::rowAppended(long long) {
    if (!m_frozen)
        endInsertRows();
}

void RecordSetModel::rowChanged(long long row) {
    // Rows at or past the row for adding have nothing to repaint.
    if (row >= rowCount() - 1)
        return;
    const QModelIndex at = index(static_cast<int>(row), 0);
    emit dataChanged(at, at);
}

void RecordSetModel::groupStarted() {
    if (!m_store)
        return;
    // Snapshot of the count that rowCount reports until the group ends.
    m_frozenRows = static_cast<int>(m_store->RecordCount());
    m_frozen = true;
    m_stale = false;
}

void RecordSetModel::groupEnded() {
    if (!m_frozen)
        return;
    // With nothing changed in the group, the fixed count is still right and no reset is needed.
    if (!m_stale) {
        m_frozen = false;
        return;
    }
    beginResetModel();
    m_frozen = false;
    m_stale = false;
    endResetModel();
    remark();
}

void RecordSetModel::storeClosing() {
    beginResetModel();
    m_store = nullptr;
    // Cleared so a later recordSetReset cannot end a reset that no longer exists.
    m_resetting = false;
    m_frozen = false;
    endResetModel();
}

int RecordSetModel::markedRow() const {
    const long long position = m_store ? m_store->AbsolutePosition() : -1;
    // Gives -1 when there is no store or the position is not a record row.
    return position < rowCount() - 1 ? static_cast<int>(position) : -1;
}

void RecordSetModel::remark() {
    m_marked = markedRow();
    m_pendingMarked = m_store && m_store->hasPendingRecord();
}

void RecordSetModel::refreshMarks() {
    if (m_resetting || !m_store)
        return;
    const int marked = markedRow();
    // The remembered row may be gone after rows shrank; it is dropped so no signal names it.
    if (m_marked >= rowCount())
        m_marked = -1;
    if (marked != m_marked) {
        // Adjacent rows share one signal. Example: 4 to 5 signals rows 4 through 5.
        if (m_marked >= 0 && marked >= 0 && std::abs(marked - m_marked) == 1) {
            emit headerDataChanged(Qt::Vertical, std::min(marked, m_marked), std::max(marked, m_marked));
        } else {
            if (m_marked >= 0)
                emit headerDataChanged(Qt::Vertical, m_marked, m_marked);
            if (marked >= 0)
                emit headerDataChanged(Qt::Vertical, marked, marked);
        }
        m_marked = marked;
    }
    const bool pending = m_store->hasPendingRecord();
    if (pending != m_pendingMarked) {
        const int last = rowCount() - 1;
        emit headerDataChanged(Qt::Vertical, last, last);
        m_pendingMarked = pending;
    }
}
