// A purge with any filters.dat over a small store: exactly the taglines that a plain matcher finds for
// one of the filters before the first empty line are deleted, and nothing else. A filter goes into a
// quoted criterion, where two apostrophes stand for one: a filter with a lone apostrophe is refused
// and deletes nothing.
#include "FuzzSupport.h"
#include "base/DataFiles.h"
#include "filters/FilterFile.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <set>

namespace {

const QStringList Taglines = {"a",     "b",   "ab",  "ba",  "aab",    "abba", "a b",
                              "b a b", "bbb", "a*b", "a?b", "aaaa b", "B'a",  "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzzFolder();
    const QString text = smallAlphabet(QByteArrayView(reinterpret_cast<const char*>(data), size), 224);
    QFile::remove(folder + "/tags.mdb");
    SqliteTaglineStore::create(folder + "/tags.mdb", Taglines);
    {
        QFile file(folder + "/" + DataFiles::Filters);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(text.toUtf8());
    }

    std::set<QString> expected(Taglines.begin(), Taglines.end());
    const QStringList lines = text.split(u'\n');
    for (const QString& filter : FilterFile::purgeFilters(lines)) {
        QString pattern = filter;
        pattern.replace(QStringLiteral("''"), QStringLiteral("\x01"));
        if (pattern.contains(u'\''))
            continue;
        pattern.replace(QChar(1), u'\'');
        for (const QString& tagline : Taglines)
            if (plainMatch(QStringLiteral("*") + pattern + QStringLiteral("*"), tagline))
                expected.erase(tagline);
    }

    ScriptedPort ui;
    StillClock clock;
    NoChance random;
    Program program({ui, clock, random, folder, SqliteTaglineStore::files()});
    program.StartUp();
    program.toolbarClicked("Filter");
    std::set<QString> left;
    TaglineStore* store = program.store();
    FUZZ_CHECK(store, "the store closed");
    store->setRecordSource(QStringLiteral("Query"));
    store->Refresh();
    store->forEachText([&](std::string_view t) { left.insert(QString::fromUtf8(t)); });
    // An empty store is seeded by the recount with the program's own tagline.
    left.erase(QStringLiteral("Quillory 32-bit E-mail Signature & Tagline Manager"));
    FUZZ_CHECK(left == expected, "filters %s: %zu taglines left, %zu expected", qPrintable(text), left.size(),
               expected.size());
    return 0;
}
