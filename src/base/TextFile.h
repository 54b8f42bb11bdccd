#pragma once

#include <QString>
#include <QStringList>

// Reading and replacing the program's small text files.
namespace TextFile {

struct ReadResult {
    bool exists = false;
    bool ok = false;
    QString error;
    QStringList lines;
};

// Far larger than any settings or list file a person keeps (a million long names fit): a larger file is
// not one of ours. The writer keeps to it as well, so no file we write is refused when read back.
constexpr qint64 LargestDataFile = 64 * 1024 * 1024;

// Lines end at CR LF, CR or a lone LF. A file that starts with a UTF-16 or UTF-32 byte-order mark is
// read in that encoding; otherwise a line that is not valid UTF-8 is read as Windows-1252, so files
// from older systems keep every character. Each line is a value as `oneLine` makes it. Only a regular file of at most
// `largest` bytes is read: a pipe, a device or a huge file is refused rather than waited on.
ReadResult read(const QString& path, qint64 largest = LargestDataFile);

// UTF-8 of a text. A lone UTF-16 surrogate, which UTF-8 cannot hold, becomes U+FFFD: Qt's encoder
// would write "?", which a search pattern then reads as "any character".
QByteArray toUtf8(QStringView text);

// A value of one line: each line break (CR LF, CR or LF), tab, vertical tab or form feed becomes one
// space, so that the value can never split into two lines of a file, and every other C0 control
// character (a NUL, an escape) is dropped: none has a place in a tagline, a list or a signature, and
// a terminal or a mail program may act on one.
QString oneLine(QString text);

// A one-line value as a file or the store keeps it and gives it back: `oneLine`, with each lone
// surrogate as U+FFFD and no U+FEFF at its start. Compare with this, not with the text given, to
// recognise what was stored.
QString storable(const QString& text);

// CR LF ends the lines of the files only Quillory reads; the signature file ends them with LF,
// since the mail programs of this platform append it as it is.
enum class LineEnd { CrLf, Lf };

// The lines of a file's bytes, as `read` takes them, and the bytes that `write` puts in a file (each
// line as `oneLine` makes it).
QStringList parse(QByteArrayView bytes);
QByteArray encode(const QStringList& lines, LineEnd end = LineEnd::CrLf);

// Replaces the file whole and atomically, every line ended by `end`; a line break inside a line
// becomes a space, so each line stays one. A symbolic link stays a link: its target is replaced. A
// read-only file, or lines that would make a file larger than LargestDataFile, leave the file alone
// and are reported as an error.
bool write(const QString& path, const QStringList& lines, QString* error = nullptr, LineEnd end = LineEnd::CrLf,
           qint64 largest = LargestDataFile);

} // namespace TextFile
