#include "base/StoreError.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class ModelTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheStoreThroughEveryChange() {
        QTemporaryDir dir;
        const QString file = dir.filePath("tags.mdb");
        SqliteTaglineStore::create(file, {"alpha", "beta", "gamma"});
        auto store = SqliteTaglineStore::open(file);
        QStringList errors;
        RecordSetModel model([&](const std::function<void(TaglineStore&)>& action) {
            try {
                action(*store);
            } catch (const StoreError& error) {
                errors << error.text();
            }
        });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(store.get());
        store->Refresh();
        QCOMPARE(model.rowCount(), 4); // three records and the row for adding
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("beta"));
        QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("\u25B6"));
        QCOMPARE(model.headerData(3, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));

        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("BETA two"), Qt::EditRole));
        QCOMPARE(store->textAt(1), QStringLiteral("BETA two"));
        QVERIFY(model.setData(model.index(3, 0), QStringLiteral("delta"), Qt::EditRole));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(3, 0), Qt::DisplayRole).toString(), QStringLiteral("delta"));

        model.setData(model.index(0, 0), QStringLiteral("Delta"), Qt::EditRole);
        QCOMPARE(errors.size(), 1); // a duplicate in another case is refused and reported
        QCOMPARE(store->textAt(0), QStringLiteral("alpha"));

        // The grid deletes through the Delete command; the model follows the store.
        store->setAbsolutePosition(0);
        store->Delete();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("BETA two"));

        store->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*ta*'"));
        store->Refresh();
        QCOMPARE(model.rowCount(), 3);
        store->setRecordSource(QStringLiteral("Query"));
        store->Refresh();
        store.reset(); // the model forgets a store that closes
        QCOMPARE(model.rowCount(), 0);
    }

    // A move signals nothing until the view's render asks, which repaints the two header marks that changed;
    // a deletion or an addition moves one row, and a burst of changes resets the grid once: nothing costs in
    // proportion to the set or to the number of moves.
    void signalsOnlyWhatChanged() {
        QTemporaryDir dir;
        const QString file = dir.filePath("tags.mdb");
        SqliteTaglineStore::create(file, {"a", "b", "c", "d", "e"});
        auto store = SqliteTaglineStore::open(file);
        RecordSetModel model([&](const std::function<void(TaglineStore&)>& action) { action(*store); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(store.get());
        store->Refresh();

        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The header sections signalled since the last call, each as first and last section.
        auto headerRows = [&] {
            QList<QList<int>> rows;
            for (const QList<QVariant>& signal : headers)
                rows << QList<int>{signal.at(1).toInt(), signal.at(2).toInt()};
            headers.clear();
            return rows;
        };

        store->MoveNext();
        QCOMPARE(headerRows(), QList<QList<int>>());
        model.refreshMarks();
        QCOMPARE(headerRows(), QList<QList<int>>({{0, 1}})); // the two neighbours in one signal
        for (int i = 0; i < 3; ++i)
            store->MoveNext();
        store->MoveLast();
        QCOMPARE(headerRows(), QList<QList<int>>());
        model.refreshMarks();
        QCOMPARE(headerRows(), QList<QList<int>>({{1, 1}, {4, 4}}));
        model.refreshMarks();
        QCOMPARE(headerRows(), QList<QList<int>>());

        store->setAbsolutePosition(1);
        store->Delete();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("c"));

        store->AddNew();
        model.refreshMarks();
        QVERIFY(headerRows().contains(QList<int>({4, 4}))); // the row for adding shows the pending record
        store->setFieldText(QStringLiteral("f"));
        store->SaveRecord();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 4);
        QCOMPARE(model.data(model.index(4, 0), Qt::DisplayRole).toString(), QStringLiteral("f"));

        store->Refresh(); // nothing changed but our own writes: the grid keeps its rows
        QCOMPARE(resets.size(), 0);

        removed.clear();
        inserted.clear();
        {
            Transaction group(*store);
            for (int i = 0; i < 3; ++i) {
                store->MoveFirst();
                store->Delete();
                store->AddNew();
                store->setFieldText(QStringLiteral("new %1").arg(i));
                store->SaveRecord();
            }
            store->Refresh();
            group.commit();
        }
        QCOMPARE(resets.size(), 1);
        QCOMPARE(removed.size() + inserted.size(), 0);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.data(model.index(4, 0), Qt::DisplayRole).toString(), QStringLiteral("new 2"));
        { Transaction quiet(*store); }
        QCOMPARE(resets.size(), 1);
    }
};

QTEST_GUILESS_MAIN(ModelTest)
#include "ModelTest.moc"
