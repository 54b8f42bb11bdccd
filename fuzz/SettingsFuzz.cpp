// The settings reader on any sig.dat: it never fails but by its error numbers; a file it reads whole
// writes back and reads back to the same state, and one it stops in keeps the lines it never read.
#include "FuzzSupport.h"
#include "base/AppFolder.h"
#include "base/MainState.h"
#include "base/Settings.h"
#include "base/StoreError.h"
#include "base/TextFile.h"

#include <QFile>
#include <algorithm>

namespace {

// Joins with '|' the values that reading sig.dat sets and that writing stores back, so two states
// compare equal when their texts match. Fields outside this list, such as the parsed count or the
// random flags, play no part in the comparison.
QString describe(const MainState& s) {
    // Each of the three names is an item in menuLayout, so at() finds it in a freshly built state.
    const auto flag = [&](const char* item) { return s.window.menu.at(item).checked ? "1" : "0"; };
    return QStringList{s.window.panel[1],
                       s.window.panel[2],
                       s.window.panel[3],
                       s.run.signaturePath,
                       s.run.countText,
                       s.run.modeText,
                       flag("mnuNetwork"),
                       flag("mnuMinimize"),
                       flag("mnuDateTime"),
                       s.window.toolbar.at("Refresh").visible ? "1" : "0",
                       s.window.minimized ? "1" : "0",
                       s.run.delayValue,
                       s.window.delayBoxText,
                       s.window.lblDelayMe,
                       s.window.lblElapsed}
        .join(QLatin1Char('|'));
}

// This is the same test readFlag applies: letter case is ignored and there is no trimming, so "
// True" is no flag.
bool isFlag(const QString& line) {
    return line.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
           line.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
}

// Reading stopped at a flag line (6 to 8) that is no flag: a write keeps every line after it.
void checkKeepsUnreadLines(Settings& settings, const AppFolder& folder, const QStringList& read) {
    qsizetype failed = 5;
    while (isFlag(read[failed]))
        ++failed;
    // Reading stopped partway, so this write should put back each line after the failed one as the
    // file held it.
    settings.WriteSettings();
    const QStringList written = TextFile::read(folder.filePath(QStringLiteral("sig.dat"))).lines;
    // The failed line itself is rewritten from the state and the three trailer lines are fixed, so
    // only indexes from failed + 1 to 9 are compared, and none past the end of a short file.
    for (qsizetype i = failed + 1; i < std::min<qsizetype>(read.size(), 10); ++i)
        FUZZ_CHECK(written[i] == read[i], "line %lld written as \"%s\", read as \"%s\"", static_cast<long long>(i + 1),
                   qPrintable(written[i]), qPrintable(read[i]));
}

} // namespace

// The raw input becomes sig.dat in a working folder. Reading it either fails with one of the two
// expected error numbers or survives a write and a second read unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AppFolder folder(fuzzFolder());
    // Settings opens sig.dat by its bare name, so this folder has to be current before the read.
    folder.makeCurrent();
    {
        // The file is closed at the end of this block, so its bytes are on disk before the reader
        // opens it.
        QFile file(folder.filePath(QStringLiteral("sig.dat")));
        // Without the file there is nothing to test, so the run aborts.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    MainState first;
    Settings settings(first, folder);
    try {
        settings.ReadSettings();
    } catch (const StoreError& error) {
        // InputPastEnd comes from a file that ends before its tenth line, and TypeMismatch from a
        // flag line that is no flag. Any other number fails the check.
        FUZZ_CHECK(error.number() == ErrorNo::InputPastEnd || error.number() == ErrorNo::TypeMismatch, "error %d",
                   error.number());
        // Only a bad flag leaves later lines that the reader never reached; a file that ends early
        // has none.
        if (error.number() == ErrorNo::TypeMismatch)
            checkKeepsUnreadLines(settings, folder,
                                  TextFile::parse(QByteArrayView(data, static_cast<qsizetype>(size))));
        return 0;
    }
    settings.WriteSettings();
    MainState second;
    try {
        // A separate Settings over the second state rereads the file with none of the first
        // reader's remembered unread lines.
        Settings(second, folder).ReadSettings();
    } catch (const StoreError& error) {
        FUZZ_CHECK(false, "the file just written does not read: %d", error.number());
    }
    // The file written from the first state must read back to the same described values.
    FUZZ_CHECK(describe(first) == describe(second), "%s\nread back as\n%s", qPrintable(describe(first)),
               qPrintable(describe(second)));
    return 0;
}
