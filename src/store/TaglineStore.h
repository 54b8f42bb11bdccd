#pragma once

#include <QString>
#include <cstdint>

using RecordId = std::int64_t;

// Told of what the store does, so that the pointer and the bound views follow it.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void storeBusy() {}
    virtual void currentChanged() {}
    // Around every change of which records the set holds.
    virtual void recordSetAboutToChange() {}
    virtual void recordSetReset() {}
    virtual void rowChanged(long long /*row*/) {}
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
    virtual void Refresh() = 0;

    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual long long AbsolutePosition() const = 0;
    virtual void setAbsolutePosition(long long position) = 0;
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

    // Row access for the grid; rows are positions in the record set.
    virtual long long rowCount() const = 0;
    virtual QString textAt(long long row) const = 0;

    virtual void addObserver(StoreObserver* observer) = 0;
    virtual void removeObserver(StoreObserver* observer) = 0;
};
