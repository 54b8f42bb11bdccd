/*
 * Prints the signature block, writes it to the signature file, or prints one random tagline, for
 * callers without a window. The options are read under the name quillory-sig, so that help,
 * version and errors carry it. The name then switches to Quillory before the data folder is
 * located, so the window and this tool resolve the same folder. Both tagline readers given to
 * SignatureCommand read the same store path and wait at most LockWaitMs for its lock; the
 * command's output goes to stdout unchanged, and its messages go to stderr line by line.
 */
#include "base/Clock.h"
#include "base/DataFolder.h"
#include "base/StandardOutput.h"
#include "cli/SignatureCommand.h"
#include "sqlite/TaglinePick.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Long enough for another program's write group to end; short enough that a mail program waiting
// for its signature barely notices.
constexpr int LockWaitMs = 1000;

} // namespace

int main(int argc, char* argv[]) {
    failAtExitWhenOutputIsLost("quillory-sig");
    QCoreApplication app(argc, argv);
    // Its own name in its messages and its version; the window's name only to find the data folder.
    QCoreApplication::setApplicationName(QStringLiteral("quillory-sig"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the signature block that Quillory's window would write (a blank line, the name, the "
                       "address and, in Random mode, a fresh tagline), for mail programs, cron and scripts."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption tagline(QStringLiteral("tagline"), QStringLiteral("Print one random tagline alone."));
    const QCommandLineOption write(QStringLiteral("write"),
                                   QStringLiteral("Write the signature file at its path instead of printing."));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Use the program folder <dir> instead of the window's."),
                                    QStringLiteral("dir"));
    parser.addOptions({tagline, write, folder});
    // process() answers --help and --version and rejects unknown options by itself, ending the
    // program there, so the checks below see only our own options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "quillory-sig: unexpected argument '%s' (it takes options only; see --help)\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return 1;
    }
    // Status 2 sets a conflict of options apart from the stray argument above, which gives 1.
    if (parser.isSet(tagline) && parser.isSet(write)) {
        std::fputs("quillory-sig: --tagline and --write cannot be used together\n", stderr);
        return 2;
    }

    // The same name as the window's, so that both find the same data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    DataFolder dataFolder;
    // A relative --folder is resolved against the current directory: "sig" run from /tmp becomes
    // /tmp/sig.
    if (parser.isSet(folder))
        dataFolder.folder = QDir(parser.value(folder)).absolutePath();
    else
        dataFolder = DataFolder::locateForThisProgram(false);
    QString store = QDir(dataFolder.folder).filePath(QStringLiteral("tags.mdb"));
    // Before the window's first start has copied it, the installed store is read where it lies.
    if (!QFileInfo::exists(store) && !dataFolder.installedStore.isEmpty())
        store = dataFolder.installedStore;
    const TaglinePick::Uniform uniform = &TaglinePick::systemUniform;
    SystemClock clock;
    // Both lambdas capture store and uniform by reference; these locals live until main returns,
    // after the command has run.
    SignatureCommand command(dataFolder.folder, clock,
                             {[&] { return TaglinePick::random(store, uniform, LockWaitMs); },
                              [&] { return TaglinePick::first(store, LockWaitMs); }},
                             parser.isSet(folder) ? SignatureCommand::Folder::Given
                                                  : SignatureCommand::Folder::DataFolder);
    // The two options are exclusive by now, so at most one is set; with neither, the block is
    // printed.
    const SignatureCommand::Result result = command.run(parser.isSet(tagline) ? SignatureCommand::Action::Tagline
                                                        : parser.isSet(write) ? SignatureCommand::Action::Write
                                                                              : SignatureCommand::Action::Print);
    // The bytes go out as the command made them, with no newline added, and with no stop at an
    // embedded NUL as fputs would make.
    std::fwrite(result.out.constData(), 1, static_cast<size_t>(result.out.size()), stdout);
    // SkipEmptyParts drops blank lines and the empty part after a final newline, so each printed
    // message has text and the tool's prefix.
    for (const QString& line : result.messages.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        std::fprintf(stderr, "quillory-sig: %s\n", qPrintable(line));
    // The command's status becomes the exit code as it stands.
    return result.status;
}
