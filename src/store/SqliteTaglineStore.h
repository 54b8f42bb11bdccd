#pragma once

#include "TaglineStore.h"

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The tagline store in an SQLite file. Searches run over an in-memory copy of every tagline in
// folded form, kept in step with the file: our own writes update it, and a change committed by
// another connection (PRAGMA data_version) reloads it at the next Refresh.
class SqliteTaglineStore : public TaglineStore {
public:
    // Opens an existing store, read-write and shared; never creates one.
    static std::unique_ptr<SqliteTaglineStore> open(const QString& path);
    // Makes a new store file holding the taglines, for the build and for tests.
    static void create(const QString& path, const QStringList& taglines = {});
    // Writes a compacted copy of the closed store at source to destination, which must not exist.
    static void CompactDatabase(const QString& source, const QString& destination, const QString& locale);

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

    long long rowCount() const override { return static_cast<long long>(m_set.size()); }
    QString textAt(long long row) const override;

    void addObserver(StoreObserver* observer) override;
    void removeObserver(StoreObserver* observer) override;

private:
    enum class Cursor { BeforeFirst, On, AfterLast, Deleted };
    struct Statement;
    // Every record id in store order, and, once a search needs them, every text folded.
    struct Folded {
        std::vector<RecordId> ids; // ascending: the store's order
        std::vector<std::uint64_t> offsets;
        std::vector<std::uint32_t> lengths;
        std::string text;
        long long dataVersion = -1;
        bool loaded = false;
        bool textLoaded = false;
    };

    explicit SqliteTaglineStore(sqlite3* db);
    template <typename F> void notify(F f);
    void busy();
    void moved();
    void syncFolded(bool withText);
    void loadFolded(bool withText);
    long long dataVersion();
    std::string_view foldedAt(size_t index) const;
    void setFolded(RecordId id, const std::string& folded);
    void commitEdit();
    void writeEdit();
    RecordId storeText(RecordId existing, const QString& text);
    QString readText(RecordId id) const;
    void exec(const char* sql);
    void commit();
    [[noreturn]] void fail(int number) const;

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statement> m_selectText, m_selectByKey, m_insert, m_update, m_delete, m_dataVersion;
    Folded m_folded;

    QString m_source = QStringLiteral("Query");
    std::vector<RecordId> m_set;
    Cursor m_cursor = Cursor::BeforeFirst;
    long long m_pos = -1;

    bool m_pending = false;
    Cursor m_cursorBeforeAdd = Cursor::BeforeFirst;
    long long m_posBeforeAdd = -1;
    QString m_field;
    bool m_fieldEdited = false;
    bool m_editRefused = false;

    RecordId m_lastModified = 0;
    bool m_noMatch = false;
    std::vector<StoreObserver*> m_observers;
};
