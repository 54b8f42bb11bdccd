// Filter All Taglines over generated corpora, beside the sqlite3 shell deleting the same taglines
// with one DELETE whose WHERE ORs the filters as LIKE patterns, on a copy of the same store file.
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

void FilterTaglines(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const QString corpus = corpusStore(size);
    long long deleted = 0, yields = 0;
    double longestGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile::copy(corpus, dir.filePath("tags.mdb"));
        TextFile::write(dir.filePath("filters.dat"), userFilters());
        QuietPort port;
        SystemClock clock;
        SystemRandom random;
        Program program({port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program.LoadMainWindow();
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
BENCHMARK(FilterTaglines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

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
        QFile::copy(corpus, store);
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

} // namespace
