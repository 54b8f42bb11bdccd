/*
 * Runs the import against the real Qt windows and a SQLite store in a temporary folder. Each test
 * gets a fresh folder with five taglines, a program started over a QtUiPort, and a main window
 * that must be exposed before the test goes on. The test answers the file dialog and the
 * confirmation through whenModal handlers. A polling timer then inspects the import window once a
 * line has gone in, presses its Cancel, and the test body checks the recorded layout and the
 * counts that remain.
 */
#include "Fixture.h"
#include "MainView.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

class ImportViewTest : public QObject {
    Q_OBJECT
private:
    // Created in init and deleted in cleanup. program is given *ui by reference and is deleted
    // before ui.
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;

    QString path(const QString& name) const { return dir->filePath(name); }
    MainView* view() const { return ui->mainView(); }

private slots:
    void init() {
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(path("tags.mdb"), {"first", "second", "third", "fourth", "fifth"});
        ui = new QtUiPort;
        program = new Program({*ui, clock, random, dir->path(), SqliteTaglineStore::files()});
        ui->setProgram(program);
        program->StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    // The main window is closed while the program still exists, and the current folder is set to
    // the system temp folder once the temporary one is gone.
    void cleanup() {
        if (view())
            view()->close();
        delete program;
        delete ui;
        delete dir;
        QDir::setCurrent(QDir::tempPath());
    }

    // 6000 lines keep the run going long enough for the timer's Cancel to land while lines remain.
    void cancelInTheImportWindowStopsTheRunAndKeepsItsLines() {
        QStringList lines;
        for (int i = 0; i < 6000; ++i)
            lines << QStringLiteral("Imported line %1").arg(i);
        QFile file(path("many.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(crlf(lines));
        file.close();

        // The message box handler is registered inside the file dialog's handler, before accept(),
        // so it is in place when the confirmation follows the file choice.
        whenModal<QFileDialog>([this](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Import A Text Tagline File"));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Text Files (*.txt)"));
            // The confirmation comes once the file is chosen.
            whenModal<QMessageBox>([](QMessageBox* box) {
                QCOMPARE(box->windowTitle(), QStringLiteral("Import A Text Tagline File"));
                QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
                box->button(QMessageBox::Ok)->click();
            });
            // Typed, as a user does: selectFile() leaves the name field alone once it has the focus,
            // which the window may or may not have been given by now.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path("many.txt"));
            static_cast<QDialog*>(dialog)->accept(); // as the Open button does
        });
        // Once lines are going in, look at the window, then press its Cancel.
        struct Seen {
            QString caption, labels, total;
            QSize size;
            QRect bar, cancel;
            bool mainMinimized = false, gridEnabled = true;
        };
        // Shared so that the timer's lambda can fill it and the test body can read it after
        // trigger() returns.
        auto seen = std::make_shared<Seen>();
        auto* presser = new QTimer;
        QObject::connect(presser, &QTimer::timeout, [this, presser, seen] {
            QWidget* window = shownWindow("frmImport");
            // The timer polls every 10 ms and waits until the import window is shown and at least
            // one line is counted. It then stops and deletes itself, so Cancel is pressed only
            // once.
            if (!window || program->importer().progress().total < 1)
                return;
            presser->stop();
            presser->deleteLater();
            seen->caption = window->windowTitle();
            for (const char* name : {"Label1", "Label2", "Label3", "Label4"})
                seen->labels += window->findChild<QLabel*>(name)->text() + "|";
            seen->total = window->findChild<QLabel*>("lblTotal")->text();
            seen->size = window->size();
            seen->bar = window->findChild<QProgressBar*>("ProgressBar1")->geometry();
            seen->cancel = window->findChild<QPushButton*>("cmdCancel")->geometry();
            seen->mainMinimized = view()->isMinimized();
            view()->showNormal(); // the user brings the main window back: its grid takes no input yet
            seen->gridEnabled = view()->findChild<QTableView*>("DBGrid1")->isEnabled();
            QTest::mouseClick(window->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        presser->start(10);

        // A yield after every line, so that the press lands while lines remain.
        program->importer().setYieldEvery(std::chrono::milliseconds(0));
        // The checks below run straight after trigger(), so they see the run already ended by the
        // Cancel press.
        view()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>("Import")->trigger();

        QCOMPARE(seen->caption, QStringLiteral("Importing Taglines"));
        QCOMPARE(seen->labels, QStringLiteral("New Taglines Added .................................|"
                                              "Duplicate Taglines Rejected ....................|"
                                              "Taglines Filtered Out .................................|"
                                              "Total Taglines Processed ........................|"));
        QVERIFY(seen->total.toInt() >= 1);
        QCOMPARE(seen->size, QSize(355, 167));
        QCOMPARE(seen->bar, QRect(0, 146, 355, 21));
        QCOMPARE(seen->cancel, QRect(144, 112, 73, 29));
        QVERIFY(seen->mainMinimized);
        QVERIFY(!seen->gridEnabled);

        const int added = program->importer().progress().added;
        // The Cancel must land mid-run: at least one line and fewer than all 6000. Total equals
        // added because every generated line is new.
        QVERIFY2(added >= 1 && added < 6000, qPrintable(QString::number(added)));
        QCOMPARE(program->importer().progress().total, added);
        QCOMPARE(program->store()->RecordCount(), 5 + added);
        settle();
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: %1 ").arg(5 + added));
        // The import window's closing is awaited, and the main window must then be restored with
        // its grid enabled again.
        QTRY_VERIFY(!shownWindow("frmImport"));
        QVERIFY(!view()->isMinimized());
        QVERIFY(view()->findChild<QTableView*>("DBGrid1")->isEnabled());
    }
};

QTEST_MAIN(ImportViewTest)
#include "ImportViewTest.moc"
