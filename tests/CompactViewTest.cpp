/*
 * Drives the compaction through a real Qt interface over a temporary SQLite store of five
 * taglines, and separately checks how the compact window is drawn. init builds the store, the port
 * and the Program, starts it and waits for the main window; cleanup closes that window if it is
 * still there and deletes the three in reverse order. The first test runs the compaction inside
 * the application's own event loop and answers its message box from a polling timer. It then
 * checks the captions the compact window showed and that the main window came back without the
 * application seeing its last window close. The second test builds a CompactView from a state
 * alone and checks its size, flags, colours and each label's place, colour and accessible text.
 */
#include "CompactView.h"
#include "Fixture.h"
#include "MainView.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

class CompactViewTest : public QObject {
    Q_OBJECT
private:
    // Created fresh in init and deleted in cleanup, so each test starts from the same five
    // taglines.
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    // Built in init from the port, clock and random above; cleanup deletes it before the port it
    // was given.
    Program* program = nullptr;

    // Returns the first top-level widget with this object name, or null when none has it; this
    // reaches windows the program opens without handing them to the test.
    static QWidget* topLevel(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name)
                return w;
        return nullptr;
    }

private slots:
    void init() {
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(dir->filePath("tags.mdb"), {"first", "second", "third", "fourth", "fifth"});
        ui = new QtUiPort;
        // The last dependency is how the program opens a store by name, here the SQLite store's
        // own opener.
        program = new Program({*ui, clock, random, dir->path(), SqliteTaglineStore::files()});
        // The port gets the program before StartUp, which shows the main window that is waited for
        // next.
        ui->setProgram(program);
        program->StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(ui->mainView()));
    }
    void cleanup() {
        // A test may already have ended the main window, so it is closed only if it still exists.
        if (ui->mainView())
            ui->mainView()->close();
        delete program;
        delete ui;
        delete dir;
        // The working folder goes back to the system's temporary folder, so the next test does not
        // start inside the folder just deleted.
        QDir::setCurrent(QDir::tempPath());
    }

    // Each row runs the same test once, starting the compaction either by the toolbar button or by
    // the Tools menu and its key.
    void compactingShowsItsWindowAndBringsTheMainWindowBack_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("toolbar button") << "toolbar";
        QTest::newRow("Tools menu by keyboard") << "menu";
    }
    // The compaction closes and loads the main window from inside the main window's own button or
    // menu handler; the handler must come back to a window that still exists.
    void compactingShowsItsWindowAndBringsTheMainWindowBack() {
        QFETCH(QString, route);
        MainView* view = ui->mainView();
        program->toolbarClicked("Email"); // a list window needs no store: it stays through the compaction
        QTRY_VERIFY(topLevel("frmEmail") && topLevel("frmEmail")->isVisible());
        // Counts the application's last-window signal, which must never fire: that is the moment a
        // desktop program would quit, although the main window is closed and loaded again during
        // the compaction.
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Every 20 ms the timer looks for a modal message box; on the first one it stops,
        // schedules its own deletion and clicks OK, so the compaction's question is answered
        // without a person.
        auto* answer = new QTimer;
        QObject::connect(answer, &QTimer::timeout, [answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                answer->stop();
                answer->deleteLater();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer->start(20);
        // Inside the application's own event loop, where a desktop ends a program whose last window closed.
        QStringList captions;
        bool compactShownAfter = true;
        // A zero-delay timer makes the clicks run inside exec below rather than before it; the
        // lambda records what the compact window shows once the click returns, then ends the loop
        // with 7.
        QTimer::singleShot(0, [&] {
            if (route == "toolbar") {
                QTest::mouseClick(view->findChild<QWidget*>("button_Compact"), Qt::LeftButton);
            } else {
                auto* tools = view->findChild<QMenu*>("mnuTools");
                // Making the menu's action active opens the menu; C is pressed only once the menu
                // is visible, and not at all if it never appears.
                view->menuBar()->setActiveAction(tools->menuAction());
                if (QTest::qWaitFor([tools] { return tools->isVisible(); }))
                    QTest::keyClick(tools, Qt::Key_C);
            }
            // When the click returns the compaction is over: the compact window should still exist
            // but be hidden, with its labels holding the last captions.
            if (QWidget* compact = topLevel("frmCompact")) {
                compactShownAfter = compact->isVisible();
                for (const char* name : {"lblElapsed", "lblTime", "lblNew"})
                    captions << compact->findChild<QLabel*>(name)->text();
            }
            QApplication::exit(7);
        });
        // Seven comes only from the lambda's exit, so any other value means the loop ended some
        // other way.
        QCOMPARE(QApplication::exec(), 7);
        QCOMPARE(lastClosed.count(), 0);
        QCOMPARE(captions.size(), 3);
        QVERIFY(!compactShownAfter);
        QCOMPARE(captions[0], QStringLiteral("Previous :05"));
        // Only the start is compared, since the measured seconds vary from run to run.
        QVERIFY(captions[1].startsWith("Elapsed Time: 00:00:0"));
        QVERIFY(captions[2].startsWith("New Tagline Database Size:       "));

        // After the compaction the main window is loaded again and shows the five-tagline store.
        QVERIFY(ui->mainView() && ui->mainView()->isVisible());
        QCOMPARE(ui->mainView()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 5 "));
        QCOMPARE(ui->mainView()->findChild<QTableView*>()->model()->rowCount(), 6); // and the row for adding
        QVERIFY(topLevel("frmEmail") && topLevel("frmEmail")->isVisible());
        ui->mainView()->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!ui->mainView()); // a later exit still ends it
        QTRY_VERIFY(!topLevel("frmEmail") || !topLevel("frmEmail")->isVisible());
    }

    void compactWindowIsLaidOutAsDrawnAndOffersNoControl() {
        CompactWindowState state;
        state.lblElapsed = "Previous Elapsed Time: 00:00:07";
        state.lblOriginal = "Original Tagline Database Size:   123456789 Bytes";
        // Heap-made because closing deletes it.
        auto* owned = new CompactView(state); // deletes itself on closing
        // The QPointer becomes null when the view is deleted, so the last check can see the
        // deletion without touching freed memory.
        QPointer<CompactView> guard(owned);
        CompactView& view = *owned;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.windowTitle(), QStringLiteral("Compacting The Tagline Database"));
        // 5070 / 15 gives 338 wide and 3435 / 15 gives 229 high, both in whole pixels.
        QCOMPARE(view.size(), QSize(5070 / 15, 3435 / 15));
        // No close, minimise or maximise button is offered, so the user cannot end the window.
        QVERIFY(!(view.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QVERIFY(view.findChildren<QAbstractButton*>().isEmpty());
        QCOMPARE(view.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));

        struct Expected {
            const char* name;
            QRect place;
            QColor colour;
        };
        // A zero width and height mark a label sized to its text: only its corner is compared, and
        // its width must cover the text's advance.
        const Expected labels[] = {
            {"Label1", QRect(4, 4, 329, 105), Qt::black},
            {"lblElapsed", QRect(0, 108, 341, 25), QColor(0, 0, 0x80)},
            {"lblTime", QRect(0, 132, 337, 25), QColor(0x80, 0, 0)},
            {"lblOriginal", QRect(16, 160, 0, 0), QColor(0, 0, 0x80)},
            {"lblNew", QRect(16, 184, 0, 0), QColor(0, 0, 0x80)},
            {"lblSavings", QRect(16, 208, 0, 0), QColor(0, 0, 0x80)},
        };
        for (const Expected& e : labels) {
            auto* label = view.findChild<QLabel*>(e.name);
            QVERIFY2(label, e.name);
            QCOMPARE(label->geometry().topLeft(), e.place.topLeft());
            if (e.place.width() > 0)
                QCOMPARE(label->size(), e.place.size());
            else // a size label is as wide as its text
                QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), e.name);
            QCOMPARE(label->palette().color(QPalette::WindowText), e.colour);
            // Each label's accessible name follows its text, and plain text keeps a caption from
            // being read as markup.
            QCOMPARE(label->accessibleName(), label->text());
            QVERIFY(!label->accessibleDescription().isEmpty());
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // lblTime was left unset in the state, and shows the default caption.
        QCOMPARE(view.findChild<QLabel*>("lblTime")->text(), QStringLiteral("Working..."));
        QCOMPARE(view.findChild<QLabel*>("lblElapsed")->text(), state.lblElapsed);

        state.lblTime = "Finished Compacting Tagline Database.";
        // render reads the same state object again, so a change made after construction reaches
        // the labels, accessible name included.
        view.render();
        QCOMPARE(view.findChild<QLabel*>("lblTime")->accessibleName(), state.lblTime);

        view.close(); // the program's own closing is not refused
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(CompactViewTest)
#include "CompactViewTest.moc"
