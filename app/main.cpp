#include "base/DataFolder.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"
#include "ui/QtUiPort.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>

namespace {

// --help and --version answer before any window exists, so they work without a display. Anything
// else on the line is left to QApplication, which takes Qt's own options (-platform, -style...).
bool answeredOnTheCommandLine(int argc, char* argv[]) {
    // A core application needs no display; it is gone before the real one starts.
    const QCoreApplication probe(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps taglines and writes the signature file that a mail program appends to mail.\n"
                       "Qt's own options, such as -platform, -style and -stylesheet, are accepted too."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(QCoreApplication::arguments()); // an option of Qt's is no error here
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return true;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    if (answeredOnTheCommandLine(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    // The desktop ties the running window to its launcher by this id.
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillory.Quillory"));

    const DataFolder data = DataFolder::locateForThisProgram();
    QtUiPort ui;
    SystemClock clock;
    SystemRandom random;
    Program program({ui, clock, random, data.folder, SqliteTaglineStore::files(), data.helpFile});
    ui.setProgram(&program);
    if (!data.problem.isEmpty())
        ui.messageBox(data.problem, MsgStyle::Exclamation, QStringLiteral("Quillory"));
    program.StartUp();
    return QApplication::exec();
}
