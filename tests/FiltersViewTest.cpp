/*
 * Drives the real Qt widgets through QtUiPort rather than the fake UI. Each test makes a SQLite
 * tagline store in a temporary folder, builds a Program over it with a system clock and scripted
 * random numbers, and waits for the main window to show. One test works the filter manager with
 * keys and mouse and checks that its list model reports single-row inserts and removals only. The
 * other runs a filter purge over 201 taglines, cancels it from the progress window by button or
 * Escape, and checks the count left in the store and in the status panel. Modal message boxes are
 * answered by handlers queued with whenModal before the action that opens them.
 */
#include "Fixture.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Returns the text of every row, top to bottom, so whole lists can be compared at once.
QStringList items(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class FiltersViewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    // Set only by start. A test that never calls it leaves this null, and cleanup's delete of null
    // does nothing.
    Program* program = nullptr;

    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        // A missing file reads as the marker text, so a comparison with expected bytes fails and
        // shows why.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void start(const QStringList& taglines) {
        SqliteTaglineStore::create(path("tags.mdb"), taglines);
        // The program gets the UI port by reference and a factory that opens the store file it is
        // given.
        program = new Program({*ui, clock, random, dir->path(), [](const QString& file) {
                                   return std::unique_ptr<TaglineStore>(SqliteTaglineStore::open(file));
                               }});
        // The port is tied to the program before StartUp, which must leave a main view to wait
        // for.
        ui->setProgram(program);
        program->StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(ui->mainView()));
    }
    QAction* button(const QString& key) const {
        return ui->mainView()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(key);
    }

