#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// The signature block as the signature file holds it, shared by the window's writer and quillory-sig
// so that the two can never format a signature differently.
namespace SignatureBlock {

// A blank line; the name, five spaces and the date and time (empty when off); the address; and the
// fourth line (the tagline) when there is one.
QStringList lines(const QString& name, const QString& address, const QString& dateTime,
                  const std::optional<QString>& fourthLine);
// The system's general date form: short date, blank, long time without the zone; at midnight the date.
QString dateTimeText(const QDateTime& now, const QLocale& locale);

} // namespace SignatureBlock
