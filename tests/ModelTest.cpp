#include "base/StoreError.h"
#include "store/RecordSetModel.h"
#include "store/SqliteTaglineStore.h"

#include <QAbstractItemModelTester>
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

        QVERIFY(model.removeRows(0, 1));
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
};

QTEST_GUILESS_MAIN(ModelTest)
#include "ModelTest.moc"
