#include "Corpus.h"
#include "shell/Program.h"
#include "store/SqliteTaglineStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A desktop that answers nothing and shows nothing.
class QuietPort : public UiPort {
public:
    QString answer;
    int messageBox(const QString&, int, const QString&) override { return MsgStyle::AnswerOk; }
    QString inputBox(const QString&, const QString&, const QString&) override { return answer; }
    std::optional<QString> saveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void yield() override {}
    void beep() override {}
    void setMousePointer(int) override {}
    void showHelp(const QString&, int) override {}
    void setTimerInterval(int) override {}
    void showWindow(Window) override {}
    void closeWindow(Window) override {}
    bool isWindowOpen(Window) const override { return true; }
    void setFocus(const QString&) override {}
    void selectAllOfFocused() override {}
    void render() override {}
};

void OpenAndTotalRecords(benchmark::State& state) {
    const QString file = corpusStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto store = SqliteTaglineStore::open(file);
        store->Refresh();
        store->MoveLast();
        benchmark::DoNotOptimize(store->RecordCount());
    }
}
BENCHMARK(OpenAndTotalRecords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void SearchRefresh(benchmark::State& state, const char* pattern) {
    auto store = SqliteTaglineStore::open(corpusStore(static_cast<int>(state.range(0))));
    store->Refresh();
    const QString source = QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern);
    store->setRecordSource(source);
    store->Refresh(); // the first search reads every text once; FirstSearch measures that
    for (auto _ : state) {
        store->setRecordSource(source);
        store->Refresh();
        benchmark::DoNotOptimize(store->RecordCount());
    }
    state.counters["matches"] = static_cast<double>(store->RecordCount());
}
BENCHMARK_CAPTURE(SearchRefresh, cat, "*cat*")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchRefresh, a_c, "*a?c*")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void FirstSearch(benchmark::State& state) {
    const QString file = corpusStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto store = SqliteTaglineStore::open(file);
        store->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*cat*'"));
        store->Refresh();
        benchmark::DoNotOptimize(store->RecordCount());
    }
}
BENCHMARK(FirstSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void PositionMoveRead(benchmark::State& state) {
    auto store = SqliteTaglineStore::open(corpusStore(static_cast<int>(state.range(0))));
    store->Refresh();
    const long long size = store->RecordCount();
    long long position = 0;
    for (auto _ : state) {
        position = (position + 7919) % (size - 1);
        store->setAbsolutePosition(position);
        store->MoveNext();
        benchmark::DoNotOptimize(store->Tagline());
    }
}
BENCHMARK(PositionMoveRead)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A program over a copy of the corpus store in a temporary program folder.
struct ProgramOnCorpus {
    explicit ProgramOnCorpus(int count) {
        QFile::copy(corpusStore(count), dir.filePath("tags.mdb"));
        program = std::make_unique<Program>(Program::Dependencies{
            port, clock, random, dir.path(),
            [](const QString& file) -> std::unique_ptr<TaglineStore> { return SqliteTaglineStore::open(file); }});
        program->LoadMainWindow();
        program->state().run.signaturePath = dir.filePath("sig.sig");
    }
    QTemporaryDir dir;
    QuietPort port;
    SystemClock clock;
    SystemRandom random;
    std::unique_ptr<Program> program;
};

void PickAndWriteSignature(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    Program& program = *fixture.program;
    program.session().TotalRecords();
    for (auto _ : state) {
        const int p = program.modes().PickRandomTagline();
        program.writer().WriteSignatureFile(program.store()->Tagline());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(PickAndWriteSignature)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void AddTagline(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    int serial = 0;
    for (auto _ : state) {
        fixture.port.answer = QStringLiteral("A brand new tagline number %1").arg(++serial);
        fixture.program->editing().AddTagline();
    }
}
BENCHMARK(AddTagline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
