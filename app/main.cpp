#include "base/AppFolder.h"
#include "base/Settings.h"
#include "base/StandardOutput.h"
#include "sqlite/SqliteTaglineStore.h"
#include "ui/ClosingSignals.h"
#include "ui/DesktopProgram.h"
#include "ui/FolderHandover.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

enum class Line { Start, Answered, Refused };

// Qt's own options, which QApplication takes from the line: with a value, and without.
const char* const QtValueOptions[] = {
    "platform",   "platformpluginpath", "platformtheme", "plugin",    "qwindowgeometry", "geometry", "qwindowtitle",
    "title",      "qwindowicon",        "icon",          "session",   "display",         "name",     "style",
    "stylesheet", "qmljsdebugger",      "dialogs",       "fontengine"};
const char* const QtFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb", "testability"};

// --help and --version answer, and anything else that is no option of ours or Qt's is refused, before any
// window exists, so that all of it works without a display.
Line readCommandLine(int argc, char* argv[], QString* platform) {
    // A core application needs no display; it is gone before the real one starts.
    const QCoreApplication probe(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps taglines and writes the signature file that a mail program appends to mail.\n"
                       "Qt's own options, such as -platform, -style and -stylesheet, are accepted too."));
    // Qt's options are single-dash words: read as bundles of letters, -stylesheet would hold -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const char* name : QtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    const bool read = parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return Line::Answered;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return Line::Answered;
    }
    QString refused;
    if (!read)
        refused = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        refused =
            QStringLiteral("Quillory takes no file or other argument: '%1'.").arg(parser.positionalArguments()[0]);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "quillory: %s\nTry 'quillory --help' for the options.\n", qPrintable(refused));
        return Line::Refused;
    }
    *platform = parser.value(QStringLiteral("platform"));
    // -display names the X server, as DISPLAY would.
    if (parser.isSet(QStringLiteral("display")))
        qputenv("DISPLAY", parser.value(QStringLiteral("display")).toLocal8Bit());
    return Line::Start;
}

// Qt ends a program that finds no display with an abort; this one says so and fails instead.
bool hasDisplay(const QString& platform) {
    const QString chosen = platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platform;
    if (!chosen.isEmpty() && !chosen.startsWith(QLatin1String("xcb")) && !chosen.startsWith(QLatin1String("wayland")))
        return true; // offscreen, vnc, eglfs...: a platform that needs neither
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QtMessageHandler qtHandler = nullptr;

void failWithoutAbort(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
    // Qt's own text blames the installation; the warnings before it say what went wrong.
    std::fputs("quillory: the window cannot be shown: Qt could not open the display or the platform plugin.\n", stderr);
    _exit(1);
}

} // namespace

int main(int argc, char* argv[]) {
    failAtExitWhenOutputIsLost("quillory");
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    QString platform;
    switch (readCommandLine(argc, argv, &platform)) {
    case Line::Answered:
        return 0;
    case Line::Refused:
        return 1;
    case Line::Start:
        break;
    }
    if (!hasDisplay(platform)) {
        std::fputs("quillory: there is no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set.\n",
                   stderr);
        return 1;
    }
    ClosingSignals::catchFromNow();
    qtHandler = qInstallMessageHandler(failWithoutAbort);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    DesktopProgram::dressApplication();
    const DataFolder data = DataFolder::locateForThisProgram();
    // With Network on, the store is meant to be shared: a second copy on it opens its own window.
    std::optional<FolderHandover> handover;
    if (!Settings::networkOn(AppFolder(data.folder)))
        handover.emplace(data.folder);
    if (handover && handover->handedOver())
        return 0;
    DesktopProgram desktop(data, SqliteTaglineStore::files());
    if (handover)
        handover->whenStartedAgain([&desktop] { desktop.port().comeForward(); });
    desktop.start();
    // Only now: a signal during the start waits for the loaded main window, which then closes as Exit does.
    ClosingSignals::whenCaught([&desktop] { desktop.port().closeAsExit(); });
    return QApplication::exec();
}
