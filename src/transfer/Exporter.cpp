#include "Exporter.h"

#include "base/AppFolder.h"
#include "base/StoreError.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>

namespace {

const QString ExportFile = QStringLiteral("Taglines.txt");
const QString ExportTitle = QStringLiteral("Quillory Tagline Export");
const QString Exported = QStringLiteral("All of your Taglines have been Exported into a text-based file called "
                                        "TAGLINES.TXT,  located in the same directory Quillory is located.");
const QString NothingToExport =
    QStringLiteral("There were no Taglines on show, so nothing was exported: TAGLINES.TXT is left as it was.");
// The file is written in pieces of about this size: few system calls, little memory.
constexpr qsizetype ChunkBytes = 1 << 20;

// Writes the texts of the record set, in set order, to the file at path, replacing it whole only
// once every line is written, and counts them. False, with the reason, when it could not be written.
// A set whose every tagline another copy has deleted meanwhile leaves the earlier file as it was.
bool writeTaglines(const QString& path, TaglineStore& store, qsizetype* lines, QString* why) {
    const QFileInfo info(path);
    // The owner's write bit marks a file the user keeps; it holds even for root.
    if (info.exists() && (!info.isFile() || !(info.permissions() & QFileDevice::WriteOwner))) {
        *why = info.isFile() ? QStringLiteral("the file is read-only") : QStringLiteral("it is not a file");
        return false;
    }
    // Unbuffered: QSaveFile does not see a buffered write that fails only in the flush at commit(),
    // and would replace the earlier file with the part that fitted.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = file.errorString();
        return false;
    }
    QByteArray chunk;
    chunk.reserve(ChunkBytes + 4096);
    bool ok = true;
    qint64 startedUpTo = 0;
    auto flush = [&] {
        // A short write sets no reason; writing the rest once more fails with it (the disk is full).
        for (QByteArrayView rest = chunk; ok && !rest.isEmpty();) {
            const qint64 written = file.write(rest.data(), rest.size());
            ok = written > 0;
            rest = rest.sliced(ok ? written : 0);
        }
        chunk.resize(0); // keeps the room for the next piece
        // The disk starts on what is written while the rest is read, so that the sync at the
        // commit waits only for the last pieces. This only starts the writing; the commit's sync
        // still waits for all of it.
        const qint64 end = file.pos();
        if (ok && end > startedUpTo) {
            sync_file_range(file.handle(), startedUpTo, end - startedUpTo, SYNC_FILE_RANGE_WRITE);
            startedUpTo = end;
        }
    };
    // The bytes as stored: the file's encoding is the store's, and no text is decoded to be encoded again.
    store.forEachText([&](std::string_view text) {
        if (!ok)
            return;
        chunk.append(text.data(), static_cast<qsizetype>(text.size()));
        chunk.append("\r\n", 2);
        ++*lines;
        if (chunk.size() >= ChunkBytes)
            flush();
    });
    flush();
    if (ok && *lines == 0) {
        file.cancelWriting();
        return true;
    }
    // Unless committed, the new file is thrown away and an earlier one stays as it was.
    if (!ok || !file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void Exporter::Export() {
    const auto notExported = [this](const QString& why) {
        m_ui.messageBox(QStringLiteral("The Taglines were not exported: %1").arg(why), MsgStyle::Exclamation,
                        ExportTitle);
    };
    try {
        TaglineStore& store = m_session.requireStore();
        // As the bound views do before a move: a pending edit is written first.
        store.MoveFirst();
        store.MoveLast();
        store.MoveFirst();
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::NoCurrentRecord)
            return notExported(error.text());
        // Nothing on show: an earlier export is kept, as when the first move fails.
        m_ui.messageBox(NothingToExport, MsgStyle::Information, ExportTitle);
        return;
    }
    TaglineStore& store = *m_session.store();
    m_appFolder.makeCurrent();
    m_ui.yield();
    QString why;
    bool written = false;
    qsizetype lines = 0;
    try {
        written = writeTaglines(ExportFile, store, &lines, &why);
    } catch (const StoreError& error) {
        why = error.text();
    }
    if (!written)
        return notExported(
            QStringLiteral("%1 could not be written (%2).").arg(QFileInfo(ExportFile).absoluteFilePath(), why));
    if (lines == 0) {
        m_ui.messageBox(NothingToExport, MsgStyle::Information, ExportTitle);
        return;
    }
    // Every line written, the store stands past the last record: no record is current.
    store.MoveLast();
    store.MoveNext();
    m_ui.yield();
    m_ui.beep();
    // An installed copy keeps its files in the user's data folder, not beside the program: say where.
    const QString place = QFileInfo(ExportFile).absoluteFilePath();
    const bool besideProgram = QFileInfo(QCoreApplication::applicationDirPath()) == QFileInfo(m_appFolder.path());
    m_ui.messageBox(besideProgram ? Exported : QStringLiteral("%1\n\n%2").arg(Exported, place), MsgStyle::Information,
                    ExportTitle);
}
