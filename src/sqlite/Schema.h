#pragma once

#include <QStringList>
#include <cstdint>
#include <string_view>

class Connection;

// The form of a store file: the table, its key index and the record source Query; made, checked at
// opening, and brought up from the form of earlier builds.
namespace Schema {

// Makes a new store file holding the taglines, under the rules of every later write (no empty
// text, no text twice in any letter case).
void create(const QString& path, const QStringList& taglines = {});
// Refuses a file that is not a tagline store, rather than failing at every later step.
void check(Connection& connection);
// Finds out whether the store can be written and brings a store of an earlier build to the present
// form; true when it is read-only.
bool prepareForWriting(Connection& connection);
// The value of the Key column for a folded text: equal texts in any letter case share it, so the
// uniqueness check reads only the few rows with that key.
std::int64_t keyOfFolded(std::string_view folded);

} // namespace Schema
