#include "base/StandardOutput.h"
#include "sqlite/SqliteTaglineStore.h"
#include "ui/DesktopProgram.h"

#include <QApplication>
#include <QCommandLineParser>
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
    // Qt's options are single-dash words: read as bundles of letters, -stylesheet would hold -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    failAtExitWhenOutputIsLost("quillory");
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    if (answeredOnTheCommandLine(argc, argv))
        return 0;
    QApplication app(argc, argv);
    DesktopProgram::dressApplication();
    DesktopProgram desktop(DataFolder::locateForThisProgram(), SqliteTaglineStore::files());
    desktop.start();
    return QApplication::exec();
}
