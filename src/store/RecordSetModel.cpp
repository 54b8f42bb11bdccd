#include "RecordSetModel.h"

RecordSetModel::RecordSetModel(EventRunner runner, QObject* parent)
    : QAbstractTableModel(parent), m_run(std::move(runner)) {}

RecordSetModel::~RecordSetModel() {
    setStore(nullptr);
}

void RecordSetModel::setStore(TaglineStore* store) {
    beginResetModel();
    if (m_store)
        m_store->removeObserver(this);
    m_store = store;
    if (m_store)
        m_store->addObserver(this);
    endResetModel();
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_store)
        return 0;
    return static_cast<int>(m_store->rowCount()) + 1;
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    if (!m_store || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_store->textAt(index.row());
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Vertical || role != Qt::DisplayRole || !m_store)
        return {};
    if (section == m_store->rowCount())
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
    if (row < m_store->rowCount() && text == m_store->textAt(row))
        return false;
    m_run([row, text](TaglineStore& store) {
        if (row >= store.rowCount())
            store.AddNew();
        else
            store.setAbsolutePosition(row);
        store.setFieldText(text);
        store.SaveRecord();
    });
    return true;
}

bool RecordSetModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (!m_store || parent.isValid() || count <= 0 || row < 0 || row + count > m_store->rowCount())
        return false;
    m_run([row, count](TaglineStore& store) {
        for (int i = 0; i < count; ++i) {
            store.setAbsolutePosition(row);
            store.Delete();
        }
    });
    return true;
}

void RecordSetModel::recordSetAboutToChange() {
    if (!m_resetting) {
        m_resetting = true;
        beginResetModel();
    }
}

void RecordSetModel::recordSetReset() {
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    }
}

void RecordSetModel::rowChanged(long long row) {
    const QModelIndex at = index(static_cast<int>(row), 0);
    emit dataChanged(at, at);
}

void RecordSetModel::storeClosing() {
    beginResetModel();
    m_store = nullptr;
    m_resetting = false;
    endResetModel();
}

void RecordSetModel::currentChanged() {
    if (m_resetting || !m_store)
        return;
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    emit currentRowChanged(static_cast<int>(m_store->AbsolutePosition()));
}
