// Edits the store refuses, told wherever they are met.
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
