#include "QtUiPort.h"

#include "Look.h"
#include "MainView.h"
#include "SmallWindows.h"
#include "shell/Program.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

QtUiPort::QtUiPort() {
    m_timer.setInterval(10000);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (!m_program)
            return;
        m_program->timerTick();
        render();
    });
}

QtUiPort::~QtUiPort() {
    m_timer.stop();
    delete m_main.data();
}

QWidget* QtUiPort::activeParent() const {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_main && m_main->isVisible() ? m_main.data() : nullptr;
}

int QtUiPort::messageBox(const QString& prompt, int style, const QString& title) {
    QMessageBox box(activeParent());
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Quillory") : title);
    box.setText(prompt);
    const int icon = style & 0xF0;
    box.setIcon(icon == 16   ? QMessageBox::Critical
                : icon == 48 ? QMessageBox::Warning
                : icon == 64 ? QMessageBox::Information
                             : QMessageBox::NoIcon);
    if ((style & 0x0F) == 1) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton((style & 0x100) ? QMessageBox::Cancel : QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const bool hourglass = m_hourglass;
    setMousePointer(Pointer::Default);
    const int answer = box.exec() == QMessageBox::Ok ? MsgStyle::AnswerOk : MsgStyle::AnswerCancel;
    if (hourglass)
        setMousePointer(Pointer::Hourglass);
    return answer;
}

QString QtUiPort::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dialog(activeParent());
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Quillory") : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString QtUiPort::qtFilter(const QString& filter) {
    static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPattern);
        QString pattern = parts[i + 1];
        // On Linux "*.*" would hide every file without a dot in its name.
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return entries.join(QStringLiteral(";;"));
}

namespace {
std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent, request.title, QDir::currentPath(), QtUiPort::qtFilter(request.filter));
    dialog.setObjectName(save ? QStringLiteral("saveDialog") : QStringLiteral("openDialog"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !(request.flags & 0x2))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
} // namespace

std::optional<QString> QtUiPort::saveFileDialog(const FileDialogRequest& request) {
    return runFileDialog(activeParent(), request, true);
}

std::optional<QString> QtUiPort::openFileDialog(const FileDialogRequest& request) {
    return runFileDialog(activeParent(), request, false);
}

void QtUiPort::yield() {
    render();
    QCoreApplication::processEvents();
}

void QtUiPort::beep() {
    QApplication::beep();
}

void QtUiPort::setMousePointer(int pointer) {
    const bool hourglass = pointer == Pointer::Hourglass;
    if (hourglass == m_hourglass)
        return;
    m_hourglass = hourglass;
    if (hourglass)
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
    m_help->showFile(QDir::current().absoluteFilePath(file));
}

void QtUiPort::setTimerInterval(int milliseconds) {
    m_timer.setInterval(milliseconds);
}

MainView* QtUiPort::ensureMain() {
    if (!m_main) {
        m_main = new MainView(*m_program);
        m_main->adjustSize();
        centreOnScreen(m_main);
        m_timer.start();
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
        break;
    case Window::Main: {
        MainView* main = ensureMain();
        main->render();
        if (m_program->state().window.minimized)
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
    case Window::Filtering:
        if (!m_filtering) {
            m_filtering = new FilteringView(m_program->purge());
            centreOnScreen(m_filtering);
        }
        m_filtering->show();
        m_filtering->raise();
        m_filtering->activateWindow();
        break;
    default:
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
    default:
        break;
    }
    if (target)
        target->close();
    if (window == Window::Main && m_help)
        m_help->close();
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
    case Window::Filters:
        return m_filters && m_filters->isVisible();
    case Window::Filtering:
        return m_filtering && m_filtering->isVisible();
    default:
        return false;
    }
}

void QtUiPort::setFocus(const QString& control) {
    // The control of the active window by that name, or else the main window's.
    QWidget* window = QApplication::activeWindow();
    QWidget* widget = window ? window->findChild<QWidget*>(control) : nullptr;
    if (!widget && m_main)
        widget = m_main->control(control);
    if (widget)
        widget->setFocus();
}

void QtUiPort::selectAllOfFocused() {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->selectAll();
}

void QtUiPort::render() {
    if (m_main)
        m_main->render();
    if (m_filtering)
        m_filtering->render();
}
