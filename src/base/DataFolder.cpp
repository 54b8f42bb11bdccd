#include "DataFolder.h"

#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool holds(const QString& folder, const QString& name) {
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

bool isProgramFolder(const QString& folder) {
    return (holds(folder, DataFiles::Store) || holds(folder, DataFiles::Help)) && QFileInfo(folder).isWritable();
}

} // namespace

DataFolder DataFolder::locate(const QString& executableFolder, const QString& userData, const QStringList& installed,
                              bool prepare) {
    if (isProgramFolder(executableFolder)) {
        const QString folder = QDir(executableFolder).absolutePath();
        return {folder, QDir(folder).filePath(DataFiles::Help), {}};
    }
    DataFolder found;
    found.folder = QDir(userData).absolutePath();
    QString share;
    for (const QString& candidate : installed)
        if (holds(candidate, DataFiles::Store) || holds(candidate, DataFiles::Help)) {
            share = QDir(candidate).absolutePath();
            break;
        }
    const QDir data(found.folder);
    found.helpFile = holds(found.folder, DataFiles::Help) || share.isEmpty() ? data.filePath(DataFiles::Help)
                                                                             : QDir(share).filePath(DataFiles::Help);
    if (!prepare)
        return found;
    if (!QDir().mkpath(found.folder)) {
        found.problem = QStringLiteral("The folder %1 for Quillory's data could not be made.").arg(found.folder);
        return found;
    }
    const QString store = data.filePath(DataFiles::Store);
    if (QFileInfo::exists(store) || share.isEmpty() || !holds(share, DataFiles::Store))
        return found;
    // QFile::copy writes a temporary file and renames it, and refuses to replace a file: a store made
    // meanwhile by another start is kept, and a copy cut short never takes the store's name.
    QFile initial(QDir(share).filePath(DataFiles::Store));
    if (!initial.copy(store)) {
        if (!QFileInfo::exists(store))
            found.problem = QStringLiteral("The initial tagline database %1 could not be copied to %2: %3")
                                .arg(initial.fileName(), found.folder, initial.errorString());
        return found;
    }
    // An installed file may be read-only; the user's copy is theirs to change.
    QFile::setPermissions(store, QFile::permissions(store) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return found;
}

DataFolder DataFolder::locateForThisProgram(bool prepare) {
    const QString executable = QCoreApplication::applicationDirPath();
    QStringList installed{QDir(executable).filePath(QStringLiteral("../share/quillory"))};
    installed += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("quillory"),
                                           QStandardPaths::LocateDirectory);
    return locate(executable, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), installed, prepare);
}
