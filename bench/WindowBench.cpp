// Commands through the real main window and desktop (<InWindow>) beside the same commands run by the
// logic with nothing shown (<NoView>), in one run, so that what the window adds reads off as a ratio.
// <InWindowNoBoxes> is the real window whose port answers the boxes without showing them: the gap to
// <InWindow> is what building and showing the dialogs costs.
// Only the command is timed: each desk starts, loads and reads its store beforehand. The platform is
// offscreen unless QT_QPA_PLATFORM or -platform names another (xcb under Xvfb shows the round trips).
#include "Corpus.h"
#include "WindowDesk.h"
#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/TaglineStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <map>
#include <type_traits>
#include <vector>

namespace {

using Step = Navigation::Step;

// Every case times itself, and reports the spread of its repetitions beside their median.
void timedCase(benchmark::internal::Benchmark* b) {
    b->UseManualTime();
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

template <typename Work> double secondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The wall time of each timed run, and beside it the main thread's CPU time: on two cores shared with
// a compiler the wall time swings, while what the command cost the program's own thread holds still.
// Neither counts the X server's share or the disk's.
class Stopwatch {
public:
    template <typename Work> double operator()(Work&& work) {
        const double cpuBefore = threadCpuSeconds();
        const double wall = secondsOf(work);
        m_cpu += threadCpuSeconds() - cpuBefore;
        ++m_runs;
        return wall;
    }
    void report(benchmark::State& state) const {
        state.counters["thread_cpu_us"] = m_runs ? 1e6 * m_cpu / static_cast<double>(m_runs) : 0;
    }

private:
    double m_cpu = 0;
    long long m_runs = 0;
};

// 2,000 taglines of five lowercase a's each and none elsewhere: replacing "a" by "b" rewrites every
// one of them five times, 10,000 rewrites.
constexpr int ReplaceTaglines = 2000;
constexpr int ReplaceRewrites = 5 * ReplaceTaglines;

const QString& replaceStore() {
    static const QString path = [] {
        const QString store = QCoreApplication::applicationDirPath() + QStringLiteral("/replace-2000.mdb");
        if (!QFile::exists(store)) {
            QStringList lines;
            for (int i = 0; i < ReplaceTaglines; ++i)
                lines
                    << QStringLiteral("Line %1: a one, a two, a three, a four, a five").arg(i, 5, 10, QLatin1Char('0'));
            SqliteTaglineStore::create(store + QStringLiteral(".part"), lines);
            QFile::rename(store + QStringLiteral(".part"), store);
        }
        return store;
    }();
    return path;
}

// The count the closing box tells, or -1 when no box told one.
int rewritesTold(const BoxScript& script) {
    static const QRegularExpression told(QStringLiteral("modified (\\d+) Tagline"));
    const QRegularExpressionMatch match =
        script.seen.isEmpty() ? QRegularExpressionMatch() : told.match(script.seen.last());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

template <typename Desk> void Replace(benchmark::State& state) {
    int rewrites = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        Desk desk(replaceStore());
        desk.script.inputs = {QStringLiteral("a"), QStringLiteral("b")};
        state.SetIterationTime(stopwatch([&] { desk.clickToolbar(QStringLiteral("Replace")); }));
        rewrites = rewritesTold(desk.script);
        if (rewrites != ReplaceRewrites)
            state.SkipWithError("the replace did not make the 10,000 rewrites");
    }
    state.counters["rewrites"] = rewrites;
    stopwatch.report(state);
}
BENCHMARK_TEMPLATE(Replace, InWindow)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Replace, InWindowNoBoxes)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Replace, NoView)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int ImportStoreSize = 100000;

// The largest file an import takes, and one of a few lines: the window's fixed cost per import
// (minimizing and restoring the main window, showing the import window) reads off the small one, and
// the difference between the two is what each line costs.
void importSizes(benchmark::internal::Benchmark* b) {
    timedCase(b);
    b->Arg(150000)->Arg(200);
}

