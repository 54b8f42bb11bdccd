/*
 * Reads and writes filters.dat through TextFile and holds two readers' blank-line rules: the purge
 * list stops at the first blank line, while AddFilter's rewrite drops every blank line and appends
 * one.
 */
#include "FilterFile.h"

#include "base/AppFolder.h"
#include "base/DataFiles.h"
#include "base/TextFile.h"

namespace FilterFile {

Lines read(const AppFolder& folder) {
    const TextFile::ReadResult file = TextFile::read(folder.filePath(DataFiles::Filters));
    return {file.exists, file.ok, file.error, file.lines};
}

QStringList purgeFilters(const QStringList& lines) {
    QStringList filters;
    for (const QString& line : lines) {
        // For lines "a", "", "b" only "a" is returned.
        if (line.isEmpty())
            break;
        filters << line;
    }
    return filters;
}

QStringList addFilterRewrite(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty())
            kept << line;
    kept << QString();
    return kept;
}

bool write(const AppFolder& folder, const QStringList& lines, QString* why) {
    return TextFile::write(folder.filePath(DataFiles::Filters), lines, why);
}

} // namespace FilterFile
