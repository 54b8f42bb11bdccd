// Filter All Taglines over generated corpora, beside two baselines on the same taglines: the sqlite3
// shell deleting them with one DELETE whose WHERE ORs the filters as LIKE patterns, on a copy of the
// same store file; and grep -viF -f keeping the other lines of the store's texts as a text file, then
// sync of what it wrote (the texts are written out by the sqlite3 shell on first use).
#include "Corpus.h"
#include "NullUiPort.h"
#include "base/TextFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

// A desktop that answers OK to everything and shows nothing.
class QuietPort : public NullUiPort {
public:
    void yield() override {
        beforeWaiting(); // as every port does: the purge's group is committed here
        ++yields;
        const auto now = std::chrono::steady_clock::now();
        if (!purge || (purge->progressValue() >= 1 && lastStep >= 1))
            longestGap = std::max(longestGap, now - last);
        lastStep = purge ? purge->progressValue() : 0;
        last = now;
    }
    void startWatch() {
        yields = 0;
        lastStep = 0;
        longestGap = {};
        last = std::chrono::steady_clock::now();
    }
    Purge* purge = nullptr;
    int lastStep = 0;
    long long yields = 0;
    // The longest time between two yields once the first filter has begun (before it, the first search
    // waits for the texts the store folds while the program starts): how long a Cancel press may wait.
    std::chrono::steady_clock::duration longestGap{};
    std::chrono::steady_clock::time_point last;
};

// The same filters as the shell's WHERE: LIKE '%filter%' for each, ORed.
QString likeWhere() {
    QStringList likes;
    for (QString filter : userFilters())
        likes << QStringLiteral("Tagline LIKE '%%1%'").arg(filter.replace(QLatin1Char('\''), QStringLiteral("''")));
    return likes.join(QStringLiteral(" OR "));
}

long long countRows(const QString& store) {
    auto opened = SqliteTaglineStore::open(store);
    opened->Refresh();
    return opened->RecordCount();
}

void runPurge(benchmark::State& state, int size, const QStringList& filters) {
    const QString corpus = corpusStore(size);
    long long deleted = 0, yields = 0;
    double longestGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        copyAtRest(corpus, dir.filePath("tags.mdb"));
        TextFile::write(dir.filePath("filters.dat"), filters);
        QuietPort port;
        SystemClock clock;
        SystemRandom random;
        Program program({port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program.LoadMainWindow();
        // As in the window: the texts are read after its first paint, while the user reaches the command.
        program.mainWindowDrawn();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        program.mainWindowDrawn();
        port.startWatch();
        port.purge = &program.purge();
        state.ResumeTiming();

        program.purge().FilterTaglines();

        state.PauseTiming();
        deleted = program.purge().filteredOut();
        yields = port.yields;
        longestGapMs = std::chrono::duration<double, std::milli>(port.longestGap).count();
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
    state.counters["share%"] = 100.0 * static_cast<double>(deleted) / size;
    state.counters["yields"] = static_cast<double>(yields);
    state.counters["longestGapMs"] = longestGapMs;
}
void FilterTaglines(benchmark::State& state) {
    runPurge(state, static_cast<int>(state.range(0)), userFilters());
}
BENCHMARK(FilterTaglines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// A long filter list, as the Filter Manager keeps one, none of whose filters matches: the run is all
// preparation and one Refresh a filter, and longestGapMs is how long the window went without a turn.
void FilterTaglinesManyFilters(benchmark::State& state) {
    QStringList filters;
    for (int i = 0; i < state.range(0); ++i)
        filters << QStringLiteral("yyqq%1xx").arg(i);
    runPurge(state, 100000, filters);
}
BENCHMARK(FilterTaglinesManyFilters)
    ->Arg(20000)
    ->Arg(123456)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2);

void SqliteShellDelete(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const QString corpus = corpusStore(size);
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed");
        return;
    }
    const QString sql = QStringLiteral("DELETE FROM Taglines WHERE ") + likeWhere() + QLatin1Char(';');
    long long deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString store = dir.filePath("tags.mdb");
        copyAtRest(corpus, store);
        state.ResumeTiming();

        QProcess sqlite;
        sqlite.start(shell, {store, sql});
        sqlite.waitForFinished(-1);

        state.PauseTiming();
        if (sqlite.exitCode() != 0)
            state.SkipWithError(sqlite.readAllStandardError().constData());
        deleted = size - countRows(store);
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}
BENCHMARK(SqliteShellDelete)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// The store's texts, one a line, as the sqlite3 shell writes them; made beside the corpus on first use.
QString corpusTexts(int size, const QString& shell) {
    const QString texts = QCoreApplication::applicationDirPath() + QStringLiteral("/corpus-%1-texts.txt").arg(size);
    if (QFile::exists(texts))
        return texts;
    QProcess sqlite;
    sqlite.setStandardOutputFile(texts + QStringLiteral(".part"));
    sqlite.start(shell, {corpusStore(size), QStringLiteral("SELECT Tagline FROM Taglines ORDER BY id")});
    sqlite.waitForFinished(-1);
    if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return {};
    QFile::rename(texts + QStringLiteral(".part"), texts);
    return texts;
}

long long countLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    long long lines = 0;
    while (!f.atEnd())
        lines += f.readLine().endsWith('\n') ? 1 : 0;
    return lines;
}

// In the locale the benchmark runs in (C.UTF-8 here): grep folds letters as that locale says.
void GrepFilterSync(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    const QString sync = QStandardPaths::findExecutable(QStringLiteral("sync"));
    if (shell.isEmpty() || grep.isEmpty() || sync.isEmpty()) {
        state.SkipWithError("the sqlite3 shell, grep or sync is not installed");
        return;
    }
    const QString texts = corpusTexts(size, shell);
    if (texts.isEmpty()) {
        state.SkipWithError("the store's texts could not be written out");
        return;
    }
    long long deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString filters = dir.filePath("filters.txt");
        const QString kept = dir.filePath("kept.txt");
        {
            QFile file(filters);
            if (!file.open(QIODevice::WriteOnly))
                state.SkipWithError("the filters could not be written");
            file.write((userFilters().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        state.ResumeTiming();

        QProcess filter;
        filter.setStandardOutputFile(kept);
        filter.start(grep, {QStringLiteral("-viF"), QStringLiteral("-f"), filters, texts});
        filter.waitForFinished(-1);
        QProcess flush;
        flush.start(sync, {kept});
        flush.waitForFinished(-1);

        state.PauseTiming();
        if (filter.exitCode() > 1 || flush.exitCode() != 0)
            state.SkipWithError("grep or sync failed");
        deleted = size - countLines(kept);
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}
BENCHMARK(GrepFilterSync)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

} // namespace
