#pragma once

#include <QString>

// The names of the files the program keeps in its folder. Several units name the same file, so each name
// is written here once; app/CMakeLists.txt repeats the store's and the help file's for the copies it puts
// beside the executable.
namespace DataFiles {

inline const QString Store = QStringLiteral("tags.mdb");
inline const QString Settings = QStringLiteral("sig.dat");
inline const QString Names = QStringLiteral("Names.dat");
inline const QString Emails = QStringLiteral("Email.dat");
inline const QString Filters = QStringLiteral("filters.dat");
inline const QString Help = QStringLiteral("QUILRY.HLP");

} // namespace DataFiles
