/*
 * Checks what the program writes to its folder while the main window is open and when it closes,
 * using the real main view from MainViewFixture. A changed setting must reach sig.dat at once,
 * while events that change nothing leave it untouched. Open list managers are saved on every
 * closing route, or ask first when their file is read-only. A second start of the executable on
 * the same folder hands over to the running window through FolderHandover and changes no settings.
 */
#include "FolderHandover.h"
#include "MainViewFixture.h"

#include <QProcess>

// What reaches the program folder while the main window is open, and what its closing keeps.
class LifecycleTest : public MainViewFixture {
    Q_OBJECT
private slots:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // quillory-sig reads sig.dat: a choice reaches it at once, not only when the window closes.
    void aChangedSettingReachesSigDatAtOnce_data() {
        // An action starting with mnu is a menu item. "delay N" types N into the delay box and
        // applies it by choosing Random. One starting with frm opens that list manager and clicks
        // its first entry. Anything else is a toolbar button. line is the zero-based sig.dat line
        // that must then hold value.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("Date and Time") << "mnuDateTime" << 7 << "True";
        QTest::newRow("Network") << "mnuNetwork" << 5 << "True";
        QTest::newRow("Random mode") << "Random" << 4 << "Random Taglines";
        QTest::newRow("Disable mode") << "Disable" << 4 << "Disable Taglines";
        QTest::newRow("a delay taken by a mode") << "delay 7" << 8 << "7";
        QTest::newRow("a name chosen in its list") << "frmNames" << 0 << "Ann";
        QTest::newRow("an address chosen in its list") << "frmEmail" << 1 << "ann@example.org";
    }
    void aChangedSettingReachesSigDatAtOnce() {
        QFETCH(QString, action);
        QFETCH(int, line);
        QFETCH(QString, value);
        write("Names.dat", crlf({"Ann"}));
        write("Email.dat", crlf({"ann@example.org"}));
        const QByteArray before = read("sig.dat");
        if (action.startsWith("mnu")) {
            item(action)->trigger();
        } else if (action.startsWith("delay")) {
            button("Delay")->trigger();
            auto* box = view()->findChild<QComboBox*>("cboDelayTags");
            QTRY_VERIFY(box->isVisible());
            box->lineEdit()->selectAll();
            // section(' ', 1) takes the number after "delay", so "delay 7" types 7 over the
            // selected text.
            QTest::keyClicks(box->lineEdit(), action.section(' ', 1));
            button("Random")->trigger();
        } else if (action.startsWith("frm")) {
            QWidget* manager = open(action);
            QVERIFY(manager);
            auto* list = manager->findChild<QListWidget*>();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        } else {
            button(action)->trigger();
        }
        QVERIFY(view() && view()->isVisible());
        const QStringList lines = QString::fromUtf8(read("sig.dat")).split("\r\n");
        // value() gives an empty string for a line out of range, so a short file fails the
        // comparison instead of crashing.
        QCOMPARE(lines.value(line), value);
        QCOMPARE(lines.size(), 14); // thirteen lines, each ended
        // Comparing with the earlier bytes rules out a file that already held the value.
        QVERIFY(read("sig.dat") != before);
    }

    // An event that changes no value of sig.dat leaves the file as it is.
    void aTickOrAMoveWritesNoSettings() {
        // Date and Time is turned on before the file is removed, so its own write is not what is
        // checked. read() then giving "<missing>" shows that none of the tick, Generate or Next
        // wrote the file again.
        item("mnuDateTime")->trigger();
        QFile::remove(path("sig.dat"));
        ui->tick();
        button("Generate")->trigger();
        program->navigate(Navigation::Step::Next);
        QCOMPARE(read("sig.dat"), QByteArray("<missing>"));
    }

    // A list manager's list is saved as its Exit saves it, whichever route closes the main window.
    void closingTheMainWindowSavesAnOpenList_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("route");
        // Each of the three managers is paired with each of the three closing routes, giving nine
        // rows.
        for (const char* route : {"mnuExit", "cmdClose", "close box"}) {
            QTest::addRow("names, %s", route) << "frmNames"
                                              << "Names.dat" << route;
            QTest::addRow("e-mail addresses, %s", route) << "frmEmail"
                                                         << "Email.dat" << route;
            QTest::addRow("filters, %s", route) << "frmFilters"
                                                << "filters.dat" << route;
        }
    }
    void closingTheMainWindowSavesAnOpenList() {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QString, route);
        write(file, crlf({"Old"}));
        QWidget* manager = open(window);
        QVERIFY(manager);
        manager->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(manager->findChild<QLineEdit*>(), "New");
        manager->findChild<QPushButton*>("cmdAdd")->click();
        closeMain(route);
        QTRY_VERIFY(!view());
        // The typed entry "New" sorts before "Old", so the saved file reads New and then Old.
        QCOMPARE(read(file), crlf({"New", "Old"}));
    }

    // A list that cannot be saved asks first: Cancel keeps the program open with the list, OK gives it up.
    void aListThatCannotBeSavedAsksBeforeTheMainWindowCloses() {
        write("Names.dat", crlf({"Old"}));
        QFile::setPermissions(path("Names.dat"), QFileDevice::ReadOwner);
        QWidget* manager = open("frmNames");
        QVERIFY(manager);
        manager->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(manager->findChild<QLineEdit*>(), "New");
        manager->findChild<QPushButton*>("cmdAdd")->click();
        QString told;
        // The main window is closed twice. Cancel on the first box must keep the main window and
        // the manager open; OK on the second lets it close without writing the read-only file.
        for (const auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->button(answer)->click();
            });
            closeMain("mnuExit");
            if (answer == QMessageBox::Cancel) {
                QVERIFY(view() && view()->isVisible());
                QVERIFY(shownWindow("frmNames"));
            }
        }
        QTRY_VERIFY(!view());
        QVERIFY2(told.contains(path("Names.dat")) && told.contains("read-only"), qPrintable(told));
        QCOMPARE(read("Names.dat"), crlf({"Old"}));
    }

    // A second start on this program folder brings the running window forward and ends at once.
    void aSecondStartBringsThisWindowForward() {
        // handedOver() being false means this process holds the folder. whenStartedAgain runs the
        // callback when another start on the folder reaches it, which here brings the window
        // forward.
        FolderHandover handover(dir->path());
        QVERIFY(!handover.handedOver());
        int asked = 0;
        handover.whenStartedAgain([&] {
            ++asked;
            ui->comeForward();
        });
        view()->showMinimized();
        QTRY_VERIFY(view()->isMinimized());
        const QByteArray settings = read("sig.dat");
        // The executable is copied into the folder so that the second process starts on this
        // program folder. It must exit with code 0, un-minimize this window and leave sig.dat
        // unchanged.
        QVERIFY(QFile::copy(QStringLiteral(QUILLORY_EXECUTABLE), path("quillory")));
        QProcess second;
        second.start(path("quillory"), {"-platform", "offscreen"});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(asked, 1);
        QVERIFY(!view()->isMinimized());
        QCOMPARE(read("sig.dat"), settings);
    }

private:
    // Three routes: the window's close box, the cmdClose button, or triggering the named menu
    // item.
    void closeMain(const QString& route) {
        if (route == "close box")
            view()->close();
        else if (route == "cmdClose")
            view()->findChild<QPushButton*>("cmdClose")->click();
        else
            item(route)->trigger();
    }
};

QTEST_MAIN(LifecycleTest)
#include "LifecycleTest.moc"
