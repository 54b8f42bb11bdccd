#pragma once

// The import tests' fixtures: a program over a store file, and a store that refuses chosen calls.
#include "Fixture.h"
#include "base/StoreError.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QStringList>
#include <memory>

// A store that refuses chosen calls, as a full disk or a busy engine would.
class RefusingStore : public TaglineStore {
public:
    explicit RefusingStore(std::unique_ptr<TaglineStore> inner) : m(std::move(inner)) {}
    int refuseSaveAt = 0;    // the nth SaveRecord fails...
    int saveError = 0;       // ...with this number
    bool dropsGroup = false; // ...and the engine gives up the group's uncommitted writes
    int refuseAddNewAt = 0;  // the nth AddNew fails with 3426
    int saves = 0, addNews = 0;

    void setRecordSource(const QString& s) override { m->setRecordSource(s); }
    QString recordSource() const override { return m->recordSource(); }
    void Refresh() override { m->Refresh(); }
    void MoveFirst() override { m->MoveFirst(); }
    void MoveLast() override { m->MoveLast(); }
    void MoveNext() override { m->MoveNext(); }
    void MovePrevious() override { m->MovePrevious(); }
    long long AbsolutePosition() const override { return m->AbsolutePosition(); }
    void setAbsolutePosition(long long p) override { m->setAbsolutePosition(p); }
    long long RecordCount() const override { return m->RecordCount(); }
    void AddNew() override {
        if (++addNews == refuseAddNewAt)
            throw StoreError(ErrorNo::Cancelled);
        m->AddNew();
    }
    void SaveRecord() override {
        if (++saves == refuseSaveAt) {
            // The inner store refuses the record too, so that it drops it as it drops any refused one.
            m->setFieldText(m->textAt(0));
            try {
                m->SaveRecord();
            } catch (const StoreError&) {
            }
            if (dropsGroup) {
                m->endGroup(); // the outermost group ends uncommitted: rolled back
                m->beginGroup();
            }
            throw StoreError(saveError, "database or disk is full");
        }
        m->SaveRecord();
    }
    RecordId LastModified() const override { return m->LastModified(); }
    void setBookmark(RecordId r) override { m->setBookmark(r); }
    void Delete() override { m->Delete(); }
    void FindFirst(const QString& c) override { m->FindFirst(c); }
    bool NoMatch() const override { return m->NoMatch(); }
    QString Tagline() const override { return m->Tagline(); }
    QString fieldText() const override { return m->fieldText(); }
    void setFieldText(const QString& t) override { m->setFieldText(t); }
    bool hasPendingRecord() const override { return m->hasPendingRecord(); }
    QString textAt(long long row) const override { return m->textAt(row); }
    void saveEdit() override { m->saveEdit(); }
    void discardEdit() override { m->discardEdit(); }
    void forEachText(const std::function<void(std::string_view)>& visit) override { m->forEachText(visit); }
    bool isReadOnly() const override { return m->isReadOnly(); }
    bool storeIsEmpty() const override { return m->storeIsEmpty(); }
    void beginGroup() override { m->beginGroup(); }
    void commitGroup() override { m->commitGroup(); }
    void endGroup() noexcept override { m->endGroup(); }
    void addObserver(StoreObserver* o) override { m->addObserver(o); }
    void removeObserver(StoreObserver* o) override { m->removeObserver(o); }

private:
    std::unique_ptr<TaglineStore> m;
};

class Import : public ProgramFixture {
protected:
    // Picks a file of these bytes in the dialog and runs Import; every message box is answered OK
    // unless the test scripted otherwise. The run yields after every line, so that a test can act
    // between any two.
    void importBytes(const QByteArray& bytes, FakeUiPort& port, Program& p) {
        p.importer().setYieldEvery(std::chrono::milliseconds(0));
        writeFile("in.txt", bytes);
        port.fileAnswers.push_back(path("in.txt"));
        p.toolbarClicked("Import");
    }
    void importBytes(const QByteArray& bytes) {
        startUp();
        importBytes(bytes, ui, *program);
    }
    Importer::Progress counts() const { return program->importer().progress(); }
    static QStringList stored(Program& p) {
        QStringList texts;
        for (long long row = 0; row < p.store()->RecordCount(); ++row)
            texts << p.store()->textAt(row);
        return texts;
    }
    QStringList stored() const { return stored(*program); }
    void expectEndedCleanly(const FakeUiPort& port, Program& p) const {
        EXPECT_FALSE(port.open.count(Window::Import)) << "frmImport is closed";
        EXPECT_FALSE(port.minimized.count(Window::Main)) << "the main window is back to normal";
        EXPECT_TRUE(p.state().window.gridEnabled);
        EXPECT_FALSE(p.importer().running());
    }
};

class ImportWithRefusals : public Import {
protected:
    std::unique_ptr<Program> programOverRefusingStore(FakeUiPort& port, RefusingStore** store) {
        return std::make_unique<Program>(Program::Dependencies{
            port, clock, random, dir.path(), [store](const QString& file) -> std::unique_ptr<TaglineStore> {
                auto refusing = std::make_unique<RefusingStore>(SqliteTaglineStore::open(file));
                *store = refusing.get();
                return refusing;
            }});
    }
};
