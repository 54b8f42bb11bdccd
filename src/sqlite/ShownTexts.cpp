#include "ShownTexts.h"

#include <sqlite3.h>
#include <vector>

namespace {

// Texts read around a row the views ask for, in one read transaction.
constexpr size_t BlockBehind = 16;
constexpr size_t BlockAhead = 48;
constexpr size_t TextsKept = 4096;

} // namespace

ShownTexts::ShownTexts(Connection& connection)
    : m_connection(connection), m_selectText(connection.handle(), "SELECT Tagline FROM Taglines WHERE id = ?"),
      m_walk(connection.handle(), "SELECT id, Tagline FROM Taglines WHERE id >= ? ORDER BY id") {}

const std::optional<QString>& ShownTexts::at(const RecordList& set, size_t position) {
    const RecordId id = set.at(position);
    auto at = m_texts.find(id);
    if (at == m_texts.end()) {
        readBlock(set, position);
        at = m_texts.find(id);
    }
    return at->second;
}

// The rows around one the views ask for, in one read transaction: a grid paint or a walk over the
// set then costs one transaction per block instead of one per row. Where the block's ids lie close
// together (the whole store, a broad search) one range scan reads them; otherwise each is looked up.
void ShownTexts::readBlock(const RecordList& set, size_t position) {
    if (m_texts.size() >= TextsKept)
        m_texts.clear();
    const size_t first = position > BlockBehind ? position - BlockBehind : 0;
    std::vector<RecordId> ids;
    set.forEachFrom(first, [&](RecordId id) {
        if (!m_texts.contains(id))
            ids.push_back(id);
        return ids.size() < BlockBehind + BlockAhead && first + ids.size() < position + BlockAhead;
    });
    if (ids.empty())
        return;
    ReadTransaction read(m_connection.handle());
    // Ascending, so the unsigned difference is the distance even between ids of opposite signs.
    if (static_cast<std::uint64_t>(ids.back()) - static_cast<std::uint64_t>(ids.front()) < 4 * ids.size()) {
        auto use = m_walk.use();
        sqlite3_bind_int64(use.s, 1, ids.front());
        int rc = sqlite3_step(use.s);
        for (RecordId id : ids) {
            while (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) < id)
                rc = sqlite3_step(use.s);
            if (rc == SQLITE_ROW && sqlite3_column_int64(use.s, 0) == id)
                m_texts.emplace(id, columnQString(use.s, 1));
            else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                m_texts.emplace(id, std::nullopt);
            else
                m_connection.fail(ErrorNo::EngineFailure);
        }
        return;
    }
    for (RecordId id : ids) {
        auto use = m_selectText.use();
        sqlite3_bind_int64(use.s, 1, id);
        const int rc = sqlite3_step(use.s);
        if (rc == SQLITE_ROW)
            m_texts.emplace(id, columnQString(use.s, 0));
        else if (rc == SQLITE_DONE)
            m_texts.emplace(id, std::nullopt);
        else
            m_connection.fail(ErrorNo::EngineFailure);
    }
}

QString ShownTexts::readAlone(const RecordList& set, size_t position) {
    const RecordId id = set.at(position);
    if (const auto at = m_texts.find(id); at != m_texts.end())
        return at->second.value_or(QString());
    auto use = m_selectText.use();
    sqlite3_bind_int64(use.s, 1, id);
    return sqlite3_step(use.s) == SQLITE_ROW ? columnQString(use.s, 0) : QString();
}

const std::optional<QString>* ShownTexts::known(RecordId id) const {
    const auto at = m_texts.find(id);
    return at == m_texts.end() ? nullptr : &at->second;
}

void ShownTexts::update(RecordId id, const QString& text) {
    if (const auto at = m_texts.find(id); at != m_texts.end())
        at->second = text;
    else if (m_texts.size() < TextsKept)
        m_texts.emplace(id, text);
}

size_t ShownTexts::bytes() const {
    size_t bytes = 0;
    for (const auto& [id, text] : m_texts)
        bytes += sizeof(id) + sizeof(text) + (text ? static_cast<size_t>(text->capacity()) * sizeof(QChar) : 0);
    return bytes;
}
