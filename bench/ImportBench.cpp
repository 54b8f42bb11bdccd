// Import Taglines of a 150000-byte file into a 100,000-tagline store, beside the sqlite3 shell
// inserting the same lines in one transaction under a uniqueness index, in the same run.
#include "Corpus.h"
#include "NullUiPort.h"
#include "base/TextFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int StoreSize = 100000;

const QString& importFile() {
    static const QString path = corpusImportFile(StoreSize, 150000);
    return path;
}

int importLineCount() {
    return static_cast<int>(TextFile::read(importFile()).lines.size());
}

// The desktop as the import sees it: the file is chosen, every box answered OK, and each yield
// lets waiting events run, as the window's per-line yield does.
class ImportPort : public NullUiPort {
public:
    std::optional<QString> openFileDialog(const FileDialogRequest&) override { return importFile(); }
    void yield() override { QCoreApplication::processEvents(); }
};

void ImportIntoStore(benchmark::State& state) {
    const QString store = corpusStore(StoreSize);
    const int lines = importLineCount();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        copyAtRest(store, dir.filePath("tags.mdb"));
        ImportPort port;
        SystemClock clock;
        SystemRandom random;
        Program program({port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program.LoadMainWindow();
        state.ResumeTiming();
        program.toolbarClicked("Import");
        state.PauseTiming();
        added = program.importer().progress().added;
        if (added != lines)
            state.SkipWithError("not every line was imported");
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["added"] = added;
}
BENCHMARK(ImportIntoStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The sqlite3 shell, started afresh, inserting the same lines in one transaction; a unique index on
// the text in any letter case does the duplicate check.
void Sqlite3ShellInsert(benchmark::State& state) {
    const QString store = corpusStore(StoreSize);
    QByteArray script = "BEGIN;\n";
    for (QString line : TextFile::read(importFile()).lines)
        script += "INSERT OR IGNORE INTO Taglines(Tagline, Key) VALUES('" +
                  line.replace(QLatin1Char('\''), QStringLiteral("''")).toUtf8() + "', 0);\n";
    script += "COMMIT;\n";
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString db = dir.filePath("tags.mdb");
        copyAtRest(store, db);
        QProcess index;
        index.start("sqlite3", {db, "CREATE UNIQUE INDEX TaglinesText ON Taglines(Tagline COLLATE NOCASE)"});
        if (!index.waitForFinished() || index.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell is missing or failed");
            return;
        }
        state.ResumeTiming();
        QProcess shell;
        shell.start("sqlite3", {db});
        shell.write(script);
        shell.closeWriteChannel();
        shell.waitForFinished();
        state.PauseTiming();
        if (shell.exitCode() != 0)
            state.SkipWithError(shell.readAllStandardError().constData());
        state.ResumeTiming();
    }
}
BENCHMARK(Sqlite3ShellInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
