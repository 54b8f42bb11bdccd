/*
 * Builds benchmark inputs that are the same on every machine, caching them beside the benchmark
 * binary. generateCorpus draws every line from one fixed seed, and each line's draws do not depend
 * on count. The corpus of N lines is therefore the first N lines of any larger one.
 * corpusImportFile relies on that to take lines that follow a store's own, so none of them is
 * already in that store.
 */
#include "Corpus.h"

#include "base/TextFile.h"
#include "sqlite/SqliteTaglineStore.h"
#include "store/Pattern.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <unistd.h>
#include <unordered_set>

namespace {

// A fixed 64-bit generator, so the corpus does not depend on a library's distributions.
struct SplitMix {
    // The seed alone fixes the whole sequence; each call to next() advances it once.
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Requires n > 0. The remainder gives 0 to n-1: below(106) yields 0..105, so the length below
    // is 15..120.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

const char* const Words[] = {
    "the",      "a",      "cat",   "dog",     "never",  "always", "computer", "coffee",  "morning", "life",
    "is",       "like",   "box",   "of",      "bugs",   "code",   "write",    "mail",    "tagline", "signature",
    "keyboard", "mouse",  "time",  "flies",   "banana", "arrow",  "wise",     "fool",    "night",   "day",
    "read",     "manual", "error", "system",  "reboot", "why",    "when",     "because", "nothing", "everything",
    "works",    "until",  "it",    "doesn't", "my",     "your",   "other",    "car",     "program", "user",
    "friendly", "disk",   "full",  "memory",  "lost",   "found",  "world",    "hello",   "quick",   "brown",
    "fox",      "jumps",  "over",  "lazy",    "modem",  "screen", "byte",     "bit",     "echo",    "zen",
    "tea",      "music",  "rain",  "sun",     "moon",   "star",   "river",    "stone",   "paper",   "pencil",
    "idea",     "dream"};
const char* const Apostrophes[] = {"don't", "can't", "it's", "I'm", "won't", "that's", "there's", "who's"};
const char* const Accented[] = {"café", "naïve", "résumé", "Straße", "Ærø", "jalapeño", "façade", "Ελλάδα"};

} // namespace

QStringList generateCorpus(int count) {
    // The fixed seed is what makes equal counts give equal lines on every run.
    SplitMix random{0x5155494C4C4F5259ull};
    QStringList lines;
    lines.reserve(count);
    std::unordered_set<std::string> seen;
    seen.reserve(static_cast<size_t>(count) * 2);
    while (lines.size() < count) {
        const int length = 15 + random.below(106);
        QString line;
        // About one line in three gets an apostrophe word, and four in a hundred get an accented
        // one.
        const bool apostrophe = random.below(3) == 0;
        const bool accented = random.below(100) < 4;
        // Whole words are added until the target is reached, so a line can overshoot it by one
        // word; the cut below bounds it.
        while (line.size() < length) {
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += QString::fromUtf8(Words[random.below(std::size(Words))]);
        }
        if (apostrophe)
            line.insert(0, QString::fromUtf8(Apostrophes[random.below(std::size(Apostrophes))]) + QLatin1Char(' '));
        if (accented)
            line += QLatin1Char(' ') + QString::fromUtf8(Accented[random.below(std::size(Accented))]);
        // The cut can fall mid-word or drop the accented word; trimming removes a space left at
        // the cut.
        line = line.left(120).trimmed();
        // The line cannot be empty here, because every word list holds only non-empty words.
        line[0] = line[0].toUpper();
        // A line shorter than 15, or one whose folded text was seen before, is dropped and another
        // is drawn, so exactly count unique lines come out.
        if (line.size() < 15 || !seen.insert(foldText(line)).second)
            continue;
        lines << line;
    }
    return lines;
}

bool copyAtRest(const QString& from, const QString& to) {
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    // The copy is opened read-only only to get a descriptor for fsync, which flushes the data the
    // copy just wrote.
    return copy.open(QIODevice::ReadOnly) && ::fsync(copy.handle()) == 0;
}

QString corpusStore(int count) {
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/corpus-%1").arg(count);
    const QString store = base + QStringLiteral(".mdb");
    // Only the store's existence is checked: once it exists, its cached .txt companion is not
    // rebuilt.
    if (!QFile::exists(store)) {
        const QStringList lines = generateCorpus(count);
        // Written directly: at a million lines it is past the size TextFile writes.
        QFile text(base + QStringLiteral(".txt"));
        if (text.open(QIODevice::WriteOnly))
            text.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        // The store is built under .part and renamed afterwards, so an interrupted build never
        // leaves a file under the final name, and the next run starts over.
        SqliteTaglineStore::create(store + QStringLiteral(".part"), lines);
        QFile::rename(store + QStringLiteral(".part"), store);
    }
    return store;
}

QString corpusImportFile(int storeSize, int bytes) {
    const QString file =
        QCoreApplication::applicationDirPath() + QStringLiteral("/import-%1-%2.txt").arg(storeSize).arg(bytes);
    if (QFile::exists(file))
        return file;
    // Every line has at least 15 bytes plus 2 for CR LF, so bytes/15 extra lines are more than can
    // fit. With 150000 bytes that is 10000 lines of at least 17 bytes, at least 170000 in all, so
    // the loop below ends on the byte limit.
    const QStringList corpus = generateCorpus(storeSize + bytes / 15);
    QStringList lines;
    qsizetype used = 0;
    // Starting at storeSize skips the lines that corpusStore(storeSize) already holds.
    for (qsizetype i = storeSize; i < corpus.size(); ++i) {
        const qsizetype size = corpus[i].toUtf8().size() + 2;
        // The loop stops at the first line that would not fit, so the lines total at most bytes.
        if (used + size > bytes)
            break;
        used += size;
        lines << corpus[i];
    }
    TextFile::write(file, lines);
    return file;
}

// Built once, on the first call, and returned by reference to every caller after it.
const QStringList& userFilters() {
    static const QStringList filters = {
        "cat dog",           "never always",       "coffee morning",     "life is",           "box of",
        "bugs code",         "write mail",         "tagline signature",  "keyboard mouse",    "time flies",
        "banana arrow",      "wise fool",          "night day",          "read manual",       "error system",
        "reboot why",        "when because",       "nothing everything", "works until",       "disk full",
        "THE QUICK BROWN",   "fox jumps over",     "lazy modem screen",  "byte bit echo",     "zen tea music",
        "rain sun moon",     "star river stone",   "paper pencil idea",  "dream the cat",     "hello world quick",
        "memory lost found", "user friendly disk", "my other car",       "your program user", "it works until",
        "mouse time flies",  "code write mail",    "arrow wise fool",    "night day read",    "system reboot why",
        "because nothing",   "until the code",     "car program user",   "full memory lost",  "world hello quick",
        "brown fox jumps",   "over lazy modem",    "screen byte bit",    "echo zen tea",      "music rain sun"};
    return filters;
}
