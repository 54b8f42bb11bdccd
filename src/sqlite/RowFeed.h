#pragma once

#include <exception>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// Hands every row of a query to us from inside the engine's own loop, through an aggregate function
// registered on one connection: stepping the statement row by row costs a third more than reading
// the rows. The query names the function "quillory_feed" with the row's columns as its arguments.
class RowFeed {
public:
    // Called with each row's values; false stops the query with an error.
    using Take = std::function<bool(sqlite3_value** values)>;

    // The feed of db, registered on it; the connection deletes it when it closes. Null when the
    // engine refused the function.
    static RowFeed* install(sqlite3* db);

    // Steps query (a statement naming the function) once, with take called for every row; the step's
    // result code, SQLITE_ROW when every row was taken. What take threw is thrown once the step ends.
    int run(sqlite3_stmt* query, const Take& take);

private:
    RowFeed() = default;
    const Take* m_take = nullptr;
    std::exception_ptr m_thrown;
};
