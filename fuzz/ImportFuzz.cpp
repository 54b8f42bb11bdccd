// An import of a file of any bytes into a small store: what was stored stays, every new text is one
// of the file's lines as the store keeps it, the count of new taglines is what the store gained, and
// every plain line that is new, holds no filter and was not met before is stored.
#include "FuzzSupport.h"
#include "base/DataFiles.h"
#include "base/TextFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <set>

namespace {

const QStringList Taglines = {"first", "Second one", "spam? never", "third"};
const QStringList Filters = {"spam", "Ham"};

bool plainAscii(const QString& line) {
    for (const QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzzFolder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QFile::remove(folder + "/tags.mdb");
    SqliteTaglineStore::create(folder + "/tags.mdb", Taglines);
    if (!TextFile::write(folder + "/" + DataFiles::Filters, Filters))
        std::abort();
    {
        QFile file(folder + "/in.txt");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }

    ScriptedPort ui;
    ui.file = folder + "/in.txt";
    StillClock clock;
    NoChance random;
    Program program({ui, clock, random, folder, SqliteTaglineStore::files()});
    program.StartUp();
    program.importer().setYieldEvery(std::chrono::milliseconds(0));
    program.toolbarClicked("Import");

    TaglineStore* store = program.store();
    FUZZ_CHECK(store, "the store closed");
    store->setRecordSource(QStringLiteral("Query"));
    store->Refresh();
    std::set<QString> stored;
    store->forEachText([&](std::string_view t) { stored.insert(QString::fromUtf8(t)); });

    const QStringList lines = TextFile::parse(bytes);
    std::set<QString> fromFile;
    for (const QString& line : lines)
        fromFile.insert(TextFile::storable(line));
    for (const QString& tagline : Taglines)
        FUZZ_CHECK(stored.count(tagline), "\"%s\" was lost", qPrintable(tagline));
    for (const QString& text : stored)
        FUZZ_CHECK(Taglines.contains(text) || fromFile.count(text), "\"%s\" (%s) came from nowhere", qPrintable(text),
                   text.toUtf8().toHex(' ').constData());
    const auto gained = static_cast<long long>(stored.size()) - Taglines.size();
    FUZZ_CHECK(program.importer().progress().added == gained, "%d counted as added, %lld stored",
               program.importer().progress().added, gained);

    // The plain lines, judged by a plain reference: letters in any case are the same letters.
    QStringList seen = Taglines;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (!plainAscii(line)) {
            // Judged only by the store; kept as met, since a plain line may equal it as stored.
            seen << TextFile::storable(line);
            continue;
        }
        bool filtered = false;
        for (const QString& filter : Filters)
            filtered = filtered || line.contains(filter, Qt::CaseInsensitive);
        bool met = false;
        for (const QString& before : seen)
            met = met || before.compare(line, Qt::CaseInsensitive) == 0;
        if (filtered) {
            FUZZ_CHECK(met || !stored.count(line), "\"%s\" holds a filter and was stored", qPrintable(line));
            continue;
        }
        FUZZ_CHECK(met || stored.count(line), "\"%s\" was not stored", qPrintable(line));
        seen << line;
    }
    return 0;
}