template <typename Desk> void Import(benchmark::State& state) {
    const QString store = corpusStore(ImportStoreSize);
    const QString file = corpusImportFile(ImportStoreSize, static_cast<int>(state.range(0)));
    const int lines = static_cast<int>(TextFile::read(file).lines.size());
    int added = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        Desk desk(store);
        desk.script.file = file;
        state.SetIterationTime(stopwatch([&] { desk.clickToolbar(QStringLiteral("Import")); }));
        added = desk.program().importer().progress().added;
        if (added != lines)
            state.SkipWithError("not every line was imported");
    }
    state.counters["added"] = added;
    stopwatch.report(state);
}
BENCHMARK_TEMPLATE(Import, InWindow)->Apply(importSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Import, InWindowNoBoxes)->Apply(importSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Import, NoView)->Apply(importSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int PurgeStoreSize = 100000;

template <typename Desk> void Purge(benchmark::State& state) {
    const QString store = corpusStore(PurgeStoreSize);
    long long deleted = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        Desk desk(store, userFilters());
        state.SetIterationTime(stopwatch([&] { desk.clickToolbar(QStringLiteral("Filter")); }));
        deleted = desk.program().purge().filteredOut();
        if (deleted == 0 || !desk.script.seen.last().startsWith(QStringLiteral("Your entire Tagline database")))
            state.SkipWithError("the purge did not run to its end");
    }
    state.counters["deleted"] = static_cast<double>(deleted);
    stopwatch.report(state);
}
BENCHMARK_TEMPLATE(Purge, InWindow)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Purge, InWindowNoBoxes)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(Purge, NoView)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int NavigateStoreSize = 1000000;
constexpr int Moves = 100000;

// One handler that moves Moves times, as a held key or a script would: Next, and First from the last
// record. Each move is followed by what the navigator button's handler does after its call.
template <typename Desk> void NavigateInOneHandler(benchmark::State& state) {
    Desk desk(corpusStore(NavigateStoreSize));
    Program& program = desk.program();
    const long long count = program.store()->RecordCount();
    long long at = 0;
    double inHandler = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        desk.inHandler([&] { program.navigate(Step::First); });
        at = 0;
        state.SetIterationTime(stopwatch([&] {
            desk.inHandler([&] {
                inHandler += secondsOf([&] {
                    for (int i = 0; i < Moves; ++i) {
                        const Step step = at + 1 < count ? Step::Next : Step::First;
                        at = step == Step::Next ? at + 1 : 0;
                        program.navigate(step);
                        desk.renderLater();
                    }
                });
            });
        }));
        if (program.store()->AbsolutePosition() != at)
            state.SkipWithError("the moves did not end where they should");
    }
    // The moves alone; the rest of the time is the render and the painting after the handler.
    state.counters["handler_ms"] = 1000 * inHandler / static_cast<double>(state.iterations());
    state.counters["moves"] = Moves;
    state.counters["taglines"] = static_cast<double>(count);
    stopwatch.report(state);
}
BENCHMARK_TEMPLATE(NavigateInOneHandler, InWindow)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_TEMPLATE(NavigateInOneHandler, NoView)->Apply(timedCase)->Unit(benchmark::kMillisecond)->Iterations(100);

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// One press of the navigator's Next button, until the grid has drawn the new current row: the click
// goes in as the display sends it, and the event loop runs until the grid's paint event is over.
// Without a view, the same move by the logic.
template <typename Desk> void ClickNext(benchmark::State& state) {
    Desk desk(corpusStore(NavigateStoreSize));
    Program& program = desk.program();
    long long expected = program.store()->AbsolutePosition();
    double clicking = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        double seconds = 0;
        if constexpr (std::is_same_v<Desk, InWindow>) {
            auto* next = desk.view().template findChild<QToolButton*>(QStringLiteral("navNext"));
            auto* grid = desk.view().template findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"));
            PaintWatch watch(grid->viewport());
            QElapsedTimer waited;
            waited.start();
            seconds = stopwatch([&] {
                clicking += secondsOf([&] { QTest::mouseClick(next, Qt::LeftButton); });
                while (!watch.painted && !waited.hasExpired(5000))
                    QCoreApplication::processEvents();
            });
            if (!watch.painted)
                state.SkipWithError("the grid was not painted after the click");
            // Anything the click left to the event loop is done before the next one.
            QTest::qWait(20);
        } else {
            seconds = stopwatch([&] { program.navigate(Step::Next); });
        }
        state.SetIterationTime(seconds);
        if (program.store()->AbsolutePosition() != ++expected)
            state.SkipWithError("the click did not move to the next tagline");
    }
    // The click's delivery, with the handler that runs inside it; the rest is the render and the paint.
    stopwatch.report(state);
    if constexpr (std::is_same_v<Desk, InWindow>)
        state.counters["click_us"] = 1e6 * clicking / static_cast<double>(state.iterations());
}
BENCHMARK_TEMPLATE(ClickNext, InWindow)->Apply(timedCase)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_TEMPLATE(ClickNext, NoView)->Apply(timedCase)->Unit(benchmark::kMicrosecond)->Iterations(50);

// ---- The Filter Manager on a long list ----

