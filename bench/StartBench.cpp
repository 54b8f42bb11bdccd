// Starts as the program starts and quits once its main window has been painted for the first time, or
// shows a minimal Qt window and quits the same way, so that bench/start_bench.sh can time whole
// processes of both side by side. It prints nothing unless asked for the process's memory.
//
//   start_bench window [FOLDER] [--memory] [--search TEXT | --wait MS] [--clean-exit]
//   start_bench minimal [--memory] [--clean-exit]
//
// FOLDER is a program folder (tags.mdb, QUILRY.HLP); without it the folder is found as the program
// finds its own. --memory prints the resident and peak sizes at the first paint; --search then clicks
// Find and types TEXT (the search waits for the store's copy of the texts), --wait waits MS ms, and
// the sizes are printed again after that. Without --clean-exit the process ends at once after the
// last paint, as the time to the first paint is what is measured, not the store's closing.
#include "WindowDesk.h"
#include "sqlite/SqliteTaglineStore.h"
#include "ui/DesktopProgram.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Calls `then` at the turn of the event loop after the first paint of `window` (or of any widget in
// it): the paint and the flush to the screen that it belongs to are over by then.
class FirstPaint : public QObject {
public:
    FirstPaint(std::function<QWidget*()> window, std::function<void()> then)
        : m_window(std::move(window)), m_then(std::move(then)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* window = m_window();
            if (window && static_cast<QWidget*>(watched)->window() == window) {
                qApp->removeEventFilter(this);
                QMetaObject::invokeMethod(this, m_then, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<QWidget*()> m_window;
    std::function<void()> m_then;
};

// The lines of /proc/self/status that say how much memory the process holds, in MiB.
void printMemory(const char* moment, const QString& more = {}) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    QString line = QString::fromLatin1(moment);
    for (const QString& entry : QString::fromLatin1(status.readAll()).split(QLatin1Char('\n'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("VmRSS") || name == QLatin1String("VmHWM") || name == QLatin1String("RssAnon") ||
            name == QLatin1String("RssFile")) {
            const double kib = entry.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
            line += QStringLiteral(" %1=%2").arg(name).arg(kib / 1024, 0, 'f', 1);
        }
    }
    std::printf("%s%s\n", qPrintable(line), qPrintable(more));
    std::fflush(stdout);
}

struct Options {
    bool minimal = false;
    QString folder;
    bool memory = false;
    QString search;
    int waitMs = -1;
    bool cleanExit = false;
};

bool parse(const QStringList& arguments, Options& options) {
    if (arguments.size() < 2 || (arguments[1] != QLatin1String("window") && arguments[1] != QLatin1String("minimal")))
        return false;
    options.minimal = arguments[1] == QLatin1String("minimal");
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--memory"))
            options.memory = true;
        else if (a == QLatin1String("--clean-exit"))
            options.cleanExit = true;
        else if (a == QLatin1String("--search") && hasValue)
            options.search = arguments[++i];
        else if (a == QLatin1String("--wait") && hasValue)
            options.waitMs = arguments[++i].toInt();
        else if (!a.startsWith(QLatin1Char('-')) && options.folder.isEmpty() && !options.minimal)
            options.folder = a;
        else
            return false;
    }
    return true;
}

int finish(const Options& options, int status) {
    if (options.cleanExit)
        return status;
    std::fflush(stdout);
    std::_Exit(status);
}

int minimalWindow(const Options& options) {
    QMainWindow window;
    window.resize(640, 480);
    FirstPaint painted([&] { return &window; },
                       [&] {
                           if (options.memory)
                               printMemory("paint");
                           QCoreApplication::quit();
                       });
    window.show();
    return finish(options, QApplication::exec());
}

// After the first paint: Find clicked and the text typed, and the sizes once the result is painted.
void searchThenQuit(DesktopProgram& desktop, const QString& text) {
    auto* script = new BoxScript;
    script->inputs = {text};
    auto* answerer = new BoxAnswerer(*script);
    QAction* find = desktop.port()
                        .mainView()
                        ->findChild<QToolBar*>(QStringLiteral("Toolbar1"))
                        ->findChild<QAction*>(QStringLiteral("Find"));
    QElapsedTimer timer;
    timer.start();
    find->trigger();
    const qint64 ms = timer.elapsed();
    delete answerer;
    delete script;
    const int total = desktop.program().state().window.searchTotal;
    // Posted after the render the click asked for, so the result is on the screen when it is read.
    QTimer::singleShot(0, [total, ms] {
        printMemory("search", QStringLiteral(" matches=%1 search_ms=%2").arg(total).arg(ms));
        QCoreApplication::quit();
    });
}

int programWindow(const Options& options) {
    DesktopProgram::dressApplication();
    DesktopProgram desktop(options.folder.isEmpty() ? DataFolder::locateForThisProgram()
                                                    : DataFolder::locate(options.folder, QString(), {}),
                           SqliteTaglineStore::files());
    FirstPaint painted([&] { return static_cast<QWidget*>(desktop.port().mainView()); },
                       [&] {
                           if (options.memory)
                               printMemory("paint");
                           if (!options.search.isEmpty()) {
                               // At the turn after the window's own notice of its paint, which
                               // starts the store's reading of its texts: the earliest click.
                               QTimer::singleShot(0, [&] { searchThenQuit(desktop, options.search); });
                           } else if (options.waitMs >= 0) {
                               QTimer::singleShot(options.waitMs, [&] {
                                   printMemory("wait", QStringLiteral(" ms=%1").arg(options.waitMs));
                                   QCoreApplication::quit();
                               });
                           } else {
                               QCoreApplication::quit();
                           }
                       });
    desktop.start();
    return finish(options, QApplication::exec());
}

} // namespace

int main(int argc, char* argv[]) {
    // As the program names itself: its data folder and Qt's settings are found by this name.
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication app(argc, argv);
    Options options;
    if (!parse(QCoreApplication::arguments(), options)) {
        std::fputs("usage: start_bench window [FOLDER] [--memory] [--search TEXT | --wait MS] [--clean-exit]\n"
                   "       start_bench minimal [--memory] [--clean-exit]\n",
                   stderr);
        return 2;
    }
    return options.minimal ? minimalWindow(options) : programWindow(options);
}
