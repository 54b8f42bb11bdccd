// Search Taglines and Replace Tagline Text end to end, beside grep and the sqlite3 shell on the
// same data in the same run.
#include "Corpus.h"
#include "NullUiPort.h"
#include "base/TextFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/RecordSetModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <deque>
#include <sys/resource.h>

namespace {

// A desktop that answers the input boxes from a script and shows nothing.
class ScriptedPort : public NullUiPort {
public:
    std::deque<QString> answers;
    QString inputBox(const QString&, const QString&, const QString&) override {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool isWindowOpen(Window) const override { return true; }
};

// A loaded program over a store file, with the grid's model attached as the main window has it.
struct LoadedProgram {
    // The store is linked when it is only read, and copied when the run writes to it.
    LoadedProgram(const QString& store, bool copy) {
        const QString target = dir.filePath(QStringLiteral("tags.mdb"));
        if (copy ? !copyAtRest(store, target) : !QFile::link(store, target))
            qFatal("cannot place %s", qPrintable(store));
        program = std::make_unique<Program>(
            Program::Dependencies{port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program->LoadMainWindow();
        model.setStore(program->store());
        program->mainWindowDrawn(); // as the main window's first paint does
    }
    QTemporaryDir dir;
    ScriptedPort port;
    SystemClock clock;
    SystemRandom random;
    std::unique_ptr<Program> program;
    RecordSetModel model{[](const std::function<void(TaglineStore&)>&) {}};
};

// One run of a command: wall milliseconds, and the CPU milliseconds it used. Its output is read
// through a pipe: GNU grep stops at the first match when it writes to /dev/null, even with -c.
struct Run {
    double wallMs;
    double cpuMs;
};

double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Run run(const QString& program, const QStringList& arguments) {
    QProcess process;
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not run", qPrintable(program));
    const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return {wall, childrenCpuMs() - cpuBefore};
}

// The machine is shared, so beside the wall time each baseline reports the CPU time it used, to
// be read against the CPU column of our own benchmarks.
void baseline(benchmark::State& state, const QString& program, const QStringList& arguments,
              const std::function<void()>& prepare = {}) {
    double cpu = 0;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const Run r = run(program, arguments);
        cpu += r.cpuMs;
        state.SetIterationTime(r.wallMs / 1000.0);
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

QString corpusText(int count) {
    corpusStore(count);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/corpus-%1.txt").arg(count);
}

// The first search after the main window loaded, at once (the store may still be reading its texts
// on its own thread) or after the pause a user needs to open the box and type (second argument, ms).
void FirstSearchTaglines(benchmark::State& state) {
    const QString store = corpusStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<LoadedProgram>(store, false);
        loaded->port.answers = {QStringLiteral("cat")};
        QThread::msleep(static_cast<unsigned long>(state.range(1)));
        state.ResumeTiming();
        loaded->program->search().SearchTaglines();
        state.PauseTiming();
        state.counters["matches"] = loaded->program->state().window.searchTotal;
        loaded.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstSearchTaglines)->Args({1000000, 0})->Args({1000000, 2000})->Unit(benchmark::kMillisecond)->Iterations(5);

// Later searches, each for another text than the one before, so that every one matches afresh.
void LaterSearchTaglines(benchmark::State& state) {
    LoadedProgram loaded(corpusStore(static_cast<int>(state.range(0))), false);
    const QString answers[] = {QStringLiteral("cat"), QStringLiteral("dog")};
    int serial = 0;
    loaded.port.answers = {QStringLiteral("first")}; // waits for the texts
    loaded.program->search().SearchTaglines();
    for (auto _ : state) {
        loaded.port.answers = {answers[serial++ % 2]};
        loaded.program->search().SearchTaglines();
    }
    state.counters["matches"] = loaded.program->state().window.searchTotal;
}
BENCHMARK(LaterSearchTaglines)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

void GrepCountCat(benchmark::State& state) {
    baseline(state, QStringLiteral("grep"), {QStringLiteral("-ci"), QStringLiteral("cat"), corpusText(1000000)});
}
BENCHMARK(GrepCountCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// 100,000 taglines of which every hundredth holds "zebu" once, a word the corpus lacks.
QString replaceStore() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/replace-100000.mdb");
    if (!QFile::exists(path)) {
        QStringList lines = generateCorpus(100000);
        for (qsizetype i = 0; i < lines.size(); i += 100)
            lines[i] += QStringLiteral(" zebu");
        SqliteTaglineStore::create(path + QStringLiteral(".part"), lines);
        QFile::rename(path + QStringLiteral(".part"), path);
    }
    return path;
}

// With texts_loaded:1 the store has read its texts first, as a few seconds after start-up; with 0 the
// command begins as soon as the main window has loaded, and waits for the rest of that reading.
void ReplaceText(benchmark::State& state) {
    const QString store = replaceStore();
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<LoadedProgram>(store, true);
        loaded->port.answers = {QStringLiteral("zebu"), QStringLiteral("gnu")};
        if (state.range(0)) {
            TaglineStore& texts = *loaded->program->store();
            texts.setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*'"));
            texts.Refresh();
            texts.setRecordSource(QStringLiteral("Query"));
            texts.Refresh();
        }
        state.ResumeTiming();
        loaded->program->search().ReplaceText();
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["rewrites"] = 1000;
}
BENCHMARK(ReplaceText)->ArgName("texts_loaded")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rewrite by the sqlite3 shell in one transaction, on a fresh copy of the same file.
void SqliteShellReplace(benchmark::State& state) {
    const QString store = replaceStore();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    baseline(state, QStringLiteral("sqlite3"),
             {copy, QStringLiteral("UPDATE Taglines SET Tagline = replace(Tagline, 'zebu', 'gnu') "
                                   "WHERE instr(Tagline, 'zebu') > 0")},
             [&] {
                 QFile::remove(copy);
                 copyAtRest(store, copy);
             });
}
BENCHMARK(SqliteShellReplace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
