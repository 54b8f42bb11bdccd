#include "WindowDesk.h"

#include "Corpus.h"
#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/TaglineStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

ProgramFolder::ProgramFolder(const QString& store, const QStringList& filters) {
    copyAtRest(store, m_dir.filePath(QStringLiteral("tags.mdb")));
    if (!filters.isEmpty())
        TextFile::write(m_dir.filePath(QStringLiteral("filters.dat")), filters);
}

BoxAnswerer::BoxAnswerer(BoxScript& script) : m_script(script) {
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer() {
    qApp->removeEventFilter(this);
}

bool BoxAnswerer::eventFilter(QObject* watched, QEvent* event) {
    // The answer is posted, not given here: it comes as the first event the box's own loop takes,
    // once the box is up and waiting, as a user's key press would.
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isModal())
            QMetaObject::invokeMethod(
                this, [this, box = QPointer<QDialog>(dialog)] { answer(box); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void BoxAnswerer::answer(const QPointer<QDialog>& dialog) {
    if (!dialog || !dialog->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(dialog.data())) {
        m_script.seen << box->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
    } else if (auto* input = qobject_cast<QInputDialog*>(dialog.data())) {
        m_script.seen << input->labelText();
        QString typed;
        if (!m_script.inputs.empty()) {
            typed = m_script.inputs.front();
            m_script.inputs.pop_front();
        }
        input->setTextValue(typed);
        input->accept();
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog.data())) {
        // Typed into the name field: a file selected in code is not taken once that field has the focus.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(m_script.file);
        static_cast<QDialog*>(files)->accept();
    }
}

// Like every port, each box and yield commits the store's open group first.
int QuietPort::messageBox(const QString& prompt, int, const QString&) {
    beforeWaiting();
    m_script.seen << prompt;
    return MsgStyle::AnswerOk;
}

QString QuietPort::inputBox(const QString& prompt, const QString&, const QString&) {
    beforeWaiting();
    m_script.seen << prompt;
    if (m_script.inputs.empty())
        return {};
    const QString typed = m_script.inputs.front();
    m_script.inputs.pop_front();
    return typed;
}

std::optional<QString> QuietPort::openFileDialog(const FileDialogRequest&) {
    beforeWaiting();
    if (m_script.file.isEmpty())
        return std::nullopt;
    return m_script.file;
}

void QuietPort::yield() {
    beforeWaiting();
    QCoreApplication::processEvents();
}

void warmStore(Program& program) {
    TaglineStore& store = *program.store();
    store.setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*'"));
    store.Refresh();
    store.setRecordSource(QStringLiteral("Query"));
    store.Refresh();
    program.session().TotalRecords();
    program.navigate(Navigation::Step::First);
}

NoView::NoView(const QString& store, const QStringList& filters) : m_folder(store, filters) {
    m_program = std::make_unique<Program>(
        Program::Dependencies{m_port, m_clock, m_random, m_folder.path(), SqliteTaglineStore::files()});
    m_program->LoadMainWindow();
    warmStore(*m_program);
}

NoView::~NoView() {
    m_program.reset();
    QDir::setCurrent(QDir::tempPath());
}

InWindow::InWindow(const QString& store, const QStringList& filters, bool realBoxes) : m_folder(store, filters) {
    if (realBoxes) {
        m_port = std::make_unique<QtUiPort>();
        m_answerer = std::make_unique<BoxAnswerer>(script);
    } else {
        m_port = std::make_unique<AnsweringPort>(script);
    }
    m_program = std::make_unique<Program>(
        Program::Dependencies{*m_port, m_clock, m_random, m_folder.path(), SqliteTaglineStore::files()});
    m_port->setProgram(m_program.get());
    m_program->StartUp();
    m_view = m_port->mainView();
    if (!m_view || !QTest::qWaitForWindowExposed(m_view))
        qFatal("the main window was never exposed");
    inHandler([this] { warmStore(*m_program); });
    // Whatever start-up left to the event loop (the pointer, late exposes, the splash's going) is
    // over before a command is timed.
    QTest::qWait(100);
}

InWindow::~InWindow() {
    if (m_port->mainView())
        m_port->mainView()->close();
    m_answerer.reset();
    m_program.reset();
    m_port.reset();
    // The port's other windows stay behind as hidden widgets; they go now, with their program.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QDir::setCurrent(QDir::tempPath());
}

QAction* InWindow::toolbarButton(const QString& key) {
    return view().findChild<QToolBar*>(QStringLiteral("Toolbar1"))->findChild<QAction*>(key);
}

void InWindow::inHandler(const std::function<void()>& command) {
    QEventLoop loop;
    QTimer::singleShot(0, &view(), [&] {
        command();
        // Posted after the render the handler asked for, so that render runs first.
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
    // The painting of what the render changed.
    QCoreApplication::processEvents();
}

void InWindow::clickToolbar(const QString& key) {
    QAction* button = toolbarButton(key);
    inHandler([button] { button->trigger(); });
}

void InWindow::renderLater() {
    m_view->requestRender();
}