// Filters in no order, as a file gathered over the years holds them: a different word in front of each.
const QStringList& manyFilters(int count) {
    static std::map<int, QStringList> made;
    QStringList& filters = made[count];
    if (filters.isEmpty())
        for (quint32 i = 0; i < quint32(count); ++i)
            filters << QStringLiteral("%1 filter %2").arg(QString::number(i * 2654435761u % 1000003u, 36)).arg(i);
    return filters;
}

void filterCounts(benchmark::internal::Benchmark* b) {
    timedCase(b);
    b->Arg(123456)->Arg(250000);
}

// Notes when any list named lstFilter has painted its rows, wherever that happens (inside the click's
// own handling, or later).
class FilterListPaintWatch : public QObject {
public:
    FilterListPaintWatch() { qApp->installEventFilter(this); }
    ~FilterListPaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->parent() &&
            watched->parent()->objectName() == QStringLiteral("lstFilter"))
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// The manager's window opened by its toolbar button, until its list has been painted.
template <typename Desk> void OpenFilterManager(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Stopwatch stopwatch;
    for (auto _ : state) {
        Desk desk(corpusStore(1000), manyFilters(count));
        double seconds = 0;
        if constexpr (std::is_same_v<Desk, InWindow>) {
            FilterListPaintWatch watch;
            QElapsedTimer waited;
            waited.start();
            seconds = stopwatch([&] {
                desk.clickToolbar(QStringLiteral("Edit"));
                while (!watch.painted && !waited.hasExpired(120000))
                    QCoreApplication::processEvents();
            });
            if (!watch.painted)
                state.SkipWithError("the Filter Manager's list was never painted");
        } else {
            seconds = stopwatch([&] { desk.clickToolbar(QStringLiteral("Edit")); });
        }
        state.SetIterationTime(seconds);
        if (desk.program().filters().window().entries().size() != count)
            state.SkipWithError("not every filter was read");
    }
    stopwatch.report(state);
}
BENCHMARK_TEMPLATE(OpenFilterManager, InWindow)->Apply(filterCounts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(OpenFilterManager, NoView)->Apply(filterCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

// One Add in the open manager's window: a filter typed, the Add button clicked, until the list has been
// painted again.
void AddToFilterManager(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    InWindow desk(corpusStore(1000), manyFilters(count));
    desk.clickToolbar(QStringLiteral("Edit"));
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmFilters") && w->isVisible())
            window = w;
    if (!window)
        return state.SkipWithError("the Filter Manager did not open");
    auto* text = window->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    auto* add = window->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
    QTest::qWait(100);
    int added = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        text->setText(QStringLiteral("m added %1").arg(added++));
        QCoreApplication::processEvents();
        FilterListPaintWatch watch;
        QElapsedTimer waited;
        waited.start();
        state.SetIterationTime(stopwatch([&] {
            QTest::mouseClick(add, Qt::LeftButton);
            while (!watch.painted && !waited.hasExpired(60000))
                QCoreApplication::processEvents();
        }));
        if (!watch.painted)
            state.SkipWithError("the list was never painted after the Add");
    }
    if (desk.program().filters().window().entries().size() != count + added)
        state.SkipWithError("not every filter was added");
    stopwatch.report(state);
}
BENCHMARK(AddToFilterManager)->Apply(filterCounts)->Unit(benchmark::kMillisecond)->Iterations(10);

// The baselines: the same file read by the reader every data file goes through, and sorted by sort(1)
// without regard to case in the locale's order.
void ReadFilterFile(benchmark::State& state) {
    ProgramFolder folder(corpusStore(1000), manyFilters(static_cast<int>(state.range(0))));
    const QString file = folder.path() + QStringLiteral("/filters.dat");
    Stopwatch stopwatch;
    for (auto _ : state)
        state.SetIterationTime(stopwatch([&] { benchmark::DoNotOptimize(TextFile::read(file).lines.size()); }));
    stopwatch.report(state);
}
BENCHMARK(ReadFilterFile)->Apply(filterCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

void SortFilterFile(benchmark::State& state) {
    ProgramFolder folder(corpusStore(1000), manyFilters(static_cast<int>(state.range(0))));
    const QString file = folder.path() + QStringLiteral("/filters.dat");
    Stopwatch stopwatch;
    for (auto _ : state) {
        QProcess sort;
        sort.setStandardOutputFile(QProcess::nullDevice());
        state.SetIterationTime(secondsOf([&] {
            sort.start(QStringLiteral("sort"), {QStringLiteral("-f"), file});
            sort.waitForFinished(-1);
        }));
        if (sort.exitCode() != 0)
            state.SkipWithError("sort failed");
    }
}
BENCHMARK(SortFilterFile)->Apply(filterCounts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
