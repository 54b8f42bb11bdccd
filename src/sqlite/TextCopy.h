#pragma once

#include "CopiedTexts.h"
#include "store/PackedIds.h"
#include "store/RecordList.h"
#include "store/TaglineStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Connection;
class QObject;
class RowFeed;
class Pattern;
class PatternSet;

// Every record id of the store in store order and, once a search or an export needs them, every
// text as stored (UTF-8), kept in step with our own writes. Searches and exports run over it.
//
// Opening reads the ids alone, in the table's own order. The texts are read on a thread of their own
// once the window is up (startLoading), so that the first search is as quick as the later ones; a
// change committed by another connection (PRAGMA data_version) makes the next sync read them again.
class TextCopy {
public:
    explicit TextCopy(Connection& connection);
    ~TextCopy();
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;

    // Starts reading the texts on a thread and a connection of their own, unless they are read already
    // or being read; takes in a copy read meanwhile.
    void startLoading(const char* vfs);
    // Stops the loader; called before the store's connection closes.
    void stopLoading();
    // Brings the copy up to the file, with the texts when withText (waiting for the loader if it runs);
    // true when the store may hold other records than when the copy was made.
    bool sync(bool withText);
    // Drops the copy; the next sync reads it from the file (after a group was rolled back).
    void forget();

    // After our own write or deletion of a record.
    void put(RecordId id, std::string_view utf8);
    void remove(RecordId id);

    // Every live id, in store order.
    PackedIds liveIds() const;
    // The ids whose texts match, in store order; needs the texts.
    PackedIds matching(const Pattern& pattern) const;
    // For each pattern of the set, the ids whose texts it matches, in store order; needs the texts.
    std::vector<std::vector<RecordId>> matchingEach(const PatternSet& patterns) const;
    // The first position in set whose text matches; needs the texts.
    std::optional<size_t> firstMatch(const RecordList& set, const Pattern& pattern) const;
    // The text of every record of set, in its order; needs the texts.
    void forEachText(const RecordList& set, const std::function<void(std::string_view utf8)>& visit) const;
    size_t bytes() const;

private:
    struct Copy {
        CopiedTexts texts;
        long long dataVersion = -1;
        bool loaded = false;
    };
    struct Loader;

    // Takes the loader's copy when it is ready (or, with wait, once it is), if no other connection has
    // committed since its snapshot, with our own writes since then applied to it.
    void joinLoader(bool wait);
    void load(bool withText);
    void listIds(Copy& fresh);
    RowFeed& feed();

    Connection& m_connection;
    Copy m_copy;
    std::unique_ptr<Loader> m_loader;
    RowFeed* m_feed = nullptr; // the connection's: it deletes it when it closes
    // Receives the loader's word that it is done, on the thread that owns the copy.
    std::unique_ptr<QObject> m_joiner;
    unsigned m_generation = 0; // of the latest loader started
    // Our own writes since the loader's snapshot: a text, or none for a deletion.
    std::vector<std::pair<RecordId, std::optional<std::string>>> m_sinceSnapshot;
};
