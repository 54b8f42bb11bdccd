// The list readers on any file: the names list keeps every line as an entry in sorted order and
// writes back what reads back the same; the filter list reads back what it wrote.
#include "FuzzSupport.h"
#include "base/AppFolder.h"
#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/TextFile.h"
#include "filters/FilterFile.h"
#include "lists/ListManager.h"

#include <QCollator>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NullUiPort ui;
    // Built once for the run: entries are compared without regard to letter case, so two that
    // differ only in case may sit in either order.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const AppFolder folder(fuzzFolder());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Both readers get the very same bytes, so the one parse below is what each file should read
    // as.
    for (const QString& name : {namesConfig().fileName, DataFiles::Filters}) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const QStringList lines = TextFile::parse(bytes);

    MainState state;
    ListManager names(namesConfig(), state, ui, folder.path(), [] {});
    names.Load();
    const QStringList entries = names.entries();
    // One entry per parsed line: the names list drops no line and merges no duplicates.
    FUZZ_CHECK(entries.size() == lines.size(), "%lld lines, %lld entries", static_cast<long long>(lines.size()),
               static_cast<long long>(entries.size()));
    for (qsizetype i = 1; i < entries.size(); ++i)
        FUZZ_CHECK(collator.compare(entries[i - 1], entries[i]) <= 0, "entries %lld and %lld out of order",
                   static_cast<long long>(i - 1), static_cast<long long>(i));
    // Exit writes the list back to its file; loading it again must give the same entries in the
    // same order.
    names.Exit();
    names.Load();
    FUZZ_CHECK(names.entries() == entries, "the written list reads back otherwise");

    // The filter list must read back exactly the parsed lines, with its ok flag set.
    const FilterFile::Lines filters = FilterFile::read(folder);
    FUZZ_CHECK(filters.ok && filters.lines == lines, "filters.dat read otherwise than its lines");
    // Whatever addFilterRewrite makes of the lines must survive a write and a read unchanged.
    const QStringList rewritten = FilterFile::addFilterRewrite(filters.lines);
    FUZZ_CHECK(FilterFile::write(folder, rewritten), "filters.dat not written");
    FUZZ_CHECK(FilterFile::read(folder).lines == rewritten, "the rewritten filters read back otherwise");
    return 0;
}
