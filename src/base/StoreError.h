#pragma once

#include <QString>
#include <stdexcept>

// Failures are told apart by number; these are the ones the program tests.
namespace ErrorNo {
constexpr int TypeMismatch = 13;   // a settings line that does not read as a flag
constexpr int InputPastEnd = 62;   // a settings file that ends early
constexpr int PathFileAccess = 75; // a file that cannot be written
constexpr int NoStore = 91;        // no tagline store is open
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int NoCurrentRecord = 3021;
constexpr int Duplicate = 524;
constexpr int Cancelled = 3426;
constexpr int Malformed = 3075;
constexpr int AlreadyDeleted = 3167;
constexpr int NoSuchPosition = 3001;
constexpr int CannotOpen = 3024;    // the store file is missing or unreadable
constexpr int NotAStore = 3078;     // the file is damaged, or its schema is not a tagline store's
constexpr int EngineFailure = 3049; // anything else the engine reports
constexpr int WriteFailed = 3027;   // a write the disk refused: full, read-only, no permission, I/O error
constexpr int Locked = 3218;        // another program holds the store's lock; waiting again will not help
} // namespace ErrorNo

// The engine's own wording for a number.
QString errorText(int number);

class StoreError : public std::runtime_error {
public:
    explicit StoreError(int number, const QString& detail = {});
    int number() const { return m_number; }
    // The engine's text for the number, with the detail where there is one.
    QString text() const { return m_text; }
    // The detail alone: for a file, the reason it failed.
    QString detail() const { return m_detail; }

private:
    int m_number;
    QString m_text;
    QString m_detail;
};
