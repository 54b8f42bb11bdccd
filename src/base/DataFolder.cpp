#include "DataFolder.h"

#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <optional>
#include <unistd.h>

namespace {

bool holds(const QString& folder, const QString& name) {
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

bool isProgramFolder(const QString& folder) {
    return (holds(folder, DataFiles::Store) || holds(folder, DataFiles::Help)) && QFileInfo(folder).isWritable();
}

// Copies the file under the name `to` unless a file of that name is there by then (made meanwhile by
// another start). A copy cut short never takes the name, and the reason is the system's (a full disk).
std::optional<QString> copyWithoutReplacing(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QTemporaryFile out(to + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return out.errorString();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            return in.errorString();
        // A short write sets no reason; writing the rest once more fails with it.
        for (QByteArrayView rest = chunk; !rest.isEmpty();) {
            const qint64 written = out.write(rest.data(), rest.size());
            if (written <= 0)
                return out.errorString();
            rest = rest.sliced(written);
        }
    }
    if (!out.flush() || fsync(out.handle()) != 0)
        return out.errorString();
    // An installed file may be read-only; the user's copy is theirs to change.
    out.setPermissions(in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Renamed, the file is no longer a temporary one to remove.
    if (out.rename(to))
        out.setAutoRemove(false);
    else if (!QFileInfo::exists(to))
        return out.errorString();
    return std::nullopt;
}

} // namespace

DataFolder DataFolder::locate(const QString& executableFolder, const QString& userData, const QStringList& installed,
                              bool prepare) {
    if (isProgramFolder(executableFolder)) {
        const QString folder = QDir(executableFolder).absolutePath();
        return {folder, QDir(folder).filePath(DataFiles::Help), {}, {}};
    }
    DataFolder found;
    found.folder = QDir(userData).absolutePath();
    // A program folder the user cannot write (unpacked by root, read-only media) seeds the data folder
    // with its own files, before the installed ones.
    QStringList sources;
    if (holds(executableFolder, DataFiles::Store) || holds(executableFolder, DataFiles::Help))
        sources << QDir(executableFolder).absolutePath();
    for (const QString& candidate : installed)
        if (holds(candidate, DataFiles::Store) || holds(candidate, DataFiles::Help)) {
            sources << QDir(candidate).absolutePath();
            break;
        }
    for (const QString& source : sources)
        if (holds(source, DataFiles::Store)) {
            found.installedStore = QDir(source).filePath(DataFiles::Store);
            break;
        }
    const QDir data(found.folder);
    found.helpFile = data.filePath(DataFiles::Help);
    if (!holds(found.folder, DataFiles::Help))
        for (const QString& source : sources)
            if (holds(source, DataFiles::Help)) {
                found.helpFile = QDir(source).filePath(DataFiles::Help);
                break;
            }
    if (!prepare)
        return found;
    if (!QDir().mkpath(found.folder)) {
        found.problem = QStringLiteral("The folder %1 for Quillory's data could not be made.").arg(found.folder);
        return found;
    }
    for (const QString& name :
         {DataFiles::Store, DataFiles::Settings, DataFiles::Names, DataFiles::Emails, DataFiles::Filters}) {
        const QString target = data.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        for (const QString& source : sources) {
            if (!holds(source, name))
                continue;
            const QString from = QDir(source).filePath(name);
            if (const std::optional<QString> why = copyWithoutReplacing(from, target))
                found.problem += QStringLiteral("%1 could not be copied to %2: %3\n").arg(from, found.folder, *why);
            break;
        }
    }
    found.problem = found.problem.trimmed();
    return found;
}

DataFolder DataFolder::locateForThisProgram(bool prepare) {
    const QString executable = QCoreApplication::applicationDirPath();
    QStringList installed{QDir(executable).filePath(QStringLiteral("../share/quillory"))};
    installed += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("quillory"),
                                           QStandardPaths::LocateDirectory);
    return locate(executable, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), installed, prepare);
}
