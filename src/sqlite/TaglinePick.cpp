#include "TaglinePick.h"

#include "Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Never SQLITE_OPEN_CREATE: a missing store stays missing. Opened for writing where the file allows it,
// though nothing is ever written: a write group that a killed program left half done (a hot journal)
// must be undone before anyone can read, and a read-only connection cannot undo it, so every pick
// would fail until the window was started again.
std::unique_ptr<Connection> openForReading(const QString& path, int lockWaitMs) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    const int error = ::stat(name.constData(), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    // A folder that may not be searched hides its files: that is no missing file.
    if (error != 0 || !S_ISREG(status.st_mode))
        throw StoreError(error == ENOENT ? ErrorNo::FileNotFound : ErrorNo::CannotOpen,
                         QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") +
                             (error == ENOENT ? QStringLiteral("no such file")
                              : error != 0    ? QString::fromLocal8Bit(std::strerror(error))
                                              : QStringLiteral("not a regular file")));
    auto connection = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    connection->waitForLock(lockWaitMs);
    return connection;
}

// The text of the statement's first row, if it has one.
std::optional<QString> firstText(const Connection& connection, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return columnQString(statement, 0);
    if (rc != SQLITE_DONE)
        connection.fail(ErrorNo::EngineFailure);
    return std::nullopt;
}

std::int64_t firstNumber(const Connection& connection, sqlite3_stmt* statement, int column) {
    if (sqlite3_step(statement) != SQLITE_ROW)
        connection.fail(ErrorNo::EngineFailure);
    return sqlite3_column_int64(statement, column);
}

} // namespace

std::optional<QString> TaglinePick::random(const QString& path, const Uniform& uniform, int lockWaitMs) {
    const auto connection = openForReading(path, lockWaitMs);
    sqlite3* const db = connection->handle();
    // One read transaction: the range and the row come from one state of the file.
    const ReadTransaction read(db);
    // Each bound alone, so that each is one step down the primary key: min and max in one query scan
    // the whole table.
    const Statement range(db, "SELECT low, (SELECT max(id) FROM Taglines), low IS NULL "
                              "FROM (SELECT min(id) AS low FROM Taglines)");
    std::int64_t low = 0;
    std::int64_t high = 0;
    {
        const auto use = range.use();
        if (firstNumber(*connection, use.s, 2))
            return std::nullopt;
        low = sqlite3_column_int64(use.s, 0);
        high = sqlite3_column_int64(use.s, 1);
    }
    // An id drawn from the range and looked up: deleted ids leave holes, a miss draws again, and so
    // every stored tagline is equally likely. A store that is mostly holes is counted instead.
    const Statement byId(db, "SELECT Tagline FROM Taglines WHERE id = ?");
    // Unsigned: ids of opposite signs may lie further apart than a signed number reaches, and a span of
    // 0 is every id there can be.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    for (int tries = 0; tries < 256; ++tries) {
        const auto use = byId.use();
        const std::uint64_t offset = uniform(span != 0 ? span : std::numeric_limits<std::uint64_t>::max());
        sqlite3_bind_int64(use.s, 1, static_cast<sqlite3_int64>(static_cast<std::uint64_t>(low) + offset));
        if (std::optional<QString> text = firstText(*connection, use.s))
            return text;
    }
    const Statement count(db, "SELECT count(*) FROM Taglines");
    const std::int64_t rows = firstNumber(*connection, count.use().s, 0);
    if (rows == 0)
        return std::nullopt;
    const Statement nth(db, "SELECT Tagline FROM Taglines ORDER BY id LIMIT 1 OFFSET ?");
    const auto use = nth.use();
    sqlite3_bind_int64(use.s, 1, static_cast<sqlite3_int64>(uniform(static_cast<std::uint64_t>(rows))));
    return firstText(*connection, use.s);
}

std::uint64_t TaglinePick::systemUniform(std::uint64_t bound) {
    // Not QRandomGenerator::bounded(): its mask is shifted by 64 for bounds above 2^63, so that it
    // answers 0 every time (or, for 0, never returns).
    static std::mt19937_64 engine(QRandomGenerator::system()->generate64());
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine);
}

std::optional<QString> TaglinePick::first(const QString& path, int lockWaitMs) {
    const auto connection = openForReading(path, lockWaitMs);
    const Statement first(connection->handle(), "SELECT Tagline FROM Taglines ORDER BY id LIMIT 1");
    return firstText(*connection, first.use().s);
}
