#include "RowFeed.h"

#include <sqlite3.h>
#include <utility>

RowFeed* RowFeed::install(sqlite3* db) {
    auto* feed = new RowFeed;
    // A function name the connection has never had leaves its prepared statements as they are. Never
    // from a trigger or a view: a file's own schema cannot call us.
    const int rc = sqlite3_create_function_v2(
        db, "quillory_feed", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, feed, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            auto& self = *static_cast<RowFeed*>(sqlite3_user_data(context));
            if (self.m_thrown)
                return;
            try {
                if (self.m_take && (*self.m_take)(values))
                    return;
                sqlite3_result_error(context, "stopped", -1);
            } catch (...) {
                self.m_thrown = std::current_exception();
                sqlite3_result_error(context, "stopped by an exception", -1);
            }
        },
        [](sqlite3_context*) {}, [](void* owned) { delete static_cast<RowFeed*>(owned); });
    return rc == SQLITE_OK ? feed : nullptr; // on failure the engine has deleted it
}

int RowFeed::run(sqlite3_stmt* query, const Take& take) {
    m_take = &take;
    m_thrown = nullptr;
    const int rc = sqlite3_step(query);
    m_take = nullptr;
    if (m_thrown)
        std::rethrow_exception(std::exchange(m_thrown, nullptr));
    return rc;
}
