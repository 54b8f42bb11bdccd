#pragma once

#include "Connection.h"
#include "ShownTexts.h"
#include "TextCopy.h"
#include "store/RecordList.h"
#include "store/TaglineStore.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

// The tagline store in an SQLite file (rollback journal, so that it works on a shared folder): the
// record set, the cursor, the edits and the groups of writes. Searches and exports run over the copy
// in memory (TextCopy), the views read through ShownTexts.
class SqliteTaglineStore : public TaglineStore {
public:
    // Opens an existing store, read-write and shared, or read-only when the file or its folder
    // cannot be written; never creates one. A store made by an earlier build is brought to the
    // present form when it can be written. vfs names an SQLite VFS other than the default (tests).
    static std::unique_ptr<SqliteTaglineStore> open(const QString& path, const char* vfs = nullptr);
    // How the program opens and compacts its store: these files on the default file system.
    static StoreFiles files();
    // Makes a new store file holding the taglines, for the build and for tests.
    static void create(const QString& path, const QStringList& taglines = {});
    // The value of the Key column for a text: equal texts in any letter case share it.
    static std::int64_t keyOf(QStringView text);
    // How long every connection opened from now on waits for another program's lock: 5 s unless a
    // test that holds a lock on purpose asks for less.
    static void setLockWait(int milliseconds);

    ~SqliteTaglineStore() override;

    void setRecordSource(const QString& source) override { m_source = source; }
    QString recordSource() const override { return m_source; }
    void Refresh() override;
    void prepareSearches(const QStringList& recordSources) override;

    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    long long AbsolutePosition() const override;
    void setAbsolutePosition(long long position) override;
    long long RecordCount() const override { return static_cast<long long>(m_set.size()); }

    void AddNew() override;
    void SaveRecord() override;
    RecordId LastModified() const override { return m_lastModified; }
    void setBookmark(RecordId record) override;
    void Delete() override;
    void FindFirst(const QString& criterion) override;
    bool NoMatch() const override { return m_noMatch; }
    QString Tagline() const override;
    bool storeIsEmpty() const override;

    QString fieldText() const override;
    void setFieldText(const QString& text) override;
    bool hasPendingRecord() const override { return m_pending; }
    void saveEdit() override;
    void discardEdit() override;

    QString textAt(long long row) const override;
    void forEachText(const std::function<void(std::string_view utf8)>& visit) override;

    bool isReadOnly() const override { return m_readOnly; }
    void loadTextsInBackground() override;

    void beginGroup() override;
    void commitGroup() override;
    void endGroup() noexcept override;

    void addObserver(StoreObserver* observer) override;
    void removeObserver(StoreObserver* observer) override;

    // How long a write waits for another copy's lock before it fails with Locked.
    void setBusyTimeout(int milliseconds);
    // Bytes in use in memory for the record set, the ids, the copied texts and the texts read.
    size_t memoryUse() const;

private:
    enum class Cursor { BeforeFirst, On, AfterLast, Deleted };
    inline static const QString Gone =
        QStringLiteral("another copy of Quillory deleted or changed this tagline since it was shown");
    // The writes of the open group, to be undone in the record set if it is rolled back.
    struct Journal {
        std::vector<RecordId> added, erased;
    };

    SqliteTaglineStore(const QString& path, const char* vfs);
    // Readies a fresh connection and checks the file; true when it can only be read.
    static bool readyToUse(Connection& connection);
    template <typename F> void notify(F f);
    void busy();
    void moved();
    bool syncCopy(bool withText);
    PackedIds searchResult(const QString& pattern);
    void dropPrepared();
    void commitEdit();
    void writeEdit();
    RecordId storeText(RecordId existing, const QString& text, const QString& expected);
    void beginWrite();
    void endWrite();
    void abortWrite() noexcept;
    void rollBackGroup() noexcept;

    // In this order: the connection is checked before anything reads through it, and closes last.
    Connection m_connection;
    bool m_readOnly = false;
    Statement m_selectByKey, m_insert, m_update, m_delete;
    TextCopy m_copy;
    mutable ShownTexts m_shown;
    const char* m_vfs;

    QString m_source = QStringLiteral("Query");
    RecordList m_set;
    // The set holds what evaluating m_setSource would select now, so a Refresh of it can keep it.
    bool m_setExact = false;
    bool m_setWhole = false; // built from the whole store rather than a search
    QString m_setSource;
    Cursor m_cursor = Cursor::BeforeFirst;
    long long m_pos = -1;
    // Search results evaluated ahead by prepareSearches, by record source, each kept for the first
    // Refresh of its source. They hold what a search would find while the copy has changed by nothing
    // but our own deletions, which are left out when a result is used; any other change drops them.
    QHash<QString, std::vector<RecordId>> m_prepared;
    // Our deletions since: ascending up to m_deletedSorted, in the order made after it.
    std::vector<RecordId> m_deletedSincePrepared;
    size_t m_deletedSorted = 0;

    bool m_pending = false;
    Cursor m_cursorBeforeAdd = Cursor::BeforeFirst;
    long long m_posBeforeAdd = -1;
    QString m_field;
    QString m_fieldBase; // the record's text when the edit began; the write must still find it
    bool m_fieldEdited = false;
    bool m_editRefused = false;

    int m_groupDepth = 0;
    bool m_groupOpen = false; // the group's engine transaction has begun
    Journal m_journal;

    RecordId m_lastModified = 0;
    bool m_noMatch = false;
    std::vector<StoreObserver*> m_observers;
    int m_notifying = 0;
    bool m_observerLeft = false;
};

// Every move tells the observers, so no copy of the list is made: an observer that leaves while
// they are told leaves a gap, closed once the telling is over.
template <typename F> inline void SqliteTaglineStore::notify(F f) {
    ++m_notifying;
    for (size_t i = 0; i < m_observers.size(); ++i)
        if (StoreObserver* observer = m_observers[i])
            f(*observer);
    if (--m_notifying == 0 && m_observerLeft) {
        std::erase(m_observers, nullptr);
        m_observerLeft = false;
    }
}
