#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

using RecordId = std::int64_t;

// Told of what the store does, so that the pointer and the bound views follow it.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void storeBusy() {}
    virtual void currentChanged() {}
    // Around a rebuild of the record set (Refresh).
    virtual void recordSetAboutToChange() {}
    virtual void recordSetReset() {}
    // Around one record leaving the set, or joining it at its end; row is its position.
    virtual void rowAboutToBeRemoved(long long /*row*/) {}
    virtual void rowRemoved(long long /*row*/) {}
    virtual void rowAboutToBeAppended(long long /*row*/) {}
    virtual void rowAppended(long long /*row*/) {}
    virtual void rowChanged(long long /*row*/) {}
    // Around a bulk operation's writes (a Transaction): a burst of the changes above.
    virtual void groupStarted() {}
    virtual void groupEnded() {}
    // The group's writes so far are durable, whoever asked for the commit (the command, or the port
    // before a yield or a box).
    virtual void groupCommitted() {}
    // The store is going away; forget it.
    virtual void storeClosing() {}
};

// The one connection to the tagline database: one record set, one current record, one pending
// new record, and the text of the bound field. Failures throw StoreError with their numbers.
class TaglineStore {
public:
    virtual ~TaglineStore() = default;

    virtual void setRecordSource(const QString& source) = 0;
    virtual QString recordSource() const = 0;
    // An edit of the current record or a pending new record is written first, as a move does.
    virtual void Refresh() = 0;
    // Tells the store which search record sources the next Refreshes will use, so that it may
    // evaluate them all in one pass and keep the results; a Refresh gives the same set either way.
    // A source that is not a search (or not well formed) is left to its Refresh.
    virtual void prepareSearches(const QStringList& /*recordSources*/) {}

    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual long long AbsolutePosition() const = 0;
    virtual void setAbsolutePosition(long long position) = 0;
    // The records in the record set: the grid's rows, less the row for adding.
    virtual long long RecordCount() const = 0;

    virtual void AddNew() = 0;
    // Writes the bound field's text into the current record, or stores the pending new record.
    virtual void SaveRecord() = 0;
    virtual RecordId LastModified() const = 0;
    virtual void setBookmark(RecordId record) = 0;
    virtual void Delete() = 0;
    virtual void FindFirst(const QString& criterion) = 0;
    virtual bool NoMatch() const = 0;
    virtual QString Tagline() const = 0;
    // Whether the whole store, whatever the record source, holds no tagline.
    virtual bool storeIsEmpty() const = 0;

    // The bound field, as txtTagline shows and edits it.
    virtual QString fieldText() const = 0;
    virtual void setFieldText(const QString& text) = 0;
    virtual bool hasPendingRecord() const = 0;
    // Writes an edit in progress as a move away from it would; call it before closing the store.
    // A refusal is thrown; an edit already refused is dropped.
    virtual void saveEdit() = 0;
    // Gives up an edit in progress or a pending new record, as a refused one is given up.
    virtual void discardEdit() = 0;

    // The text at a position of the record set (a row of the grid), read without moving.
    virtual QString textAt(long long row) const = 0;
    // Each text of the record set in set order, as the UTF-8 bytes stored, all from one state of the
    // store; records that another copy deleted meanwhile are left out. A text lasts for its visit
    // only, and the visitor must not use the store.
    virtual void forEachText(const std::function<void(std::string_view utf8)>& visit) = 0;

    // True when the store could only be opened for reading: every write will fail.
    virtual bool isReadOnly() const = 0;
    // Starts reading what searches and exports need, without delaying what is shown now; the first
    // of them waits for it only if it comes before the reading is done.
    virtual void loadTextsInBackground() {}

    // Grouped writes; use them through Transaction.
    virtual void beginGroup() = 0;
    virtual void commitGroup() = 0;
    virtual void endGroup() noexcept = 0;

    virtual void addObserver(StoreObserver* observer) = 0;
    virtual void removeObserver(StoreObserver* observer) = 0;
};

// Groups the writes of a bulk operation (a replace, a purge, an import), in the style of SQLiteCpp's
// Transaction: what is not committed when the scope ends is rolled back, in the file and in the
// record set. Writes between two commits land in one engine transaction, so a delete and the add
// that replaces it become durable together. Call commitIfDue() after each row: it commits once
// 100 ms of work have gathered, so that another copy of the program waits at most that long for
// the lock and a crash loses at most that much. Call commit() before any message box or dialog and
// at the end. Scopes may nest; the inner ones join the outer one's group. Writes outside any scope
// are durable one by one.
// How often a copy of the program that waits for another's lock on the store asks for it again.
inline constexpr std::chrono::milliseconds LockPoll{2};

class Transaction : private StoreObserver {
public:
    static constexpr std::chrono::milliseconds Every{100};
    // Other programs wait as SQLite's own busy handler does: they sleep longer and longer, up to
    // 100 ms between two asks, and give up after 5 s. A free moment of a few milliseconds after a
    // commit seldom falls on one of their asks, so every few seconds the lock stays free for longer
    // than their longest sleep, with room for a sleep that ends late on a busy machine. Every 3 s
    // of a run, that costs the run about 4 % of its time.
    static constexpr std::chrono::milliseconds LongFreeEvery{3000};
    static constexpr std::chrono::milliseconds LongFree{120};

    explicit Transaction(TaglineStore& store, std::chrono::milliseconds every = Every,
                         std::chrono::milliseconds longFreeEvery = LongFreeEvery)
        : m_store(&store), m_every(every), m_longFreeEvery(longFreeEvery), m_since(std::chrono::steady_clock::now()),
          m_longFreeSince(m_since) {
        m_store->addObserver(this);
        m_store->beginGroup();
    }
    ~Transaction() override {
        if (!m_store)
            return;
        m_store->endGroup();
        m_store->removeObserver(this);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        if (m_store)
            m_store->commitGroup();
        m_since = std::chrono::steady_clock::now();
    }
    // Cheap enough to call for every row.
    bool commitIfDue() {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_since < m_every)
            return false;
        commit();
        // The next write would take the lock again within microseconds, long before a waiting copy asks
        // again; left free a little longer than that copy's interval, the lock goes to it, which then
        // waits about one group's time instead of the whole run's.
        std::chrono::milliseconds free = LockPoll + LockPoll / 2;
        if (now - m_longFreeSince >= m_longFreeEvery) {
            free = LongFree;
            m_longFreeSince = now;
        }
        std::this_thread::sleep_for(free);
        m_since = std::chrono::steady_clock::now();
        return true;
    }

private:
    // The main window closed while the work yielded: the store rolled back what was not committed,
    // and there is nothing left to end.
    void storeClosing() override { m_store = nullptr; }

    TaglineStore* m_store;
    std::chrono::milliseconds m_every;
    std::chrono::milliseconds m_longFreeEvery;
    std::chrono::steady_clock::time_point m_since;
    std::chrono::steady_clock::time_point m_longFreeSince;
};

// A store file's size in bytes before and after a compaction.
struct CompactedSizes {
    qint64 before = 0;
    qint64 after = 0;
};

// How the program opens its store file and compacts it (while no connection of ours has it open),
// given to it at start: the logic never names the engine.
struct StoreFiles {
    std::function<std::unique_ptr<TaglineStore>(const QString& path)> open;
    std::function<CompactedSizes(const QString& path)> compact;
};
