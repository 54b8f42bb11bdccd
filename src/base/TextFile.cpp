#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace TextFile {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A U+FEFF that begins a line is part of the line; only the file's own byte-order mark is dropped.
QString decodeLine(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy("windows-1252");
    if (legacy.isValid())
        return legacy(bytes);
    return QString::fromLatin1(bytes);
}

// Hands take(start, length) each line of text from `from` on; a line ends at CR LF, CR or a lone LF.
template <typename Text, typename Take> void forEachLine(const Text& text, qsizetype from, Take take) {
    const qsizetype size = text.size();
    qsizetype start = from;
    for (qsizetype i = from; i < size; ++i) {
        const auto c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        take(start, i - start);
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        take(start, size - start);
}

// The path that a write must replace: a link's target, so that the link itself survives.
QString writeTarget(const QString& path) {
    QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// A path that ends in a slash has no file name: the whole path says what it is.
QString shownName(const QFileInfo& info) {
    return info.fileName().isEmpty() ? info.filePath() : info.fileName();
}

} // namespace

QByteArray toUtf8(QStringView text) {
    const auto isSurrogate = [](QChar c) { return c.isSurrogate(); };
    if (std::none_of(text.begin(), text.end(), isSurrogate))
        return text.toUtf8();
    QString whole = text.toString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i].isHighSurrogate() && i + 1 < whole.size() && whole[i + 1].isLowSurrogate())
            ++i;
        else if (whole[i].isSurrogate())
            whole[i] = QChar::ReplacementCharacter;
    }
    return whole.toUtf8();
}

QString oneLine(QString text) {
    // Most values hold no control character at all, and these are copied by none of the work below.
    const auto isControl = [](QChar c) { return c.unicode() < 0x20; };
    const auto first = std::find_if(text.cbegin(), text.cend(), isControl);
    if (first == text.cend())
        return text;
    QString kept;
    kept.reserve(text.size());
    kept.append(QStringView(text.cbegin(), first));
    for (auto c = first; c != text.cend(); ++c) {
        if (!isControl(*c))
            kept.append(*c);
        else if (*c == u'\r' && c + 1 != text.cend() && c[1] == u'\n')
            continue; // CR LF is one break, so one space
        else if (*c == u'\r' || *c == u'\n' || *c == u'\t' || *c == u'\v' || *c == u'\f')
            kept.append(u' ');
    }
    return kept;
}

QString storable(const QString& text) {
    // Qt's UTF-8 decoder drops a byte-order mark that starts the bytes, so a value that began with
    // U+FEFF would read back otherwise than it was stored, "\uFEFF" as empty: such marks, which show
    // as nothing, are left out.
    QByteArray bytes = toUtf8(oneLine(text));
    while (bytes.startsWith(Utf8Bom))
        bytes.remove(0, Utf8Bom.size());
    return QString::fromUtf8(bytes);
}

QStringList parse(QByteArrayView bytes) {
    QStringList lines;
    // Windows editors save "Unicode" text as UTF-16 with a byte-order mark; read byte by byte, each
    // of its characters would come with a NUL.
    if (const auto wide = QStringConverter::encodingForData(bytes); wide && *wide != QStringConverter::Utf8) {
        QStringDecoder decoder(*wide, QStringDecoder::Flag::Stateless);
        // Through UTF-8 and back, so that a lone surrogate in the file is U+FFFD as in any other value.
        const QString text = QString::fromUtf8(toUtf8(QString(decoder(bytes))));
        forEachLine(text, 0, [&](qsizetype at, qsizetype length) { lines << oneLine(text.sliced(at, length)); });
        return lines;
    }
    forEachLine(bytes, bytes.startsWith(Utf8Bom) ? Utf8Bom.size() : 0,
                [&](qsizetype at, qsizetype length) { lines << oneLine(decodeLine(bytes.sliced(at, length))); });
    return lines;
}

QByteArray encode(const QStringList& lines, LineEnd end) {
    // A first line that begins with U+FEFF would lose it to the reader as a byte-order mark.
    QByteArray bytes = !lines.isEmpty() && lines[0].startsWith(QChar::ByteOrderMark) ? Utf8Bom : QByteArray();
    for (const QString& line : lines) {
        bytes += toUtf8(oneLine(line));
        bytes += end == LineEnd::CrLf ? "\r\n" : "\n";
    }
    return bytes;
}

ReadResult read(const QString& path, qint64 largest) {
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("File not found");
        return result;
    }
    result.exists = true;
    const auto tooLarge = [&] {
        return QStringLiteral("%1 is larger than %2 bytes, far larger than a file of its kind ever grows.")
            .arg(info.fileName())
            .arg(largest);
    };
    // Opening a pipe for reading would wait for a writer; a device may never end.
    if (!info.isFile()) {
        result.error = QStringLiteral("%1 is not a regular file.").arg(shownName(info));
        return result;
    }
    if (info.size() > largest) {
        result.error = tooLarge();
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The file may have grown since it was measured.
    QByteArray bytes;
    bytes.reserve(info.size());
    char buffer[16 * 1024];
    qint64 got = 0;
    while ((got = file.read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > largest) {
            result.error = tooLarge();
            return result;
        }
    }
    if (got < 0) {
        result.error = file.errorString();
        return result;
    }
    result.lines = parse(bytes);
    result.ok = true;
    return result;
}

bool write(const QString& path, const QStringList& lines, QString* error, LineEnd end, qint64 largest) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    const QString target = writeTarget(path);
    const QFileInfo info(target);
    // The owner's write bit is the read-only mark; it holds even for root, whom access checks let through.
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("%1 is not a regular file.").arg(shownName(info)));
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return fail(QStringLiteral("%1 is read-only.").arg(info.fileName()));

    const QByteArray bytes = encode(lines, end);
    if (bytes.size() > largest)
        return fail(QStringLiteral("%1 would be %2 bytes long, more than the %3 bytes that Quillory reads back.")
                        .arg(info.fileName())
                        .arg(bytes.size())
                        .arg(largest));
    // Unbuffered: a buffered write that fails only in the flush at commit() is not seen by
    // QSaveFile, which would then replace the old file with the part that fitted.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const QString why = written < 0 ? file.errorString()
                                        : QStringLiteral("Only %1 of %2 bytes could be written; the disk may be full.")
                                              .arg(written)
                                              .arg(bytes.size());
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace TextFile
