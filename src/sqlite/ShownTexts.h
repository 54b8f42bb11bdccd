#pragma once

#include "Connection.h"
#include "store/RecordList.h"

#include <QString>
#include <optional>
#include <unordered_map>

// The texts of the rows the views show, read from the file in blocks around the row asked for, each
// block in one read transaction, and kept (up to a few thousand) until the record set is rebuilt.
class ShownTexts {
public:
    explicit ShownTexts(Connection& connection);

    // The text of the record at position of set; nullopt for a record that is gone.
    const std::optional<QString>& at(const RecordList& set, size_t position);
    // The text the views showed for a row, or for one they never showed (a bulk edit) the row read
    // alone; a null text when it cannot be read.
    QString readAlone(const RecordList& set, size_t position);
    // What was read for a record, if anything.
    const std::optional<QString>* known(RecordId id) const;
    // After our own write of a record: what it holds is known without reading it back, so a walk that
    // meets the records a bulk edit has just written (a replace) reads none of them from the file.
    void update(RecordId id, const QString& text);
    void erase(RecordId id) { m_texts.erase(id); }
    void clear() { m_texts.clear(); }
    size_t bytes() const;

private:
    void readBlock(const RecordList& set, size_t position);

    Connection& m_connection;
    Statement m_selectText, m_walk;
    std::unordered_map<RecordId, std::optional<QString>> m_texts;
};
