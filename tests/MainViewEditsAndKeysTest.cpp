// Edits the store refuses, told wherever they are met, and the keys of the windows and the grid.
#include "MainViewFixture.h"

#include <sqlite3.h>

class MainViewEditsAndKeysTest : public MainViewFixture {
    Q_OBJECT
private slots:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // An edit the store refuses is told by every command that meets it, and the command goes on.
    void aRefusedEditIsToldAndTheCommandGoesOn_data() {
        QTest::addColumn<bool>("inRandomMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("signs");
        const QString twice = StoreSession::UpdatedTwice;
        const QString empty = StoreSession::EmptyRefused;
        QTest::newRow("Random button, a duplicate") << false << "FOURTH"
                                                    << "Random" << twice << true;
        QTest::newRow("Random button, an emptied box") << false << ""
                                                       << "Random" << empty << true;
        QTest::newRow("Random-mode timer, a duplicate") << true << "FOURTH"
                                                        << "tick" << twice << true;
        QTest::newRow("Update, an emptied box") << false << ""
                                                << "Update" << empty << false;
    }
    void aRefusedEditIsToldAndTheCommandGoesOn() {
        QFETCH(bool, inRandomMode);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QString, told);
        QFETCH(bool, signs);
        view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view()));
        if (inRandomMode) {
            button("Random")->trigger(); // the pick lands on "second"
            program->delayBoxChosen(QStringLiteral("0"));
        } else {
            view()->findChild<QToolButton*>("navNext")->click();
        }
        settle();
        auto* box = view()->findChild<QLineEdit*>("txtTagline");
        QCOMPARE(box->text(), QStringLiteral("second"));
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        if (command == "tick")
            view()->findChild<QWidget*>("DBGrid1")->setFocus(); // the user has left the box
        QFile::remove(path("SIGNATURE.SIG"));

        const QStringList messages = messagesDuring([&] {
            if (command == "tick")
                ui->tick();
            else
                button(command)->trigger();
        });
        QCOMPARE(messages, QStringList{told});
        QCOMPARE(QFile::exists(path("SIGNATURE.SIG")), signs);
        auto other = SqliteTaglineStore::open(path("tags.mdb"));
        other->Refresh();
        QCOMPARE(other->textAt(1), QStringLiteral("second"));
        if (command == "Update")
            QCOMPARE(box->text(), QStringLiteral("second"));
    }

    // A new tagline another program's lock refused stays the user's: written once the lock is free,
    // or told again, with its text, when the window closes while the lock is held.
    void aNewTaglineALockRefusedIsWrittenLaterOrToldAtExit_data() {
        QTest::addColumn<bool>("freedBeforeExit");
        QTest::newRow("freed before Exit") << true;
        QTest::newRow("still held at Exit") << false;
    }
    void aNewTaglineALockRefusedIsWrittenLaterOrToldAtExit() {
        QFETCH(bool, freedBeforeExit);
        opened->setBusyTimeout(50);
        sqlite3* theirs = nullptr;
        QCOMPARE(sqlite3_open(path("tags.mdb").toUtf8().constData(), &theirs), SQLITE_OK);
        QCOMPARE(sqlite3_exec(theirs, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("Brand new"));
            dialog->accept();
        });
        const QStringList atAdd = messagesDuring([&] { button("Add")->trigger(); });
        QCOMPARE(atAdd.size(), 1);
        QVERIFY2(atAdd.value(0).contains("another program"), qPrintable(atAdd.join('|')));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("Brand new"));

        if (freedBeforeExit)
            QCOMPARE(sqlite3_exec(theirs, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        const QStringList atExit = messagesDuring([&] {
            view()->findChild<QPushButton*>("cmdClose")->click();
            QTRY_VERIFY(!view());
        });
        sqlite3_exec(theirs, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(theirs);
        if (freedBeforeExit)
            QCOMPARE(atExit, QStringList());
        else
            QVERIFY2(atExit.size() == 1 && atExit[0].contains("another program") && atExit[0].endsWith("Brand new"),
                     qPrintable(atExit.join('|')));
        auto other = SqliteTaglineStore::open(path("tags.mdb"));
        other->Refresh();
        QCOMPARE(other->RecordCount(), freedBeforeExit ? 6 : 5);
    }

    // With no store open, Add says so once, and Random says so too.
    void withNoStoreTheCommandsSaySoOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Add") << "Add";
        QTest::newRow("Random") << "Random";
    }
    void withNoStoreTheCommandsSaySoOnce() {
        QFETCH(QString, command);
        program->session().close(); // as when the store could not be opened at loading
        const QStringList told = messagesDuring([&] { button(command)->trigger(); });
        QCOMPARE(told.size(), 1);
        const QString once = QStringLiteral("No tagline database is open");
        QCOMPARE(told[0].count(once), 1);
        QVERIFY2(told[0].contains(path("tags.mdb")), qPrintable(told[0]));
    }

    // Space on a mode button leaves the keyboard on the mode just chosen, now shown by its lit twin.
    void spaceOnAModeButtonKeepsTheFocusOnThatMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("Random") << "Random";
        QTest::newRow("Static") << "Static";
        QTest::newRow("Disable") << "Disable";
    }
    void spaceOnAModeButtonKeepsTheFocusOnThatMode() {
        QFETCH(QString, mode);
        view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view()));
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        button(mode == "Static" ? "Disable" : "Static")->trigger();
        settle();
        QWidget* plain = toolbar->widgetForAction(button(mode));
        QTRY_VERIFY(plain->isVisible());
        plain->setFocus(Qt::TabFocusReason);
        QVERIFY(plain->hasFocus());
        QTest::keyClick(plain, Qt::Key_Space);
        settle();
        QVERIFY(button(mode + "On")->isVisible());
        QCOMPARE(QApplication::focusWidget(), toolbar->widgetForAction(button(mode + "On")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // a second Space changes nothing
        settle();
        QVERIFY(button(mode + "On")->isVisible());
    }

    // The grid's keys move from the row the user is on, the row for adding too; the Delete key leaves
    // a neighbour current, as Delete Current Tagline does.
    void gridKeysMoveFromTheRowTheUserIsOn_data() {
        QTest::addColumn<int>("start"); // the row clicked; -1 is the row for adding, the logic on the first
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("count");
        const QString five = QStringLiteral("Total Taglines: 5 ");
        QTest::newRow("Up from the row for adding") << -1 << QList<int>{Qt::Key_Up} << 4 << five;
        QTest::newRow("Home from the row for adding") << -1 << QList<int>{Qt::Key_Home} << 0 << five;
        QTest::newRow("PageUp from the row for adding") << -1 << QList<int>{Qt::Key_PageUp} << 0 << five;
        QTest::newRow("Delete, then Down")
            << 3 << QList<int>{Qt::Key_Delete, Qt::Key_Down} << 3 << "Total Taglines: 4 ";
        QTest::newRow("Delete") << 3 << QList<int>{Qt::Key_Delete} << 2 << "Total Taglines: 4 ";
    }
    void gridKeysMoveFromTheRowTheUserIsOn() {
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(QString, count);
        view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view()));
        auto* grid = view()->findChild<QTableView*>("DBGrid1");
        grid->setFocus();
        const int clicked = start < 0 ? 5 : start;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(clicked, 0)).center());
        settle();
        QCOMPARE(grid->currentIndex().row(), clicked);
        for (int key : keys) {
            QTest::keyClick(grid, static_cast<Qt::Key>(key));
            settle();
        }
        QCOMPARE(program->store()->AbsolutePosition(), row);
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), count);
    }

    // Enter in the delay box takes the typed delay, as leaving the box does.
    void enterInTheDelayBoxTakesTheDelay() {
        auto* box = view()->findChild<QComboBox*>("cboDelayTags");
        button("Delay")->trigger();
        QTRY_VERIFY(box->isVisible() && box->lineEdit()->hasFocus());
        QTest::keyClicks(box->lineEdit(), "7");
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        settle();
        QCOMPARE(program->state().window.lblDelayMe, QStringLiteral("7"));
        QCOMPARE(program->state().run.delayValue, QStringLiteral("7"));
        QVERIFY(!box->isVisible());
    }

    // F1 opens Help from every window of the program.
    void f1OpensHelpFromEveryWindow_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"frmNames", "frmEmail", "frmFilters", "frmAbout"})
            QTest::newRow(window) << window;
    }
    void f1OpensHelpFromEveryWindow() {
        QFETCH(QString, window);
        QWidget* shown = open(window);
        QVERIFY(shown);
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QVERIFY(!shownWindow("frmHelp"));
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_F1);
        QTRY_VERIFY(shownWindow("frmHelp"));
    }

    // A list manager's Add selects nothing, so Remove has nothing to remove.
    void removeIsOffAfterAdd_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"frmNames", "frmEmail", "frmFilters"})
            QTest::newRow(window) << window;
    }
    void removeIsOffAfterAdd() {
        QFETCH(QString, window);
        QWidget* shown = open(window);
        QVERIFY(shown);
        auto* list = shown->findChild<QListWidget*>();
        auto* remove = shown->findChild<QPushButton*>("cmdRemove");
        shown->findChild<QLineEdit*>()->setText(QStringLiteral("typed entry"));
        shown->findChild<QPushButton*>("cmdAdd")->click();
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!remove->isEnabled());
    }

    // A tagline longer than the box shows its start.
    void aLongTaglineShowsItsStart() {
        auto* box = view()->findChild<QLineEdit*>("txtTagline");
        const QString longLine = QStringLiteral("Start of it ") + QString(300, QLatin1Char('x')) + " end";
        whenModal<QInputDialog>([&](QInputDialog* dialog) {
            dialog->setTextValue(longLine);
            dialog->accept();
        });
        button("Add")->trigger();
        settle();
        view()->findChild<QToolButton*>("navLast")->click();
        settle();
        QCOMPARE(box->text(), longLine);
        QCOMPARE(box->cursorPosition(), 0);
    }

    // A long name leaves the count in full view.
    void aLongNameLeavesTheCountInView() {
        write("Names.dat", crlf({QStringLiteral("Ann ") + QString(200, QLatin1Char('y'))}));
        QWidget* names = open("frmNames");
        auto* list = names->findChild<QListWidget*>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        settle();
        auto* count = view()->findChild<QLabel*>("panel3");
        auto* bar = view()->findChild<QWidget*>("StatusBar1");
        QVERIFY(count->isVisible());
        QVERIFY2(count->geometry().right() < bar->width(), qPrintable(QString::number(count->geometry().right())));
        QVERIFY(QFontMetrics(count->font()).horizontalAdvance(count->text()) <= count->contentsRect().width());
    }

    // The timer's return to the whole store from a search that no longer holds its pick ends the search
    // on show: its total and Show All Taglines go.
    void theTimersReturnToTheWholeStoreEndsTheSearchOnShow() {
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("f*"));
            dialog->accept();
        });
        button("Find")->trigger();
        settle();
        QVERIFY(button("AllTags")->isVisible());
        QCOMPARE(messagesDuring([&] { button("Random")->trigger(); }), QStringList());
        program->delayBoxChosen(QStringLiteral("0"));
        program->session().setCount(50); // a count the search result cannot reach
        random.values = {0.99};
        QCOMPARE(messagesDuring([&] { ui->tick(); }), QStringList());
        QCOMPARE(program->store()->RecordCount(), 5);
        QVERIFY(!button("AllTags")->isVisible());
        QVERIFY(!item("mnuAllTaglines")->isEnabled());
        QVERIFY(!view()->findChild<QLabel*>("panel4")->isVisible());
    }

private:
    // Every message box the action shows, answered with OK.
    QStringList messagesDuring(const std::function<void()>& action) {
        QStringList told;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told << box->text();
                box->accept();
            }
        });
        answer.start();
        action();
        settle();
        return told;
    }
};

QTEST_MAIN(MainViewEditsAndKeysTest)
#include "MainViewEditsAndKeysTest.moc"
