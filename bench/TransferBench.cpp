// Export and compaction on generated corpora, each beside the tool a user would reach for on the
// same bytes in the same run: cat for the export file, the sqlite3 shell's VACUUM for compaction.
#include "Corpus.h"
#include "NullUiPort.h"
#include "shell/Program.h"
#include "sqlite/Maintenance.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <set>
#include <sys/resource.h>

namespace {

// A desktop that answers OK, shows nothing, and runs the main window's closing steps as a real one does.
class QuietPort : public NullUiPort {
public:
    std::function<void()> onCloseMain;
    std::set<Window> open{Window::Main};
    void showWindow(Window window) override { open.insert(window); }
    void closeWindow(Window window) override {
        if (open.erase(window) && window == Window::Main && onCloseMain)
            onCloseMain();
    }
    bool isWindowOpen(Window window) const override { return open.count(window) > 0; }
};

// A program over a copy of the corpus store in a temporary program folder.
struct ProgramOnCorpus {
    explicit ProgramOnCorpus(int count) {
        copyAtRest(corpusStore(count), dir.filePath("tags.mdb"));
        program = std::make_unique<Program>(
            Program::Dependencies{port, clock, random, dir.path(), SqliteTaglineStore::files()});
        port.onCloseMain = [this] { program->MainWindowClosing(); };
        program->LoadMainWindow();
        program->state().run.signaturePath = dir.filePath("sig.sig");
        // A user reaches for a command a moment after the window shows: by then the store's own
        // start-up reading on its two threads is over.
        QThread::msleep(1000);
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    QuietPort port;
    SystemClock clock;
    SystemRandom random;
    std::unique_ptr<Program> program;
};

void shell(benchmark::State& state, const QString& command) {
    if (std::system(command.toLocal8Bit().constData()) != 0)
        state.SkipWithError("the shell command failed");
}

// User and system time of this process or of its finished children, in milliseconds: on a machine
// shared with other work, wall time says more about the neighbours than about the code.
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void Export(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    fixture.program->exporter().Export(); // warm, as cat's input is: the store in the page cache
    const double before = cpuMs(RUSAGE_SELF);
    for (auto _ : state)
        fixture.program->exporter().Export();
    state.counters["cpu_ms"] = (cpuMs(RUSAGE_SELF) - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(fixture.path("Taglines.txt")).size());
}
BENCHMARK(Export)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store's part of the export alone: every text of the set read in order, nothing written.
void ForEachText(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    fixture.program->exporter().Export();
    for (auto _ : state) {
        size_t bytes = 0;
        fixture.program->store()->forEachText([&](std::string_view text) { bytes += text.size(); });
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ForEachText)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sqlite3 shell reading the same rows into a file.
void Sqlite3ShellSelect(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    const QString command = QStringLiteral("sqlite3 '%1' 'SELECT Tagline FROM Taglines' > '%2'")
                                .arg(fixture.path("tags.mdb"), fixture.path("select.txt"));
    shell(state, command);
    const double before = cpuMs(RUSAGE_CHILDREN);
    for (auto _ : state)
        shell(state, command);
    state.counters["cpu_ms"] = (cpuMs(RUSAGE_CHILDREN) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(Sqlite3ShellSelect)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// cat on the bytes the export wrote; then also made durable, as the export's atomic replacement does.
void CatTheExportFile(benchmark::State& state, bool durable) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    fixture.program->exporter().Export();
    QString command = QStringLiteral("cat '%1' > '%2'").arg(fixture.path("Taglines.txt"), fixture.path("copy.txt"));
    if (durable)
        command += QStringLiteral(" && sync '%1'").arg(fixture.path("copy.txt"));
    shell(state, command);
    const double before = cpuMs(RUSAGE_CHILDREN);
    for (auto _ : state)
        shell(state, command);
    state.counters["cpu_ms"] = (cpuMs(RUSAGE_CHILDREN) - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(fixture.path("Taglines.txt")).size());
}
BENCHMARK_CAPTURE(CatTheExportFile, plain, false)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(CatTheExportFile, then_sync, true)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store file's part of a compaction alone, then the whole command with the main window's closing and loading.
void Vacuum(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    fixture.program->MainWindowClosing();
    const double before = cpuMs(RUSAGE_SELF);
    for (auto _ : state)
        benchmark::DoNotOptimize(Maintenance::vacuum(fixture.path("tags.mdb")));
    state.counters["cpu_ms"] = (cpuMs(RUSAGE_SELF) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(Vacuum)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CompactTaglines(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        fixture.program->compaction().CompactTaglines();
    if (fixture.program->compaction().window().lblTime.startsWith(QLatin1String("The")))
        state.SkipWithError("the compaction failed");
}
BENCHMARK(CompactTaglines)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Sqlite3ShellVacuum(benchmark::State& state) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.mdb");
    copyAtRest(corpusStore(static_cast<int>(state.range(0))), copy);
    QDir::setCurrent(dir.path());
    const QString command = QStringLiteral("sqlite3 '%1' VACUUM").arg(copy);
    const double before = cpuMs(RUSAGE_CHILDREN);
    for (auto _ : state)
        shell(state, command);
    state.counters["cpu_ms"] = (cpuMs(RUSAGE_CHILDREN) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(Sqlite3ShellVacuum)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
