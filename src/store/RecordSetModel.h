#pragma once

#include "TaglineStore.h"

#include <QAbstractTableModel>
#include <functional>

// The record set as one column bound to Tagline, with a last empty row for adding in place. Rows
// are read from the store as the view asks for them, so a million records cost no copy. A move
// signals nothing: the view calls refreshMarks() once per render, which repaints the header marks
// that changed since the last one. A deletion or an addition is one row removed or inserted; a bulk
// operation's burst of changes is one reset at its end.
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

    void recordSetAboutToChange() override;
    void recordSetReset() override;
    void rowAboutToBeRemoved(long long row) override;
    void rowRemoved(long long row) override;
    void rowAboutToBeAppended(long long row) override;
    void rowAppended(long long row) override;
    void rowChanged(long long row) override;
    void groupStarted() override;
    void groupEnded() override;
    void storeClosing() override;
    TaglineStore* store() const { return m_store; }

    // Signals the header rows whose marks (the current record, the row for adding) changed since the
    // last call.
    void refreshMarks();

private:
    // The rows whose vertical header shows a mark: the current record, and the row for adding.
    int markedRow() const;
    void remark();

    TaglineStore* m_store = nullptr;
    EventRunner m_run;
    bool m_resetting = false;
    // During a bulk operation the model keeps the row count it had and resets once at its end.
    bool m_frozen = false;
    bool m_stale = false;
    int m_frozenRows = 0;
    int m_marked = -1;
    bool m_pendingMarked = false;
};