private slots:
    void init() {
        dir = new QTemporaryDir;
        ui = new QtUiPort;
    }
    void cleanup() {
        // Windows are closed first. The program is deleted before the port because it was built
        // holding a reference to it. Last, the working directory is set back in case a test moved
        // it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmFilters")
                w->close();
        if (ui->mainView())
            ui->mainView()->close();
        delete program;
        program = nullptr;
        delete ui;
        delete dir;
        QDir::setCurrent(QDir::tempPath());
    }

    void filterManagerEditsTheListAndExitWritesIt() {
        start({"first", "second"});
        write("filters.dat", "beta\r\n\r\nAlpha\r\n");
        button("Edit")->trigger();
        QWidget* window = shownWindow("frmFilters");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillory Filter Manager"));
        QCOMPARE(window->size(), QSize(502, 313));
        // Opening the manager switches to Static mode, which makes the StaticOn button show.
        QVERIFY(button("StaticOn")->isVisible());
        auto* list = window->findChild<QListWidget*>("lstFilter");
        auto* count = window->findChild<QLabel*>("lblNumberFilters");
        auto* text = window->findChild<QLineEdit*>("txtFilter");
        auto* add = window->findChild<QPushButton*>("cmdAdd");
        auto* remove = window->findChild<QPushButton*>("cmdRemove");
        QCOMPARE(items(list), QStringList({"", "Alpha", "beta"}));
        QCOMPARE(count->text(), QStringLiteral("3"));
        QCOMPARE(count->accessibleName(), QStringLiteral("3"));
        QCOMPARE(window->findChild<QLabel*>("Label1")->text(), QStringLiteral("Filters:"));

        // An Add or a Remove redraws its one row, and typing none: a list of a quarter of a million
        // filters is filled once, when it is read.
        QStringList rowChanges;
        QObject watching; // ends the connections before rowChanges goes
        QAbstractItemModel* model = list->model();
        connect(model, &QAbstractItemModel::modelReset, &watching, [&] { rowChanges << "reset"; });
        connect(model, &QAbstractItemModel::rowsInserted, &watching, [&](const QModelIndex&, int first, int last) {
            rowChanges << QStringLiteral("+%1-%2").arg(first).arg(last);
        });
        connect(model, &QAbstractItemModel::rowsRemoved, &watching, [&](const QModelIndex&, int first, int last) {
            rowChanges << QStringLiteral("-%1-%2").arg(first).arg(last);
        });

        window->activateWindow();
        text->setFocus();
        // Focus and the select-all of the opening text arrive through events, hence the retrying
        // compare.
        QTRY_COMPARE(text->selectedText(), QStringLiteral("Enter a Filter here"));
        QTest::keyClicks(text, "gamma");
        QVERIFY(add->isEnabled());
        // Return adds like cmdAdd does. "+3-3" means a single row was inserted at index 3, the
        // sorted place after beta, with no reset.
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(items(list), QStringList({"", "Alpha", "beta", "gamma"}));
        QCOMPARE(rowChanges, QStringList({"+3-3"}));
        QCOMPARE(count->text(), QStringLiteral("4"));
        QCOMPARE(text->text(), QString());
        QVERIFY(!add->isEnabled());

        QListWidgetItem* alpha = list->findItems("Alpha", Qt::MatchExactly).value(0);
        // Clicks the centre of Alpha's row to select it, which enables Remove.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(alpha).center());
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(items(list), QStringList({"", "beta", "gamma"}));
        // Only row 1 is removed, so the model reports "-1-1" and never resets.
        QCOMPARE(rowChanges, QStringList({"+3-3", "-1-1"}));
        QCOMPARE(count->text(), QStringLiteral("3"));
        QVERIFY(!remove->isEnabled());

        // cmdClose goes through Exit, so the list is written.
        window->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!shownWindow("frmFilters"));
        QCOMPARE(read("filters.dat"), crlf({"", "beta", "gamma"}));
    }

    void progressWindowCancelStopsTheRun_data() {
        QTest::addColumn<bool>("escape");
        // Each row runs the same purge and cancels it by a different means.
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void progressWindowCancelStopsTheRun() {
        QFETCH(bool, escape);
        QStringList taglines;
        for (int i = 0; i < 200; ++i)
            taglines << QStringLiteral("cat number %1").arg(i);
        start(taglines + QStringList{"a dog"});
        write("filters.dat", crlf({"cat", "dog"}));
        // With no minimum interval, the purge hands control back to the event loop often, so the
        // zero-interval timer can fire while the run is still going.
        program->purge().setYieldEvery(std::chrono::milliseconds(0));

        QString closing;
        bool cancelled = false;
        QSize progressSize;
        bool closeBox = true;
        QTimer presser;
        presser.setInterval(0);
        // Polls until the progress window is shown and at least 5 taglines are gone, then stops
        // itself so it cancels only once. Before cancelling it records the window size, whether a
        // close box is shown, and that the main window is minimized.
        connect(&presser, &QTimer::timeout, this, [&] {
            QWidget* progress = shownWindow("frmFilterHide");
            if (!progress || program->purge().filteredOut() < 5)
                return;
            presser.stop();
            progressSize = progress->size();
            closeBox = progress->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            QVERIFY(ui->mainView()->isMinimized());
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                progress->findChild<QPushButton*>("cmdCancel")->click();
            cancelled = true;
        });
        // The purge and its closing message both run inside the OK click, so the timer and the
        // handler for that message must be set up before the click.
        whenModal<QMessageBox>([&](QMessageBox* confirm) {
            QCOMPARE(confirm->windowTitle(), QStringLiteral("Filter the Quillory Tagline Database"));
            QCOMPARE(confirm->defaultButton(), confirm->button(QMessageBox::Cancel));
            presser.start();
            whenModal<QMessageBox>([&](QMessageBox* done) {
                closing = done->text();
                done->button(QMessageBox::Ok)->click();
            });
            confirm->button(QMessageBox::Ok)->click();
        });
        button("Filter")->trigger();

        QVERIFY(cancelled);
        QCOMPARE(progressSize, QSize(333, 156));
        QVERIFY(!closeBox);
        QCOMPARE(closing, QStringLiteral("You have Cancelled the Filtering of the Tagline database. It is suggested "
                                         "that you Compact the database at this time."));
        const long long deleted = program->purge().filteredOut();
        // At least 5 because the timer waits for that many. Below 200 because the cancel stopped
        // the cat filter before it removed every cat tagline.
        QVERIFY2(deleted >= 5 && deleted < 200, qPrintable(QString::number(deleted)));
        // 201 is 200 cat taglines plus "a dog", which stays because the dog filter never ran: 37
        // deleted would leave 164.
        QCOMPARE(program->store()->RecordCount(), 201 - deleted); // the dog filter never ran
        QTRY_VERIFY(!shownWindow("frmFilterHide"));
        QVERIFY(!ui->mainView()->isMinimized());
        // The panel text ends with a space after the count.
        QCOMPARE(ui->mainView()->findChild<QLabel*>("panel3")->text(),
                 QStringLiteral("Total Taglines: %1 ").arg(201 - deleted));
    }
};

QTEST_MAIN(FiltersViewTest)
#include "FiltersViewTest.moc"
