/*
 * Builds a temporary folder holding a five-tagline store and a help file, then starts the program
 * over a CountingPort with a store factory that remembers the store it opened. setUpCase must run
 * before any helper, because `path`, `start` and every window lookup need `dir`, `ui` or
 * `program`. tearDownCase calls stop, which closes the windows and deletes the program before the
 * port, and only then deletes the folder. Helpers find widgets by object name and open windows
 * through the same menu items and toolbar buttons a user would.
 */
#pragma once

// The window tests' fixture: the program on the real desktop (offscreen), over a store of five
// taglines and a help file, with the beeps counted.
#include "Fixture.h"
#include "Look.h"
#include "MainView.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <sys/stat.h>

// The real desktop, with the beeps counted and a hook at every yield.
class CountingPort : public QtUiPort {
public:
    int beeps = 0;
    std::function<void()> atYield;
    void beep() override { ++beeps; }
    // The hook runs before the desktop's own yield, so a test acts at the moment the program hands
    // control back.
    void yield() override {
        if (atYield)
            atYield();
        QtUiPort::yield();
    }
};

class MainViewFixture : public QObject {
protected:
    QTemporaryDir* dir = nullptr;
    CountingPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;
    // Runs once while the main window loads: at its first yield with the store open.
    std::function<void()> whileLoading;
    SqliteTaglineStore* opened = nullptr; // the store last opened, owned by the program
    // The store's memory use, recorded in start right after StartUp and before the window is
    // exposed.
    size_t idsOnlyBytes = 0;

    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        // A file that cannot be opened reads as "<missing>", so a comparison fails visibly instead
        // of matching empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    MainView* view() const { return ui->mainView(); }
    static QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    QAction* button(const QString& key) const {
        return view()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(key);
    }
    QAction* item(const QString& name) const { return view()->findChild<QAction*>(name); }
    static QString spokenName(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessibility interface yields a marker text rather than an empty
        // name.
        return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    void start() {
        ui = new CountingPort;
        // The factory records the raw pointer before ownership moves into the program, so `opened`
        // stays valid only while the program lives.
        program = new Program({*ui, clock, random, dir->path(), [this](const QString& file) {
                                   auto store = SqliteTaglineStore::open(file);
                                   opened = store.get();
                                   return std::unique_ptr<TaglineStore>(std::move(store));
                               }});
        ui->setProgram(program);
        // std::exchange clears whileLoading before calling it, so the hook runs once even if it
        // yields again itself.
        ui->atYield = [this] {
            if (whileLoading && program->store())
                std::exchange(whileLoading, nullptr)();
        };
        program->StartUp();
        // StartUp must have opened a store by now, or `opened` is still null here.
        idsOnlyBytes = opened->memoryUse(); // nothing has been drawn yet
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    void stop() {
        if (view())
            view()->close();
        // The program goes first, since it was built over the port deleted next.
        delete program;
        delete ui;
        program = nullptr;
        ui = nullptr;
        // Any window still visible, such as a dialog, is closed so the next case starts with none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    }

    // Opens a window of the program by its menu item or toolbar button and returns it once shown.
    QWidget* open(const QString& window) {
        if (window == "frmAbout")
            item("mnuAbout")->trigger();
        else if (window == "frmHelp")
            item("mnuHelp2")->trigger();
        else if (window == "frmNames")
            button("Name")->trigger();
        else if (window == "frmEmail")
            button("Email")->trigger();
        else if (window == "frmFilters")
            button("Edit")->trigger();
        // A name with no matching branch triggers nothing; null comes back if no visible window of
        // that name is exposed.
        QWidget* shown = shownWindow(window);
        return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

    void setUpCase() {
        dir = new QTemporaryDir;
        // The store and help file are written before start, because StartUp opens a store at once.
        SqliteTaglineStore::create(path("tags.mdb"), {"first", "second", "third", "fourth", "fifth"});
        write("QUILRY.HLP", "<html><body><h1>Quillory Help</h1></body></html>");
        // Cleared so a hook left over from an earlier case cannot fire during this load.
        whileLoading = nullptr;
        start();
    }
    void tearDownCase() {
        stop();
        delete dir;
        // Moves the working directory out of the folder that was just deleted.
        QDir::setCurrent(QDir::tempPath());
    }
};
