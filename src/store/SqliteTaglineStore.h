#pragma once

#include "HugePageAllocator.h"
#include "RecordList.h"
#include "TaglineStore.h"

#include <QStringList>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Pattern;
class StoreError;
struct sqlite3;
struct sqlite3_stmt;

// The tagline store in an SQLite file (rollback journal, so that it works on a shared folder).
//
// Searches and exports run over an in-memory copy of every tagline. Two threads started at opening
// read it while the program starts, so the first search is as quick as the later ones;
// our own writes keep it in step, and a change committed by another connection (PRAGMA
// data_version) reloads it at the next Refresh. Rows shown by the views are read in blocks, each
// block in one read transaction, and kept until the set is rebuilt.
class SqliteTaglineStore : public TaglineStore {
public:
    // Opens an existing store, read-write and shared, or read-only when the file or its folder
    // cannot be written; never creates one. A store made by an earlier build is brought to the
    // present form when it can be written. vfs names an SQLite VFS other than the default (tests).
    static std::unique_ptr<SqliteTaglineStore> open(const QString& path, const char* vfs = nullptr);
    // The same on the default file system, as the program is given it to open its store with.
    static std::unique_ptr<TaglineStore> openStore(const QString& path) { return open(path); }
    // Makes a new store file holding the taglines, for the build and for tests.
    static void create(const QString& path, const QStringList& taglines = {});
    // Writes a compacted copy of the closed store at source to destination, which must not exist.
    static void CompactDatabase(const QString& source, const QString& destination, const QString& locale);
    // The value of the Key column for a text: equal texts in any letter case share it.
    static std::int64_t keyOf(QStringView text);
    struct VacuumSizes {
        qint64 before = 0;
        qint64 after = 0;
    };
    // Compacts the store file in place while no connection of ours has it open; other programs may.
    // Returns the file's sizes in bytes. Throws, with the path and the reason, 53 for a missing file,
    // 3218 when another program holds it, 3027 when it cannot be written (read-only, disk full).
    static VacuumSizes vacuum(const QString& path);
    // How long every connection opened from now on (the store's, its loaders', a compaction's) waits
    // for another program's lock: 5 s unless a test that holds a lock on purpose asks for less.
    static void setLockWait(int milliseconds);

    ~SqliteTaglineStore() override;

    void setRecordSource(const QString& source) override { m_source = source; }
    QString recordSource() const override { return m_source; }
    void Refresh() override;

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

    long long rowCount() const override { return static_cast<long long>(m_set.size()); }
    QString textAt(long long row) const override;
    void forEachText(const std::function<void(std::string_view utf8)>& visit) override;

    bool isReadOnly() const override { return m_readOnly; }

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
    struct Statement;
    struct Loader;
    // Every record id in store order and, once a search or an export needs them, every text as
    // stored (UTF-8). A deleted record stays as a dead entry, and an edit leaves its old text behind,
    // until there are enough of either to be worth squeezing out.
    struct Copy {
        static constexpr std::uint32_t Dead = UINT32_MAX;
        template <typename T> using Array = std::vector<T, HugePageAllocator<T>>;
        Array<RecordId> ids; // ascending: the store's order
        Array<std::uint32_t> lengths;
        Array<std::uint64_t> offsets; // with the texts only
        std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>> text;
        size_t dead = 0;
        size_t garbage = 0; // bytes of text that no entry uses
        long long dataVersion = -1;
        bool loaded = false;
        bool textLoaded = false;

        std::string_view at(size_t index) const {
            return std::string_view(text).substr(offsets[index], lengths[index]);
        }
        void reserveFor(sqlite3* db, bool withText);
        void append(RecordId id, std::string_view utf8);
        void appendAll(Copy&& later);
        void put(RecordId id, std::string_view utf8);
        void remove(RecordId id);
        void squeezeIfWasteful();
    };
    // The writes of the open group, to be undone in the record set if it is rolled back.
    struct Journal {
        std::vector<RecordId> added, erased;
    };

    SqliteTaglineStore(sqlite3* db, const QString& path, const char* vfs);
    void checkSchema();
    void prepareForWriting();
    void startLoader(const char* vfs);
    void joinLoader(bool wait);
    template <typename F> void notify(F f);
    void busy();
    void moved();
    bool syncCopy(bool withText);
    std::vector<RecordId> matching(const Pattern& pattern) const;
    void loadCopy(bool withText);
    long long dataVersion();
    void commitEdit();
    void writeEdit();
    RecordId storeText(RecordId existing, const QString& text, const QString& expected);
    const std::optional<QString>& cachedText(size_t position) const;
    QString shownText(size_t position) const;
    void readBlock(size_t position) const;
    void beginWrite();
    void endWrite();
    void abortWrite() noexcept;
    void rollBackGroup() noexcept;
    [[noreturn]] void fail(int number) const;
    // What a failed write step, BEGIN or COMMIT means for the user: Locked or WriteFailed.
    StoreError writeError() const;

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    std::unique_ptr<Statement> m_selectText, m_selectByKey, m_insert, m_update, m_delete, m_dataVersion, m_walk;
    Copy m_copy;
    std::unique_ptr<Loader> m_loader;

    QString m_source = QStringLiteral("Query");
    RecordList m_set;
    // The set holds what evaluating m_setSource would select now, so a Refresh of it can keep it.
    bool m_setExact = false;
    bool m_setWhole = false; // built from the whole store rather than a search
    QString m_setSource;
    Cursor m_cursor = Cursor::BeforeFirst;
    long long m_pos = -1;
    // Texts read for the views, by id; nullopt for a record that is gone.
    mutable std::unordered_map<RecordId, std::optional<QString>> m_texts;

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
