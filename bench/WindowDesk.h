#pragma once

// Programs for the window benchmarks: one behind the real main window and the real desktop, one
// behind a desktop that shows nothing, each in a program folder of its own over a copy of a store.
#include "NullUiPort.h"
#include "QtUiPort.h"
#include "shell/Program.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

class QAction;
class QDialog;

// A program folder in a temporary directory holding a copy of a store file and, if given, filters.dat.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& store, const QStringList& filters = {});
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// What the user types into the boxes of one command, and what the boxes said to them.
struct BoxScript {
    std::deque<QString> inputs; // typed into the input boxes in turn; every other box is answered OK
    QString file;               // typed into a file dialog
    QStringList seen;           // the text of every message and input box, in order
};

// Answers each modal box of the real desktop as soon as it is shown: the real dialog is built,
// shown and run, and nothing waits on a polling timer between the command and the answer.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(BoxScript& script);
    ~BoxAnswerer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(const QPointer<QDialog>& dialog);
    BoxScript& m_script;
};

// The desktop with nothing on it: boxes are answered from the same script as the real ones, and a
// yield lets waiting events run as the real one does, without drawing.
class QuietPort : public NullUiPort {
public:
    explicit QuietPort(BoxScript& script) : m_script(script) {}
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> openFileDialog(const FileDialogRequest& request) override;
    void yield() override;

private:
    BoxScript& m_script;
};

// The logic alone over a copy of a store, loaded as the window would load it. Its entry points
// are the window's, so a benchmark runs the same steps on either desk.
class NoView {
public:
    explicit NoView(const QString& store, const QStringList& filters = {});
    ~NoView();
    Program& program() { return *m_program; }
    void inHandler(const std::function<void()>& command) { command(); }
    void clickToolbar(const QString& key) { m_program->toolbarClicked(key); }
    // What the window's handlers do after each call into the logic; nothing here.
    void renderLater() {}
    BoxScript script;

private:
    ProgramFolder m_folder;
    QuietPort m_port{script};
    SystemClock m_clock;
    SystemRandom m_random;
    std::unique_ptr<Program> m_program;
};

// The real desktop, but its message boxes, input boxes and file dialogs answer from the script at
// once, without a dialog being built or shown: what the boxes themselves cost drops out of a run.
class AnsweringPort : public QtUiPort {
public:
    explicit AnsweringPort(BoxScript& script) : m_quiet(script) {}
    int messageBox(const QString& prompt, int style, const QString& title) override {
        beforeWaiting();
        return m_quiet.messageBox(prompt, style, title);
    }
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        beforeWaiting();
        return m_quiet.inputBox(prompt, title, defaultText);
    }
    std::optional<QString> openFileDialog(const FileDialogRequest& request) override {
        beforeWaiting();
        return m_quiet.openFileDialog(request);
    }

private:
    QuietPort m_quiet;
};

// The real main window over a copy of a store, started as the program starts, shown and exposed.
// Its boxes are the real port's, answered as soon as each is up.
class InWindow {
public:
    explicit InWindow(const QString& store, const QStringList& filters = {}) : InWindow(store, filters, true) {}
    ~InWindow();
    Program& program() { return *m_program; }
    MainView& view() { return *m_view; }
    QAction* toolbarButton(const QString& key);
    // Runs `command` as the handler of one event of the main window, then lets the event loop run
    // the render it asked for and the painting that follows.
    void inHandler(const std::function<void()>& command);
    // The toolbar button clicked: its action triggered from an event handler.
    void clickToolbar(const QString& key);
    void renderLater();
    BoxScript script;

protected:
    InWindow(const QString& store, const QStringList& filters, bool realBoxes);

private:
    ProgramFolder m_folder;
    std::unique_ptr<QtUiPort> m_port;
    SystemClock m_clock;
    SystemRandom m_random;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<BoxAnswerer> m_answerer;
    MainView* m_view = nullptr;
};

// The same real main window, with the boxes answered by the port instead of shown.
class InWindowNoBoxes : public InWindow {
public:
    explicit InWindowNoBoxes(const QString& store, const QStringList& filters = {}) : InWindow(store, filters, false) {}
};

// The store's texts read and folded, as a few seconds after start-up: both programs time the
// command, not the reading the store began when it opened.
void warmStore(Program& program);
