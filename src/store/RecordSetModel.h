#pragma once

#include "TaglineStore.h"

#include <QAbstractTableModel>
#include <functional>

// The record set as one column bound to Tagline, with a last empty row for adding in place. Rows
// are read from the store as the view asks for them, so a million records cost no copy.
class RecordSetModel : public QAbstractTableModel, public StoreObserver {
    Q_OBJECT
public:
    // Runs a change the user made in the grid; engine errors are reported by the runner.
    using EventRunner = std::function<void(const std::function<void(TaglineStore&)>&)>;

    explicit RecordSetModel(EventRunner runner, QObject* parent = nullptr);
    ~RecordSetModel() override;

    void setStore(TaglineStore* store);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    void recordSetAboutToChange() override;
    void recordSetReset() override;
    void rowChanged(long long row) override;
    void currentChanged() override;
    void storeClosing() override;
    TaglineStore* store() const { return m_store; }

signals:
    void currentRowChanged(int row);

private:
    TaglineStore* m_store = nullptr;
    EventRunner m_run;
    bool m_resetting = false;
};
