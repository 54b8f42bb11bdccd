#include "QtUiPort.h"

#include "Look.h"
#include "MainView.h"
#include "SmallWindows.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QWindow>

QtUiPort::QtUiPort()
    : m_dialogs({[this] { return static_cast<QWidget*>(m_main.data()); },
                 [this] {
                     beforeWaiting();
                     // The box waits for the user over the windows as the command has left them so far,
                     // and with the normal pointer; the pointer asked for comes back once it has returned.
                     render();
                     const bool hourglass = m_wantHourglass;
                     m_wantHourglass = false;
                     applyPointer();
                     return hourglass;
                 },
                 [this](bool hourglass) {
                     m_wantHourglass = hourglass;
                     applyPointer();
                 },
                 [this] {
                     if (m_main)
                         QMetaObject::invokeMethod(m_main.data(), &QWidget::close, Qt::QueuedConnection);
                 }}) {
    m_timer.setInterval(10000);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_pointerTimer.setSingleShot(true);
    m_pointerTimer.setInterval(0);
    QObject::connect(&m_pointerTimer, &QTimer::timeout, [this] {
        if (m_yieldDepth == 0)
            applyPointer();
    });
}

void QtUiPort::tick() {
    if (!m_program)
        return;
    m_program->timerTick();
    if (m_main)
        m_main->requestRender();
}

void QtUiPort::comeForward() {
    // The window that waits for the user: a box, a running purge or import, else the main window.
    QWidget* window = QApplication::activeModalWidget();
    for (QWidget* running : {static_cast<QWidget*>(m_filtering.data()), static_cast<QWidget*>(m_import.data())})
        if (!window && running && running->isVisible())
            window = running;
    if (!window && m_main && m_main->isVisible()) {
        if (m_main->isMinimized())
            m_main->showNormal();
        window = m_main;
    }
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

void QtUiPort::closeAsExit() {
    if (!m_main || !m_program) {
        QCoreApplication::quit();
        return;
    }
    // Asked for while a box is open, the closing waits until the box has returned.
    m_program->guarded([this] { m_program->Exit(); });
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
}

QtUiPort::~QtUiPort() {
    m_timer.stop();
    delete m_main.data();
}

int QtUiPort::messageBox(const QString& prompt, int style, const QString& title) {
    return m_dialogs.messageBox(prompt, style, title);
}

QString QtUiPort::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return m_dialogs.inputBox(prompt, title, defaultText);
}

std::optional<QString> QtUiPort::saveFileDialog(const FileDialogRequest& request) {
    return m_dialogs.fileDialog(request, true);
}

std::optional<QString> QtUiPort::openFileDialog(const FileDialogRequest& request) {
    return m_dialogs.fileDialog(request, false);
}

void QtUiPort::yield() {
    beforeWaiting();
    // A loop that yields for every line would spend most of its time laying out and drawing text no
    // one can read that fast: the views are drawn afresh at most every 40 ms, and waiting events
    // (a Cancel press, a timer tick) always run.
    if (!m_drawn.isValid() || m_drawn.hasExpired(40)) {
        render();
        m_drawn.start();
    }
    ++m_yieldDepth;
    QCoreApplication::processEvents();
    --m_yieldDepth;
    // The command goes on: the normal pointer waits until it has returned to the event loop.
    if (m_yieldDepth == 0 && m_hourglass && !m_wantHourglass && !m_pointerTimer.isActive())
        m_pointerTimer.start();
}

void QtUiPort::beep() {
    QApplication::beep();
}

// The store asks for the hourglass before each call and for the normal pointer after each move. Each
// change of the screen's cursor is a round trip to the display, so the hourglass comes at once and the
// normal pointer only when the command has returned to the event loop (not at its yields): once per
// command, not once per store call.
void QtUiPort::setMousePointer(int pointer) {
    m_wantHourglass = pointer == Pointer::Hourglass;
    if (m_wantHourglass)
        applyPointer();
    else if (m_hourglass && !m_pointerTimer.isActive())
        m_pointerTimer.start();
}

