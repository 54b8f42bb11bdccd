#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its data files. A folder that holds the executable beside its data files and
// that the user can write (a build, a portable copy) is the program folder, as it always was. An
// installed executable sits in a folder no user writes and without its data: its program folder is the
// user's data folder, made at the first start and seeded with the installed initial store, or with the
// files of an executable's folder the user cannot write.
struct DataFolder {
    QString folder;   // every data file by its bare name
    QString helpFile; // absolute; the installed one unless the program folder holds its own
    QString problem;  // why the data folder could not be made or seeded; empty when all went well
    // The installed initial store (absolute), to be read in place before the data folder is seeded;
    // empty when none is installed or the program folder is the executable's own.
    QString installedStore;

    // executableFolder: where the executable is; userData: the per-user data folder
    // (QStandardPaths::AppDataLocation); installed: the folders that may hold the installed data files,
    // first match wins. Never writes over a file that exists. Unless prepare, the data folder is only
    // named, never made or seeded (quillory-sig writes nothing of the window's).
    static DataFolder locate(const QString& executableFolder, const QString& userData, const QStringList& installed,
                             bool prepare = true);
    // The same for this process: its executable's folder, the user's data folder and the installed
    // share folders (beside the executable's prefix, then the desktop's data folders).
    static DataFolder locateForThisProgram(bool prepare = true);
};
