/*
 * Benchmarks the SQLite tagline store on its own and through a loaded Program, beside the SQLite C
 * API, the sqlite3 shell and grep run on the same corpus files. Every benchmark takes its file
 * from corpusStore by tagline count, and each one that writes works on a copy made with
 * copyAtRest, so the corpus file itself stays unchanged between runs. Fixtures that need the texts
 * in memory first run a search matching every tagline and then set the source back to "Query".
 * Grouped writes go through a Transaction, with commitIfDue after each row and commit at the end.
 * Memory figures are read from /proc/self/status.
 */
#include "Corpus.h"
#include "NullUiPort.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/RecordSetModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <numeric>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>

namespace {

// A desktop that answers nothing and shows nothing.
class QuietPort : public NullUiPort {
public:
    // Returned for every input box, so each AddTagline gets whatever text was set last; it is
    // empty until set.
    QString answer;
    QString inputBox(const QString&, const QString&, const QString&) override { return answer; }
    bool isWindowOpen(Window) const override { return true; }
};

// Each iteration opens the file anew, so the time covers the open, the first Refresh and the move
// to the last record, not only the count.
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

// The engine's own floor for that, in the same run: the file opened through the C API and every id
// stepped through in order into a vector (what a record set of the whole store holds), or counted.
void OpenAndTotalRecordsEngine(benchmark::State& state, const char* query) {
    // Converted once, outside the loop; sqlite3_open_v2 takes the path as UTF-8.
    const QByteArray file = corpusStore(static_cast<int>(state.range(0))).toUtf8();
    // Kept outside the loop so its capacity is reused, and so its last size can be reported as the
    // rows counter.
    std::vector<sqlite3_int64> ids;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE makes a missing corpus file fail here
        // instead of opening a new empty database.
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK) {
            // The error text is read before sqlite3_close frees the handle; break then leaves the
            // loop, so the run ends with this one error.
            state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_close(db);
            break;
        }
        ids.clear();
        // For the count query the single row is the count itself, so ids ends with one element and
        // rows reads 1.
        while (sqlite3_step(statement) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        benchmark::DoNotOptimize(ids.data());
    }
    // The figure is taken from the last iteration only.
    state.counters["rows"] = static_cast<double>(ids.size());
}
BENCHMARK_CAPTURE(OpenAndTotalRecordsEngine, ids_in_order, "SELECT id FROM Taglines ORDER BY id")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndTotalRecordsEngine, count, "SELECT count(*) FROM Taglines")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// CPU time of the whole process, every thread: the texts are read on the store's own threads.
double processCpuSeconds() {
    // RUSAGE_SELF sums every thread of the process, including the store's reading threads.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SearchRefresh(benchmark::State& state, const char* pattern) {
    auto store = SqliteTaglineStore::open(corpusStore(static_cast<int>(state.range(0))));
    store->Refresh();
    // Two spellings of one search, so that each Refresh runs it (an unchanged source with an
    // unchanged store keeps its set).
    const QString sources[] = {QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern),
                               QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '%1'").arg(pattern).toUpper()};
    store->setRecordSource(sources[1]);
    store->Refresh(); // the first search after opening: FirstSearch measures that
    int turn = 0;
    for (auto _ : state) {
        // turn ^= 1 flips turn between 1 and 0 on each iteration, so consecutive iterations
        // alternate between the two spellings.
        store->setRecordSource(sources[turn ^= 1]);
        store->Refresh();
        benchmark::DoNotOptimize(store->RecordCount());
    }
    // The count from the last Refresh inside the loop.
    state.counters["matches"] = static_cast<double>(store->RecordCount());
}
// UseRealTime with MeasureProcessCPUTime reports wall time together with the CPU time of all
// threads, so work done on the store's own threads is counted.
BENCHMARK_CAPTURE(SearchRefresh, cat, "*cat*")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(SearchRefresh, a_c, "*a?c*")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Opening and searching at once: the search waits for the texts being read since the opening.
void FirstSearch(benchmark::State& state) {
    const QString file = corpusStore(static_cast<int>(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        // Taken before the open, so the CPU used by reading started at opening is included up to
        // the end of the search.
        const double start = processCpuSeconds();
        auto store = SqliteTaglineStore::open(file);
        // No Refresh runs before this source is set, so the search is the store's first action
        // after opening.
        store->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*cat*'"));
        store->Refresh();
        benchmark::DoNotOptimize(store->RecordCount());
        cpu += processCpuSeconds() - start;
    }
    // Averaged over iterations and converted from seconds to milliseconds.
    state.counters["process_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(FirstSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void PositionMoveRead(benchmark::State& state) {
    auto store = SqliteTaglineStore::open(corpusStore(static_cast<int>(state.range(0))));
    store->Refresh();
    const long long size = store->RecordCount();
    long long position = 0;
    for (auto _ : state) {
        // The modulus size - 1 keeps position within 0..size-2, so the MoveNext after it lands at
        // most on the last record. With 10000 taglines the positions run 0, 7919, 5839 (15838 -
        // 9999), and so on. The store must hold at least two records, or the modulus is zero.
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
        // Copied into the temporary folder under tags.mdb, the store name of a program folder; the
        // Program below is given that folder.
        copyAtRest(corpusStore(count), dir.filePath("tags.mdb"));
        program = std::make_unique<Program>(
            Program::Dependencies{port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program->LoadMainWindow();
        // Points WriteSignatureFile at a file inside the temporary folder.
        program->state().run.signaturePath = dir.filePath("sig.sig");
        // As a few seconds after start-up: the texts are in memory.
        TaglineStore& store = *program->store();
        store.setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*'"));
        store.Refresh();
        store.setRecordSource(QStringLiteral("Query"));
        store.Refresh();
    }
    // Members are built in this order and destroyed in reverse, so program goes first, before the
    // port, clock and random it was given and before the folder it uses is removed.
    QTemporaryDir dir;
    QuietPort port;
    SystemClock clock;
    SystemRandom random;
    std::unique_ptr<Program> program;
};

void PickAndWriteSignature(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    Program& program = *fixture.program;
    // Called once, outside the timed loop.
    program.session().TotalRecords();
    for (auto _ : state) {
        const int p = program.modes().PickRandomTagline();
        program.writer().WriteSignatureFile(program.store()->Tagline());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(PickAndWriteSignature)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// With the grid's model attached (second argument 1), as in the window.
void AddTagline(benchmark::State& state) {
    ProgramOnCorpus fixture(static_cast<int>(state.range(0)));
    RecordSetModel model([](const std::function<void(TaglineStore&)>&) {});
    if (state.range(1))
        model.setStore(fixture.program->store());
    int serial = 0;
    for (auto _ : state) {
        // The serial number makes every added text distinct, so no add meets a text already in the
        // store.
        fixture.port.answer = QStringLiteral("A brand new tagline number %1").arg(++serial);
        fixture.program->editing().AddTagline();
    }
    // Detaches the model while the fixture's store still exists.
    model.setStore(nullptr);
}
// ArgsProduct yields four runs: both sizes, each with and without the model.
BENCHMARK(AddTagline)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"taglines", "model"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// ---- Bulk writes beside the sqlite3 shell doing the same on a copy of the same file, in one transaction.

constexpr int BulkRows = 3000;

// A copy of the corpus store, open, with its texts in memory (as a few seconds after start-up).
std::unique_ptr<SqliteTaglineStore> openCopy(const QTemporaryDir& dir, int count) {
    const QString copy = dir.filePath("tags.mdb");
    // The same folder is reused on every iteration, so the previous copy is removed before a fresh
    // one is made.
    QFile::remove(copy);
    copyAtRest(corpusStore(count), copy);
    auto store = SqliteTaglineStore::open(copy);
    store->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*'"));
    store->Refresh();
    store->setRecordSource(QStringLiteral("Query"));
    store->Refresh();
    return store;
}

QStringList newTaglines() {
    QStringList texts;
    for (int i = 0; i < BulkRows; ++i)
        texts << QStringLiteral("Benchmark tagline %1: the coffee is strong but the code is stronger").arg(i);
    return texts;
}

// Distinct ids of the corpus store, whose ids run from 1 without gaps.
std::vector<RecordId> idsToDelete(int count) {
    // Needs count >= BulkRows, or fewer than BulkRows ids remain after the resize.
    std::vector<RecordId> ids(static_cast<size_t>(count));
    std::iota(ids.begin(), ids.end(), 1);
    // The fixed seed gives the same order on every call, so the store benchmark and the shell
    // script delete the same ids.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    ids.resize(BulkRows);
    return ids;
}

QString quoted(const QString& text) {
    QString doubled = text;
    // Doubles each single quote to make an SQL string literal: it's becomes 'it''s'. The work is
    // done on a copy because QString::replace changes the string in place.
    return QLatin1Char('\'') + doubled.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The same work for the sqlite3 shell, in one transaction: each add checks for the text under its key.
QString shellScript(const QString& name, int count) {
    // The script is written once beside the corpus file, for example adds-100000.sql, and reused
    // whenever it exists; a change to the generated SQL only shows after that file is deleted.
    const QString path = QFileInfo(corpusStore(count)).dir().filePath(QStringLiteral("%1-%2.sql").arg(name).arg(count));
    if (QFile::exists(path))
        return path;
    QString sql = QStringLiteral("BEGIN;\n");
    if (name == QLatin1String("adds")) {
        // The NOT EXISTS clause skips a text when a row with the same key and the same text,
        // ignoring case, is already there, which is the check each add here performs.
        for (const QString& text : newTaglines())
            sql += QStringLiteral("INSERT INTO Taglines(Tagline, Key) SELECT %1, %2 WHERE NOT EXISTS "
                                  "(SELECT 1 FROM Taglines WHERE Key = %2 AND lower(Tagline) = lower(%1));\n")
                       .arg(quoted(text))
                       .arg(SqliteTaglineStore::keyOf(text));
    } else {
        // Deletes by id, one statement per id, in the shuffled order used by Deletes.
        for (RecordId id : idsToDelete(count))
            sql += QStringLiteral("DELETE FROM Taglines WHERE id = %1;\n").arg(id);
    }
    sql += QStringLiteral("COMMIT;\n");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(sql.toUtf8());
    return path;
}

// Second argument 1: in a Transaction, committing when due; 0: each write durable on its own, for
// the figure per commit (a tenth as many rows).
void Adds(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool grouped = state.range(1);
    QStringList texts = newTaglines();
    // Without grouping, each write is durable on its own, so only BulkRows / 10 (300) rows are
    // written to keep the run short.
    if (!grouped)
        texts = texts.mid(0, BulkRows / 10);
    QTemporaryDir dir;
    for (auto _ : state) {
        // The copy and the open are made with timing paused, so only the writes are timed.
        state.PauseTiming();
        auto store = openCopy(dir, count);
        state.ResumeTiming();
        {
            // Held in an optional so one loop serves both cases; the enclosing braces end the
            // group before the store is reset.
            std::optional<Transaction> group;
            if (grouped)
                group.emplace(*store);
            for (const QString& text : texts) {
                store->AddNew();
                store->setFieldText(text);
                store->SaveRecord();
                if (group)
                    group->commitIfDue();
            }
            if (group)
                group->commit();
        }
        state.PauseTiming();
        // Closing the store is also left out of the timing.
        store.reset();
        state.ResumeTiming();
    }
    // kIsIterationInvariantRate together with kInvert turns the row count into time per row: total
    // time divided by rows times iterations.
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(texts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Adds)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->ArgNames({"taglines", "grouped"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void Deletes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool grouped = state.range(1);
    // Shortened to the first 300 ids when not grouped, the same ids the full run starts with.
    std::vector<RecordId> ids = idsToDelete(count);
    if (!grouped)
        ids.resize(BulkRows / 10);
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = openCopy(dir, count);
        state.ResumeTiming();
        {
            std::optional<Transaction> group;
            if (grouped)
                group.emplace(*store);
            for (RecordId id : ids) {
                // Moves to the record with this id before deleting it; the ids are distinct, so no
                // record is asked for twice.
                store->setBookmark(id);
                store->Delete();
                if (group)
                    group->commitIfDue();
            }
            if (group)
                group->commit();
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(ids.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Deletes)
    ->ArgsProduct({{100000}, {1, 0}})
    ->ArgNames({"taglines", "grouped"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void runTool(benchmark::State& state, const QString& program, const QStringList& arguments, const QString& input = {}) {
    QProcess tool;
    // With an input file the tool reads its SQL from standard input, as SqliteShell feeds its
    // script.
    if (!input.isEmpty())
        tool.setStandardInputFile(input);
    tool.start(program, arguments);
    // A nonzero exit marks the run as skipped, with the tool's standard error in the message.
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        state.SkipWithError(qPrintable(program + QStringLiteral(" failed: ") + tool.readAllStandardError()));
}

void SqliteShell(benchmark::State& state, const char* name) {
    const int count = static_cast<int>(state.range(0));
    const QString script = shellScript(QString::fromLatin1(name), count);
    QTemporaryDir dir;
    const QString copy = dir.filePath("tags.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy for each iteration, made with timing paused, so every script meets the same
        // file.
        QFile::remove(copy);
        copyAtRest(corpusStore(count), copy);
        state.ResumeTiming();
        // Only the file is passed as an argument; the SQL comes in from the script on standard
        // input.
        runTool(state, QStringLiteral("sqlite3"), {copy}, script);
    }
}
BENCHMARK_CAPTURE(SqliteShell, adds, "adds")->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(SqliteShell, deletes, "deletes")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// OpenAndTotalRecords beside the sqlite3 shell as a whole process on the same file (its output read
// through a pipe).
void OpenAndTotalRecordsShell(benchmark::State& state, const char* query) {
    const QString file = corpusStore(static_cast<int>(state.range(0)));
    // Here the query is passed as a command-line argument rather than on standard input.
    for (auto _ : state)
        runTool(state, QStringLiteral("sqlite3"), {file, QString::fromLatin1(query)});
}
BENCHMARK_CAPTURE(OpenAndTotalRecordsShell, ids_in_order, "SELECT id FROM Taglines ORDER BY id")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(OpenAndTotalRecordsShell, count, "SELECT count(*) FROM Taglines")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Moves with the grid's model attached or not, reading the text box's text after each move or not.

void MoveNextWalk(benchmark::State& state) {
    auto store = SqliteTaglineStore::open(corpusStore(static_cast<int>(state.range(0))));
    store->Refresh();
    RecordSetModel model([](const std::function<void(TaglineStore&)>&) {});
    if (state.range(1))
        model.setStore(store.get());
    const bool read = state.range(2);
    for (auto _ : state) {
        store->MoveFirst();
        // Each iteration makes 100000 moves whatever the store's size; with 1000 taglines the walk
        // wraps around many times.
        for (int i = 0; i < 100000; ++i) {
            store->MoveNext();
            // A move past the last record leaves a negative position, and the walk then restarts
            // at the first record.
            if (store->AbsolutePosition() < 0)
                store->MoveFirst();
            if (read)
                benchmark::DoNotOptimize(store->fieldText());
        }
    }
    model.setStore(nullptr);
}
// ArgsProduct yields eight runs, every combination of size, model and read.
BENCHMARK(MoveNextWalk)
    ->ArgsProduct({{1000, 1000000}, {0, 1}, {0, 1}})
    ->ArgNames({"taglines", "model", "read"})
    ->Unit(benchmark::kMillisecond);

// ---- Searches: the first one a moment after start-up, beside grep -ci on the same lines.

void FirstSearchAfterStartUp(benchmark::State& state) {
    const QString file = corpusStore(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = SqliteTaglineStore::open(file);
        store->Refresh();
        store->MoveLast();
        store->loadTextsInBackground();                       // as the main window's first paint does
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the user finds the Find button
        state.ResumeTiming();
        store->setRecordSource(QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*cat*'"));
        store->Refresh();
        benchmark::DoNotOptimize(store->RecordCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
// Five iterations, so the untimed pauses alone add fifteen seconds.
BENCHMARK(FirstSearchAfterStartUp)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void GrepCount(benchmark::State& state) {
    // The plain-text corpus lies beside the store file, for example corpus-1000000.txt.
    const QString text = QFileInfo(corpusStore(static_cast<int>(state.range(0))))
                             .dir()
                             .filePath(QStringLiteral("corpus-%1.txt").arg(state.range(0)));
    for (auto _ : state)
        runTool(state, QStringLiteral("grep"), {QStringLiteral("-ci"), QStringLiteral("cat"), text});
}
BENCHMARK(GrepCount)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Memory after a search, however many edits were made. Run it alone: it reads the process's size.

long long residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    // If the open fails, readAll returns nothing and the function returns 0.
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

void SearchAfterEdits(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int edits = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    auto store = openCopy(dir, count);
    const QString search = QStringLiteral("SELECT * FROM Query  WHERE Tagline Like '*cat*'");
    for (auto _ : state) {
        Transaction group(*store);
        for (int i = 0; i < edits; ++i) {
            // The product is computed in long long. Since 7919 shares no factor with 1000000, the
            // positions i * 7919 % count are all distinct for i below count, so 200000 edits
            // rewrite 200000 different records.
            store->setAbsolutePosition((static_cast<long long>(i) * 7919) % count);
            store->setFieldText(
                QStringLiteral("An edited tagline, number %1, with a few more words about cats").arg(i));
            store->SaveRecord();
            group.commitIfDue();
        }
        // Commits whatever commitIfDue left open.
        group.commit();
        // A search over the edited store, then back to the whole store, as a user would after
        // editing.
        store->setRecordSource(search);
        store->Refresh();
        store->setRecordSource(QStringLiteral("Query"));
        store->Refresh();
    }
    // The search is run once more so the memory counters below are read just after a search.
    store->setRecordSource(search);
    store->Refresh();
    // Divided by 1e6, so the figures are decimal megabytes.
    state.counters["store_MB"] = static_cast<double>(store->memoryUse()) / 1e6;
    state.counters["process_MB"] = static_cast<double>(residentBytes()) / 1e6;
}
BENCHMARK(SearchAfterEdits)
    ->Args({1000000, 0})
    ->Args({1000000, 200000})
    ->ArgNames({"taglines", "edits"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
