// How long another copy of the program waits for the store's lock while this one purges, replaces or
// imports: a second thread, on a connection of its own with the program's busy timeout, makes one small
// write every 20 ms for as long as the command runs, and each write's wait is kept. The longest is the
// figure: a bulk command commits before every yield and box, so it should stay near 100 ms. A program
// on SQLite's own busy handler, which gives up after 5 s, must never fail.
#include "Corpus.h"
#include "NullUiPort.h"
#include "base/TextFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class AnsweringPort : public NullUiPort {
public:
    QString file;
    QStringList answers; // to the input boxes, in turn
    std::optional<QString> openFileDialog(const FileDialogRequest&) override {
        beforeWaiting();
        return file;
    }
    QString inputBox(const QString&, const QString&, const QString&) override {
        beforeWaiting();
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// The other copy: one write at a time, each timed from its start to its commit. Another Quillory adds a
// tagline through its store; another program (the sqlite3 shell, say) waits as SQLite's own busy handler
// does, for 5 s at most.
class OtherCopy {
public:
    OtherCopy(const QString& store, bool quillory) {
        if (quillory) {
            m_thread = std::thread([this, store] {
                auto other = SqliteTaglineStore::open(store);
                other->Refresh();
                for (int i = 0; !m_stop; ++i) {
                    const auto start = Clock::now();
                    try {
                        other->AddNew();
                        other->setFieldText(QStringLiteral("added by the other copy %1").arg(i));
                        other->SaveRecord();
                    } catch (const std::exception&) {
                        ++m_failed;
                    }
                    m_waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            return;
        }
        m_thread = std::thread([this, path = QFile::encodeName(store)] {
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_busy_timeout(db, 5000);
            for (int i = 0; !m_stop; ++i) {
                const QString text = QStringLiteral("written by the other copy %1").arg(i);
                const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Taglines(Tagline, Key) "
                                                      "VALUES('%1', %2); COMMIT;")
                                           .arg(text)
                                           .arg(SqliteTaglineStore::keyOf(text))
                                           .toUtf8();
                const auto start = Clock::now();
                const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
                m_waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (rc != SQLITE_OK) {
                    ++m_failed;
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            sqlite3_close(db);
        });
    }
    void stop() {
        m_stop = true;
        m_thread.join();
    }
    void report(benchmark::State& state) {
        std::sort(m_waits.begin(), m_waits.end());
        state.counters["writes"] = static_cast<double>(m_waits.size());
        state.counters["failed"] = m_failed;
        state.counters["longestWaitMs"] = m_waits.empty() ? 0 : m_waits.back();
        state.counters["medianWaitMs"] = m_waits.empty() ? 0 : m_waits[m_waits.size() / 2];
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;
    int m_failed = 0;
};

// A replace of "memory" rewrites 13,896 taglines, about a second's work; one of "er" some 130,000,
// far longer than the 5 s that SQLite's own handler waits.
void WhileThisCopy(benchmark::State& state, const char* command, bool otherIsQuillory, const char* find = "memory",
                   const char* replacement = "recollection") {
    const QString corpus = corpusStore(100000);
    const QString importFile = corpusImportFile(100000, 150000);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        copyAtRest(corpus, dir.filePath("tags.mdb"));
        TextFile::write(dir.filePath("filters.dat"), userFilters());
        AnsweringPort port;
        port.file = importFile;
        port.answers = {QString::fromUtf8(find), QString::fromUtf8(replacement)};
        SystemClock clock;
        SystemRandom random;
        Program program({port, clock, random, dir.path(), SqliteTaglineStore::files()});
        program.LoadMainWindow();
        OtherCopy other(dir.filePath("tags.mdb"), otherIsQuillory);
        state.ResumeTiming();

        program.toolbarClicked(QString::fromLatin1(command));

        state.PauseTiming();
        other.stop();
        other.report(state);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(WhileThisCopy, purges_quillory_adds, "Filter", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(WhileThisCopy, purges_sqlite_writes, "Filter", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(WhileThisCopy, replaces_quillory_adds, "Replace", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(WhileThisCopy, replaces_long_sqlite_writes, "Replace", false, "er", "ar")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(WhileThisCopy, imports_quillory_adds, "Import", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(WhileThisCopy, imports_sqlite_writes, "Import", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

} // namespace
