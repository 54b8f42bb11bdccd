/*
 * Turns a failure number into the words the user sees, and builds a StoreError from a number and
 * an optional detail. The constructor composes the message once for what() and once for text(), so
 * both give the same words.
 */
#include "StoreError.h"

// Any number without its own case, EngineFailure among them, gets the generic engine sentence.
QString errorText(int number) {
    switch (number) {
    case ErrorNo::TypeMismatch:
        return QStringLiteral("Type mismatch.");
    case ErrorNo::InputPastEnd:
        return QStringLiteral("Input past end of file.");
    case ErrorNo::PathFileAccess:
        return QStringLiteral("The file could not be written.");
    case ErrorNo::NoStore:
        return QStringLiteral("No tagline database is open.");
    case ErrorNo::FileNotFound:
        return QStringLiteral("File not found.");
    case ErrorNo::FileAlreadyOpen:
        return QStringLiteral("File already open.");
    case ErrorNo::NoCurrentRecord:
        return QStringLiteral("No current record.");
    case ErrorNo::Duplicate:
        return QStringLiteral("That tagline is already in the database.");
    case ErrorNo::Cancelled:
        return QStringLiteral("The database cancelled the action.");
    case ErrorNo::Malformed:
        return QStringLiteral("The search text is malformed.");
    case ErrorNo::AlreadyDeleted:
        return QStringLiteral("The record is already deleted.");
    case ErrorNo::NoSuchPosition:
        return QStringLiteral("No record has that position.");
    case ErrorNo::CannotOpen:
        return QStringLiteral("Could not open the tagline database");
    case ErrorNo::NotAStore:
        return QStringLiteral("The file is not a tagline database");
    case ErrorNo::WriteFailed:
        return QStringLiteral("The tagline database could not be written");
    case ErrorNo::Locked:
        return QStringLiteral("The tagline database is locked by another user");
    default:
        return QStringLiteral("The tagline database reported an error");
    }
}

namespace {
// For example, number 53 with the detail "tags.db" gives "File not found. (tags.db)". An empty
// detail leaves the bare text with no parentheses.
QString compose(int number, const QString& detail) {
    QString text = errorText(number);
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return text;
}
} // namespace

// The same composed text goes into std::runtime_error for what() and into m_text for text(); the
// detail is also kept alone.
StoreError::StoreError(int number, const QString& detail)
    : std::runtime_error(compose(number, detail).toStdString()), m_number(number), m_text(compose(number, detail)),
      m_detail(detail) {}
