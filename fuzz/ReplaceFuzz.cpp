// Replace with any old and new texts over a small store: the run ends, and where no rewrite meets
// another tagline's text (which merges the two), the store holds exactly what a plain reference makes of
// each tagline: the first place of the old text that holds a character of the tagline as it was
// replaced, again and again until no such place is left.
#include "FuzzSupport.h"
#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <algorithm>
#include <set>

namespace {

const QStringList Taglines = {"a",   "b",    "ab",  "ba",  "aab", "abba",   "a b",
                              "b a", "bbba", "a*b", "a?b", "aaa", "aaaa b", "B aa"};

// Every text a tagline passes through on its way, its last the result.
QStringList rewrites(QString t, const QString& s, const QString& n) {
    QStringList steps;
    QString own(t.size(), QLatin1Char('o')); // 'o' marks a character the tagline had, 'n' one of n's
    for (;;) {
        qsizetype at = t.indexOf(s);
        while (at >= 0 && !own.mid(at, s.size()).contains(QLatin1Char('o')))
            at = t.indexOf(s, at + 1);
        if (at < 0)
            return steps;
        t.replace(at, s.size(), n);
        own.replace(at, s.size(), QString(n.size(), QLatin1Char('n')));
        steps << t;
    }
}

QString folded(const QString& text) {
    return text.toCaseFolded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzzFolder();
    const QString input = smallAlphabet(QByteArrayView(reinterpret_cast<const char*>(data), size), 224);
    const QString s = input.section(u'\n', 0, 0);
    const QString n = input.section(u'\n', 1, 1);
    if (s.isEmpty() || n.isEmpty() || s.size() > 8 || n.size() > 8)
        return 0;
    QFile::remove(folder + "/tags.mdb");
    SqliteTaglineStore::create(folder + "/tags.mdb", Taglines);

    ScriptedPort ui;
    ui.inputs = {s, n};
    StillClock clock;
    NoChance random;
    Program program({ui, clock, random, folder, SqliteTaglineStore::files()});
    program.StartUp();
    program.toolbarClicked("Replace");

    TaglineStore* store = program.store();
    FUZZ_CHECK(store, "the store closed");
    QStringList stored;
    store->forEachText([&](std::string_view t) { stored << QString::fromUtf8(t); });
    stored.sort();

    // No tagline holds an apostrophe: an old text with one changes nothing, whether the search takes it
    // (two apostrophes stand for one there) or refuses it.
    QStringList expected;
    std::vector<QStringList> paths;
    for (const QString& t : Taglines) {
        paths.push_back(s.contains(u'\'') ? QStringList() : rewrites(t, s, n));
        expected << (paths.back().isEmpty() ? t : paths.back().last());
    }
    // A rewrite that meets a text another tagline has or had is merged into it: no plain reference.
    for (size_t i = 0; i < paths.size(); ++i)
        for (const QString& step : paths[i])
            for (size_t j = 0; j < paths.size(); ++j) {
                if (i == j)
                    continue;
                if (folded(step) == folded(Taglines[static_cast<qsizetype>(j)]))
                    return 0;
                for (const QString& other : paths[j])
                    if (folded(step) == folded(other))
                        return 0;
            }
    expected.sort();
    FUZZ_CHECK(stored == expected, "s \"%s\", n \"%s\": %s instead of %s", qPrintable(s), qPrintable(n),
               qPrintable(stored.join(" | ")), qPrintable(expected.join(" | ")));
    return 0;
}