void QtUiPort::applyPointer() {
    if (m_wantHourglass == m_hourglass)
        return;
    m_hourglass = m_wantHourglass;
    if (m_hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUiPort::showHelp(const QString& file, int) {
    if (!m_help) {
        m_help = new HelpView();
        centreOnScreen(m_help);
    }
    m_help->show();
    m_help->raise();
    // The program folder is the current one while Help opens.
    const QString why = m_help->showFile(QDir::current().absoluteFilePath(file), QDir::currentPath());
    if (!why.isEmpty())
        messageBox(why, MsgStyle::Exclamation, m_help->windowTitle());
}

void QtUiPort::setTimerInterval(int milliseconds) {
    m_timer.setInterval(milliseconds);
}

MainView* QtUiPort::ensureMain() {
    if (!m_main) {
        m_main = new MainView(*m_program);
        m_main->mayClose = [this] { return m_dialogs.mayCloseMain(); };
        // The help window has no closing of its own in the logic; it goes with the main window.
        QObject::connect(m_main, &MainView::closed, [this] {
            if (m_help)
                m_help->close();
        });
        m_main->adjustSize();
        m_mainShown = false;
    }
    return m_main;
}

void QtUiPort::showWindow(Window window) {
    switch (window) {
    case Window::Splash:
        if (!m_splash) {
            m_splash = new SplashView();
            m_splash->setAttribute(Qt::WA_DeleteOnClose);
            centreOnScreen(m_splash);
        }
        m_splash->show();
        // The main window is made while the window manager maps the splash and the store opens on the
        // other core.
        ensureMain();
        waitUntilPainted(m_splash);
        break;
    case Window::Main: {
        MainView* main = ensureMain();
        if (!m_mainShown) {
            m_mainShown = true;
            // Its native window is made only now, to be centred: made while the program loads, it would
            // be listed, hidden, to assistive tools, which could take it for the loaded window.
            centreOnScreen(main);
            m_timer.start(); // a new window's timer counts from its showing
        }
        if (!main->testAttribute(Qt::WA_DeleteOnClose)) { // kept for a reload
            main->setAttribute(Qt::WA_DeleteOnClose);
            centreOnScreen(main);
        }
        main->render();
        const bool minimized = m_program->state().window.minimized;
        if (minimized && !main->isVisible()) {
            // Minimize at Startup: the window manager maps the window iconic from the first, as the state is
            // set before it is shown. The native window (made to be centred) first takes the place the
            // window was given while hidden: Qt's xcb platform would otherwise move it as it shows it, and
            // that move sets the state it tells the window manager back to normal.
            if (QWindow* handle = main->windowHandle())
                handle->setGeometry(main->geometry());
            main->setWindowState(main->windowState() | Qt::WindowMinimized);
            main->show();
        } else if (minimized)
            main->showMinimized();
        else if (main->isMinimized())
            main->showNormal();
        else
            main->show();
        break;
    }
    case Window::About:
        if (!m_about) {
            m_about = new AboutView();
            centreOnScreen(m_about);
        }
        m_about->show();
        m_about->raise();
        m_about->activateWindow();
        break;
    case Window::Names:
    case Window::Email:
    case Window::Filters: {
        QPointer<ListManagerView>& view = listView(window);
        if (!view) {
            view = new ListManagerView(listManager(window), [this] { render(); });
            centreOnScreen(view);
        }
        view->show();
        view->raise();
        view->activateWindow();
        break;
    }
    case Window::Compact:
        if (!m_compact) {
            m_compact = new CompactView(m_program->compaction().window());
            centreOnScreen(m_compact);
        }
        m_compact->show();
        break;
    case Window::Import:
        if (!m_import) {
            m_import = new ImportView(m_program->importer());
            centreOnScreen(m_import);
        }
        m_import->show();
        m_import->raise();
        m_import->activateWindow();
        break;
    case Window::Filtering:
        if (!m_filtering) {
            m_filtering = new FilteringView(m_program->purge());
            centreOnScreen(m_filtering);
        }
        m_filtering->show();
        m_filtering->raise();
        m_filtering->activateWindow();
        break;
    }
}

QPointer<ListManagerView>& QtUiPort::listView(Window window) {
    return window == Window::Names ? m_names : window == Window::Email ? m_emails : m_filters;
}

ListManager& QtUiPort::listManager(Window window) {
    return window == Window::Names   ? m_program->names()
           : window == Window::Email ? m_program->emails()
                                     : m_program->filters().window();
}

void QtUiPort::closeWindow(Window window) {
    QWidget* target = nullptr;
    switch (window) {
    case Window::Names:
    case Window::Email:
    case Window::Filters:
        target = listView(window);
        break;
    case Window::Filtering:
        if (m_filtering)
            m_filtering->finish();
        break;
    case Window::Splash:
        target = m_splash;
        break;
    case Window::Main:
        target = m_main;
        break;
    case Window::About:
        target = m_about;
        break;
    case Window::Compact:
        target = m_compact;
        break;
    case Window::Import:
        target = m_import;
        break;
    }
    if (target)
        target->close();
}

void QtUiPort::waitUntilPainted(const QPointer<SplashView>& splash) {
    // The window manager maps the window, then it is exposed and painted: a single yield returns
    // before that, and loading would then keep an empty rectangle on the screen.
    const QDeadlineTimer enough(200);
    while (splash && !splash->painted() && !enough.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Sends the drawing on to the display.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool QtUiPort::isWindowOpen(Window window) const {
    switch (window) {
    case Window::Splash:
        return m_splash && m_splash->isVisible();
    case Window::Main:
        return m_main && m_main->isVisible();
    case Window::About:
        return m_about && m_about->isVisible();
    case Window::Names:
        return m_names && m_names->isVisible();
    case Window::Email:
        return m_emails && m_emails->isVisible();
    case Window::Compact:
        return m_compact && m_compact->isVisible();
    case Window::Import:
        return m_import && m_import->isVisible();
    case Window::Filters:
        return m_filters && m_filters->isVisible();
    case Window::Filtering:
        return m_filtering && m_filtering->isVisible();
    }
    return false;
}

void QtUiPort::keepMainWindowForReload() {
    // The closing comes from inside one of the window's own button or menu handlers, and the loading
    // before that handler returns: the window is hidden then, not deleted under the handler, and shown
    // again as the loaded main window.
    if (m_main)
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
}

void QtUiPort::setWindowMinimized(Window window, bool minimized) {
    // A window already closed is not brought back by restoring it.
    if (window != Window::Main || !m_main || !m_main->isVisible())
        return;
    if (minimized)
        m_main->showMinimized();
    else
        m_main->showNormal();
}

void QtUiPort::setFocus(const QString& control) {
    // The control of the active window by that name, or else the main window's. An import asks for
    // txtTagline at every line and a replace at every rewrite: the last answer is kept while both
    // windows stand, also while no window of ours is active (another program's is, or a replace runs
    // on a platform without activation), where it is the main window's.
    QWidget* window = QApplication::activeWindow();
    if (m_focusWindow != window || m_focusName != control || !m_focusFound) {
        QWidget* widget = window ? window->findChild<QWidget*>(control) : nullptr;
        if (!widget && m_main)
            widget = m_main->control(control);
        m_focusWindow = window;
        m_focusName = control;
        m_focusFound = widget;
    }
    if (m_focusFound && !m_focusFound->hasFocus())
        m_focusFound->setFocus();
}

void QtUiPort::selectAllOfFocused() {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->selectAll();
}

void QtUiPort::render() {
    if (m_main)
        m_main->render();
    if (m_compact)
        m_compact->render();
    if (m_import)
        m_import->render();
    if (m_filtering)
        m_filtering->render();
}
