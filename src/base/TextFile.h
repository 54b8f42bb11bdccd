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

// Far larger than any settings or list file a person keeps: a larger file is not one of ours.
constexpr qint64 LargestDataFile = 1024 * 1024;

// Lines end at CR LF, CR or a lone LF. A line that is not valid UTF-8 is read as Windows-1252,
// so files from older systems keep every character. Only a regular file of at most `largest`
// bytes is read: a pipe, a device or a huge file is refused rather than waited on.
ReadResult read(const QString& path, qint64 largest = LargestDataFile);

// UTF-8 of a text. A lone UTF-16 surrogate, which UTF-8 cannot hold, becomes U+FFFD: Qt's encoder
// would write "?", which a search pattern then reads as "any character".
QByteArray toUtf8(QStringView text);

// A value of one line: each line break (CR LF, CR or LF) becomes one space, so that the value can
// never split into two lines of a file.
QString oneLine(QString text);

// CR LF ends the lines of the files only Quillory reads; the signature file ends them with LF,
// since the mail programs of this platform append it as it is.
enum class LineEnd { CrLf, Lf };

// The lines of a file's bytes, as `read` takes them, and the bytes that `write` puts in a file.
QStringList parse(QByteArrayView bytes);
QByteArray encode(const QStringList& lines, LineEnd end = LineEnd::CrLf);

// Replaces the file whole and atomically, every line ended by `end`. A symbolic link stays a
// link: its target is replaced. A read-only file is left alone and reported as an error.
bool write(const QString& path, const QStringList& lines, QString* error = nullptr, LineEnd end = LineEnd::CrLf);

} // namespace TextFile
