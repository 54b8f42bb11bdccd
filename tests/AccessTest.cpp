#include "Fixture.h"
#include "MainView.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "base/Layout.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// What assistive tools are told about the windows, and the keys that stand for their buttons.
class AccessTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;

    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    MainView* view() const { return ui->mainView(); }
    QAction* button(const QString& key) const {
        return view()->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->findChild<QAction*>(key);
    }
    static QAccessible::Role role(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->role() : QAccessible::NoRole;
    }
    // Opens a window by what a user would click or press, and returns it once it shows.
    QWidget* open(const QString& window) {
        if (window == "frmNames")
            button("Name")->trigger();
        else if (window == "frmEmail")
            button("Email")->trigger();
        else if (window == "frmFilters")
            button("Edit")->trigger();
        else if (window == "frmHelp")
            view()->findChild<QAction*>(QStringLiteral("mnuHelp2"))->trigger();
        QWidget* shown = shownWindow(window);
        return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

private slots:
    void init() {
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(path("tags.mdb"), {"first", "second"});
        QFile help(path("QUILRY.HLP"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html><body><h1>Quillory Help</h1></body></html>");
        help.close();
        ui = new QtUiPort;
        program = new Program({*ui, clock, random, dir->path(), SqliteTaglineStore::files()});
        ui->setProgram(program);
        program->StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    void cleanup() {
        if (view())
            view()->close();
        delete program;
        delete ui;
        program = nullptr;
        ui = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        delete dir;
    }

    // A toolbar button is a push button to a screen reader; only the mode buttons, which show whether
    // their mode is on, are toggles.
    void toolbarButtonsAreHeardAsWhatTheyDo_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("checkable");
        const QStringList toggles = {"Random", "RandomOn", "Static", "StaticOn", "Disable", "DisableOn"};
        for (const ToolbarEntry& entry : toolbarLayout())
            if (!entry.key.isEmpty())
                QTest::newRow(qPrintable(entry.key))
                    << entry.key << int(toggles.contains(entry.key) ? QAccessible::CheckBox : QAccessible::Button)
                    << toggles.contains(entry.key);
    }
    void toolbarButtonsAreHeardAsWhatTheyDo() {
        QFETCH(QString, key);
        QFETCH(int, role);
        QFETCH(bool, checkable);
        auto* toolbar = view()->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        QWidget* widget = toolbar->widgetForAction(button(key));
        QVERIFY(widget);
        QCOMPARE(int(this->role(widget)), role);
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->state().checkable, checkable);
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
