#pragma once

#include <QString>
#include <QStringList>

class AppFolder;

// filters.dat: one filter a line, exactly as typed. Every writer ends each line with CR LF. The
// readers disagree on blank lines on purpose, so each takes the file's lines through its own rule.
namespace FilterFile {

struct Lines {
    bool exists = false;
    bool ok = false;
    QString error;
    QStringList lines; // every line, blank ones included
};

Lines read(const AppFolder& folder);

// The Filter Manager: a blank line is an empty entry.
inline QStringList managerEntries(const QStringList& lines) {
    return lines;
}
// Filtering the store: a blank line ends the list.
QStringList purgeFilters(const QStringList& lines);
// Importing: every line is a filter; a blank one matches nothing.
inline QStringList importFilters(const QStringList& lines) {
    return lines;
}
// AddFilter's rewrite: the non-blank lines in file order, then one blank line.
QStringList addFilterRewrite(const QStringList& lines);

// Replaces the file with these lines; false with the reason when it cannot be written.
bool write(const AppFolder& folder, const QStringList& lines, QString* why = nullptr);

} // namespace FilterFile
