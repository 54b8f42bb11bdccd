#include "MainViewFixture.h"
#include "base/Layout.h"

#include <QPointer>

// What assistive tools are told about the windows, and the keys that stand for their buttons.
class AccessTest : public MainViewFixture {
    Q_OBJECT
private:
    static QAccessible::Role role(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->role() : QAccessible::NoRole;
    }

private slots:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // A toolbar button is a push button to a screen reader, and its first action presses it; only the
    // mode buttons, which show whether their mode is on, are checkable. (Qt tells a checkable tool button
    // as a check box whose Toggle flips it without running its command.)
    void toolbarButtonsAreHeardAsWhatTheyDo_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("checkable");
        const QStringList toggles = {"Random", "RandomOn", "Static", "StaticOn", "Disable", "DisableOn"};
        for (const ToolbarEntry& entry : toolbarLayout())
            if (!entry.key.isEmpty())
                QTest::newRow(qPrintable(entry.key))
                    << entry.key << int(QAccessible::Button) << toggles.contains(entry.key);
    }
    void toolbarButtonsAreHeardAsWhatTheyDo() {
        QFETCH(QString, key);
        QFETCH(int, role);
        QFETCH(bool, checkable);
        auto* toolbar = view()->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        QWidget* widget = toolbar->widgetForAction(button(key));
        QVERIFY(widget);
        QCOMPARE(int(this->role(widget)), role);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QCOMPARE(face->state().checkable, checkable);
        QVERIFY(face->actionInterface());
        if (widget->isEnabled())
            QCOMPARE(face->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    }

    // Every window of its own is a window to assistive tools, not a pane of another.
    void windowsAreHeardAsWindows_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"frmMain", "frmNames", "frmEmail", "frmFilters", "frmHelp"})
            QTest::newRow(window) << window;
    }
    void windowsAreHeardAsWindows() {
        QFETCH(QString, window);
        QWidget* shown = window == "frmMain" ? view() : open(window);
        QVERIFY(shown);
        QVERIFY2(role(shown) == QAccessible::Window || role(shown) == QAccessible::Dialog,
                 qPrintable(QString::number(role(shown), 16)));
    }

    // Escape does what the window's Exit does: the list manager writes its file and closes; Help closes.
    void escapeLeavesAWindowAsItsExitDoes_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::newRow("names") << "frmNames"
                               << "Names.dat";
        QTest::newRow("e-mail addresses") << "frmEmail"
                                          << "Email.dat";
        QTest::newRow("filters") << "frmFilters"
                                 << "filters.dat";
        QTest::newRow("help") << "frmHelp" << QString();
    }
    void escapeLeavesAWindowAsItsExitDoes() {
        QFETCH(QString, window);
        QFETCH(QString, file);
        QPointer<QWidget> shown = open(window);
        QVERIFY(shown);
        if (!file.isEmpty()) {
            auto* text = shown->findChild<QLineEdit*>();
            text->setText(QStringLiteral("typed entry"));
            shown->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
            QFile::remove(path(file)); // Exit writes the list afresh
        }
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown.data(), Qt::Key_Escape);
        QTRY_VERIFY(!shown || !shown->isVisible());
        if (!file.isEmpty())
            QVERIFY2(read(file).contains("typed entry"), read(file).constData());
    }

    // F1 in the main window runs the Help command, as the Help menu item does.
    void f1OpensHelp() {
        QVERIFY(!shownWindow("frmHelp"));
        view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view()));
        QTest::keyClick(view()->findChild<QWidget*>(QStringLiteral("DBGrid1")), Qt::Key_F1);
        QTRY_VERIFY(shownWindow("frmHelp"));
    }
};

QTEST_MAIN(AccessTest)
#include "AccessTest.moc"
