// The main window's lists, labels, texts and toolbar as assistive tools read them, and the routes that
// close its windows.
#include "MainViewFixture.h"

// Each slot runs between init and cleanup, and each _data slot feeds its rows to the slot of the
// same name without the suffix, as QtTest pairs them.
class MainViewLabelsAndRoutesTest : public MainViewFixture {
    Q_OBJECT
private slots:
    // init runs before each data row of each test function and cleanup after it, so every row
    // starts from its own setUpCase.
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // The list's own selection (keys, Ctrl+click) is what Remove removes and Exit keeps.
    void listSelectionFollowsKeysAndCtrlClick_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QByteArray>("file");
        // Names.dat is written as Cy, Ann, Bea, but the list is expected in order Ann, Bea, Cy:
        // clicking Ann and pressing Down selects Bea, so Remove leaves Ann and Cy and the panel
        // reads "Name Not Chosen " with its trailing space.
        QTest::newRow("arrow down, remove")
            << QStringList{"click Ann", "key Down", "remove"} << "Name Not Chosen " << 0 << crlf({"Ann", "Cy"});
        QTest::newRow("end, remove") << QStringList{"click Ann", "key End", "remove"} << "Name Not Chosen " << 0
                                     << crlf({"Ann", "Bea"});
        QTest::newRow("arrow up stays chosen")
            << QStringList{"click Cy", "key Up"} << "Bea" << 0 << crlf({"Ann", "Bea", "Cy"});
        // Ctrl+click on the entry just chosen clears the list's selection while panel1 still shows
        // Bea, so Remove has nothing to remove, beeps once and leaves the file whole.
        QTest::newRow("ctrl+click clears")
            << QStringList{"click Bea", "ctrlclick Bea", "remove"} << "Bea" << 1 << crlf({"Ann", "Bea", "Cy"});
        QTest::newRow("remove with nothing selected")
            << QStringList{"remove"} << "Your Name" << 1 << crlf({"Ann", "Bea", "Cy"});
    }

    void listSelectionFollowsKeysAndCtrlClick() {
        QFETCH(QStringList, steps);
        QFETCH(QString, panel);
        QFETCH(int, beeps);
        QFETCH(QByteArray, file);
        // Every row writes the same unsorted file, and every row expects the file back in Ann,
        // Bea, Cy order, so the file is written from the list's order rather than from the order
        // it was read.
        write("Names.dat", crlf({"Cy", "Ann", "Bea"}));
        QWidget* names = open("frmNames");
        QVERIFY(names);
        auto* list = names->findChild<QListWidget*>("lstName");
        auto* remove = names->findChild<QPushButton*>("cmdRemove");
        for (const QString& step : steps) {
            // For "click Ann", section 0 gives "click" and section 1 onward gives "Ann"; for
            // "remove" the argument is empty and unused.
            const QString what = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            if (what == "click" || what == "ctrlclick") {
                // value(0) yields null when no entry matches, which the QVERIFY catches before
                // visualItemRect is called on it.
                QListWidgetItem* entry = list->findItems(arg, Qt::MatchExactly).value(0);
                QVERIFY(entry);
                // A plain click passes empty modifiers, and the click lands at the centre of the
                // entry's rectangle in viewport coordinates.
                QTest::mouseClick(list->viewport(), Qt::LeftButton,
                                  what == "ctrlclick" ? Qt::ControlModifier : Qt::KeyboardModifiers(),
                                  list->visualItemRect(entry).center());
            } else if (what == "key") {
                // Any key name other than Down or Up is sent as End.
                QTest::keyClick(list, arg == "Down" ? Qt::Key_Down : arg == "Up" ? Qt::Key_Up : Qt::Key_End);
            } else if (what == "remove") {
                remove->click();
            }
        }
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), panel);
        // The expected beep count comes from the row: only the two rows that press Remove with
        // nothing selected expect one.
        QCOMPARE(ui->beeps, beeps);
        // Whatever the steps were, Remove must be enabled exactly when the list holds a selection.
        QCOMPARE(remove->isEnabled(), !list->selectedItems().isEmpty());
        names->findChild<QPushButton*>("cmdClose")->click();
        // The window closes through the event loop, so QTRY waits for it before Names.dat is read.
        QTRY_VERIFY(!shownWindow("frmNames"));
        QCOMPARE(read("Names.dat"), file);
    }

    // A label that shows a value is heard as that value; what it is goes in its description.
    void labelsAreNamedByTheValueTheyShow_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("role");
        QTest::newRow("panel1") << "panel1"
                                << "Chosen name";
        QTest::newRow("panel2") << "panel2"
                                << "Chosen e-mail address";
        QTest::newRow("panel3") << "panel3"
                                << "Tagline count";
        QTest::newRow("panel4") << "panel4"
                                << "Search result";
        QTest::newRow("version") << "lblData"
                                 << "Version";
    }
    void labelsAreNamedByTheValueTheyShow() {
        QFETCH(QString, label);
        QFETCH(QString, role);
        // panel4 gets a value and is made visible so that its label has text, which the non-empty
        // check at 86 needs.
        program->state().panel(4) = QStringLiteral("Search Total: 3 ");
        program->state().window.panel4Visible = true;
        view()->render();
        auto* shown = view()->findChild<QLabel*>(label);
        QVERIFY(shown);
        QVERIFY(!shown->text().isEmpty());
        QCOMPARE(spokenName(shown), shown->text());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown);
        QCOMPARE(face->text(QAccessible::Description), role);
    }
    void everyLabelOfEveryWindowIsNamedByItsText() {
        // The three other windows are opened so their labels are checked along with the main
        // window's.
        for (const char* window : {"frmAbout", "frmNames", "frmEmail"})
            QVERIFY(open(window));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Hidden top-level windows and empty labels are skipped, since neither has anything to
            // be heard.
            if (!top->isVisible())
                continue;
            for (QLabel* label : top->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                // The failure message names the window, the label and what was heard instead.
                QVERIFY2(spokenName(label) == label->text(),
                         qPrintable(top->objectName() + "/" + label->objectName() + ": " + spokenName(label)));
            }
        }
    }

    // User and file text shows as it is, never as markup.
    void userTextShowsAsPlainText_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        // Each of the four places gets a row with inline italics and a row with an image tag; a
        // label that read them as rich text would show and speak the text without the tags.
        for (const char* where : {"panel1", "panel2", "messageBox", "inputBox"}) {
            QTest::newRow(qPrintable(QString(where) + " italics")) << where << "Ann <i>Lee</i>";
            QTest::newRow(qPrintable(QString(where) + " image")) << where << "<img src=\"quillory.png\">Bob";
        }
    }
    void userTextShowsAsPlainText() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QString heard;
        if (where.startsWith("panel")) {
            // panel1 is filled by choosing the single name in the Names manager, panel2 by
            // choosing the single address in the E-mail manager.
            const bool names = where == "panel1";
            write(names ? "Names.dat" : "Email.dat", crlf({text}));
            QWidget* manager = open(names ? "frmNames" : "frmEmail");
            QVERIFY(manager);
            auto* list = manager->findChild<QListWidget*>();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            auto* panel = view()->findChild<QLabel*>(where);
            QCOMPARE(panel->text(), text);
            heard = spokenName(panel);
        } else if (where == "messageBox") {
            // The handler is registered before the message box is raised, because the call does
            // not return until the box closes; qt_msgbox_label is the object name of QMessageBox's
            // text label.
            whenModal<QMessageBox>([&](QMessageBox* box) {
                heard = spokenName(box->findChild<QLabel*>("qt_msgbox_label"));
                box->accept();
            });
            ui->messageBox(QStringLiteral("Cannot write %1").arg(text), MsgStyle::Exclamation, {});
            // The expected text becomes the whole formatted message only after the call, since the
            // handler compares against heard, not against text.
            text = QStringLiteral("Cannot write %1").arg(text);
        } else {
            whenModal<QInputDialog>([&](QInputDialog* dialog) {
                // The prompt label is found by its text, so if no label shows the markup verbatim,
                // heard stays empty and the comparison fails.
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == text)
                        heard = spokenName(label);
                dialog->reject();
            });
            ui->inputBox(text, QStringLiteral("Quillory"), {});
        }
        QCOMPARE(heard, text);
    }

    // The toolbar holds every button in its widest states; Help never goes into the overflow.
    void toolbarHoldsEveryButtonInItsWidestStates_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : {"Random", "Static", "Disable"})
            QTest::newRow(mode) << mode;
    }
    void toolbarHoldsEveryButtonInItsWidestStates() {
        QFETCH(QString, mode);
        // The value drawn from the fixture's random source is fixed so the mode's behaviour is the
        // same on every run.
        random.values = {0.5};
        // Turning on the network item and then the mode shows Refresh and the mode's On twin, the
        // widest set the toolbar has to hold.
        item("mnuNetwork")->trigger();
        button(mode)->trigger();
        program->state().button("AllTags").visible = true; // as a search result shows it
        view()->render();
        QVERIFY(button("Refresh")->isVisible());
        QVERIFY(button(mode + "On")->isVisible());
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        // misfit returns an empty string when all fits, or the first problem found: a visible
        // action without a visible widget, a widget outside the toolbar's rectangle, the overflow
        // button, or a count other than 21.
        const auto misfit = [toolbar]() -> QString {
            int shown = 0;
            for (QAction* action : toolbar->actions()) {
                if (!action->isVisible() || action->isSeparator())
                    continue;
                QWidget* widget = toolbar->widgetForAction(action);
                if (!widget || !widget->isVisible())
                    return action->objectName() + " is not on the toolbar";
                if (!toolbar->rect().contains(widget->geometry()))
                    return action->objectName() + " is cut off";
                ++shown;
            }
            // qt_toolbar_ext_button is the object name Qt gives the toolbar's overflow button.
            auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
            if (extension && extension->isVisible())
                return QStringLiteral("the overflow button shows");
            return shown == 21 ? QString() : QStringLiteral("%1 buttons shown").arg(shown);
        };
        // QTRY_COMPARE reruns misfit until the layout settles or the timeout runs out.
        QTRY_COMPARE(misfit(), QString());
    }

    // Every way of closing the main window closes the program's other windows with it.
    void everyClosingRouteClosesTheSameWindows_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("window");
        // Three routes by four windows give twelve rows.
        for (const char* route : {"Exit button", "File > Exit", "close box"})
            for (const char* window : {"frmAbout", "frmHelp", "frmNames", "frmEmail"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(route, window))) << route << window;
    }
    void everyClosingRouteClosesTheSameWindows() {
        QFETCH(QString, route);
        QFETCH(QString, window);
        QVERIFY(open(window));
        if (route == "Exit button")
            view()->findChild<QPushButton*>("cmdClose")->click();
        else if (route == "File > Exit")
            item("mnuExit")->trigger();
        else
            view()->windowHandle()->close();
        // view() returns null once the main window is gone, which every route must reach.
        QTRY_VERIFY(!view());
        QVERIFY2(!shownWindow(window), "left open");
        // Every route must still write the settings, and sig.dat still holds the default name.
        QVERIFY(read("sig.dat").contains("Your Name"));
    }

    // The input box is wide enough for its title.
    void inputBoxShowsItsWholeTitle() {
        int width = 0;
        int needed = 0;
        // The width is measured inside the handler because the dialog blocks Add until it is
        // rejected.
        whenModal<QInputDialog>([&](QInputDialog* dialog) {
            QFont titleFont = dialog->font();
            titleFont.setBold(true);
            // The title, the window icon and the three title-bar buttons.
            needed = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 4 * 24;
            // frameGeometry includes the window frame and title bar, the part the title has to fit
            // in.
            width = dialog->frameGeometry().width();
            dialog->reject();
        });
        button("Add")->trigger();
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // Closing reached while a message box is open waits until the box has returned.
    void exitDuringAMessageBoxWaitsForTheBox_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("File > Exit") << "File > Exit";
        QTest::newRow("Exit button") << "Exit button";
    }
    void exitDuringAMessageBoxWaitsForTheBox() {
        QFETCH(QString, route);
        // QPointer turns null if the message box is destroyed during processEvents, so the checks
        // at 242 and 243 never touch a deleted box.
        QPointer<QMessageBox> box;
        bool openAfterExit = false;
        // Add opens the input box; its handler first registers the message box handler, then
        // accepts "first", a duplicate whose message box then triggers the exit while it is still
        // open.
        whenModal<QInputDialog>([&](QInputDialog* dialog) {
            whenModal<QMessageBox>([&](QMessageBox* shown) {
                box = shown;
                // As a screen reader's action reaches a control behind the box.
                if (route == "File > Exit")
                    item("mnuExit")->trigger();
                else
                    view()->findChild<QPushButton*>("cmdClose")->click();
                // processEvents lets a close that has been posted but not run take effect now, so
                // the check that follows sees whether exit closed the window early.
                QCoreApplication::processEvents();
                // openAfterExit holds only if both the box and the main window are still shown
                // after the exit request.
                openAfterExit = box && box->isVisible() && view() && view()->isVisible();
                if (box)
                    box->accept();
            });
            dialog->setTextValue("first"); // a tagline already stored: the command says so in a box
            dialog->accept();
        });
        button("Add")->trigger();
        QVERIFY2(openAfterExit, "the window closed under the open message box");
        // Once the box has been accepted and Add returns, the exit must still go on and close the
        // window.
        QTRY_VERIFY(!view());
        // After the delayed exit, the fourth line of sig.dat, split on CRLF, must be " 5 ", so the
        // settings were written after the box returned.
        QCOMPARE(QString::fromUtf8(read("sig.dat")).split("\r\n").value(3), QStringLiteral(" 5 "));
    }
};

QTEST_MAIN(MainViewLabelsAndRoutesTest)
#include "MainViewLabelsAndRoutesTest.moc"
