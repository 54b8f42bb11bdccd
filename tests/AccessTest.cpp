#include "CompactView.h"
#include "FilteringView.h"
#include "ImportView.h"
#include "MainViewFixture.h"
#include "base/Layout.h"
#include "filters/Purge.h"
#include "import/Importer.h"
#include "transfer/Compaction.h"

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

    // Each mode button says whether its mode is on: a screen reader speaks no push button's checked state,
    // and the lit twin of Static has the same tooltip as the plain one.
    void modeButtonsTellTheirState_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("random") << "Random" << QStringList{"Random Taglines, on", "Static Tagline", "Disable Taglines"};
        QTest::newRow("static") << "Static" << QStringList{"Random Taglines", "Static Tagline, on", "Disable Taglines"};
        QTest::newRow("disable") << "Disable"
                                 << QStringList{"Random Taglines", "Static Tagline", "Disable Taglines, on"};
    }
    void modeButtonsTellTheirState() {
        QFETCH(QString, key);
        QFETCH(QStringList, heard);
        button(key)->trigger();
        QApplication::processEvents();
        auto* toolbar = view()->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        QStringList names;
        for (const char* mode : {"Random", "RandomOn", "Static", "StaticOn", "Disable", "DisableOn"})
            if (QWidget* shown = toolbar->widgetForAction(button(QLatin1String(mode))); shown->isVisible())
                names << spokenName(shown);
            else // the plain button stays checked behind its lit twin, and keeps its own name
                QVERIFY2(!spokenName(shown).endsWith(", on"), mode);
        QCOMPARE(names, heard);
    }

    // The delay box is named by a label that has it for its buddy, with its unit: Qt names an editable
    // combo box on Linux by its text alone.
    void delayBoxIsNamedWithItsUnit() {
        auto* box = view()->findChild<QComboBox*>(QStringLiteral("cboDelayTags"));
        const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Tagline delay in minutes"));
    }

    // The progress windows are dialogs to a screen reader, named by their titles, with their progress
    // bar and Cancel inside.
    void progressWindowsAreDialogs_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("filtering") << "frmFilterHide" << true;
        QTest::newRow("importing") << "frmImport" << true;
        QTest::newRow("compacting") << "frmCompact" << false;
    }
    void progressWindowsAreDialogs() {
        QFETCH(QString, window);
        QFETCH(bool, cancels);
        std::unique_ptr<QWidget> shown;
        if (window == "frmFilterHide")
            shown = std::make_unique<FilteringView>(program->purge());
        else if (window == "frmImport")
            shown = std::make_unique<ImportView>(program->importer());
        else
            shown = std::make_unique<CompactView>(program->compaction().window());
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown.get());
        QCOMPARE(int(face->role()), int(QAccessible::Dialog));
        QCOMPARE(face->text(QAccessible::Name), shown->windowTitle());
        if (!cancels)
            return;
        QStringList parts;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* part = face->child(i);
            if (part->role() == QAccessible::ProgressBar && part->valueInterface())
                parts << QStringLiteral("progress");
            if (part->role() == QAccessible::Button)
                parts << part->text(QAccessible::Name);
        }
        QCOMPARE(parts.size(), 2);
        QVERIFY2(parts.contains("progress") && parts.contains("Cancel"), qPrintable(parts.join(", ")));
    }

    // Minimized (as a purge leaves it), the main window is still named to assistive tools.
    void minimizedMainWindowKeepsItsName() {
        view()->showMinimized();
        QTRY_VERIFY(view()->isMinimized());
        QCOMPARE(spokenName(view()), QStringLiteral("Quillory"));
    }

    // A preference with a check mark is heard as a check box in its menu, checked or not; the other items
    // stay menu items.
    void preferencesAreHeardAsCheckable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<int>("role");
        QTest::newRow("date and time") << "mnuDateTime"
                                       << "Date and Time" << int(QAccessible::CheckBox);
        QTest::newRow("minimize") << "mnuMinimize"
                                  << "Minimize at Startup" << int(QAccessible::CheckBox);
        QTest::newRow("network") << "mnuNetwork"
                                 << "Network" << int(QAccessible::CheckBox);
        QTest::newRow("names") << "mnuNames"
                               << "Name" << int(QAccessible::MenuItem);
    }
    void preferencesAreHeardAsCheckable() {
        QFETCH(QString, name);
        QFETCH(QString, heard);
        QFETCH(int, role);
        auto* menu = view()->findChild<QMenu*>(QStringLiteral("mnuPreferences"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        QAccessibleInterface* entry = nullptr;
        for (int i = 0; i < face->childCount(); ++i)
            if (face->child(i)->object() == item(name))
                entry = face->child(i);
        QVERIFY(entry);
        QCOMPARE(int(entry->role()), role);
        QCOMPARE(entry->text(QAccessible::Name), heard);
        if (role != QAccessible::CheckBox)
            return;
        for (int turn = 0; turn < 2; ++turn) {
            QCOMPARE(entry->state().checked, item(name)->isChecked());
            entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QApplication::processEvents();
        }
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
