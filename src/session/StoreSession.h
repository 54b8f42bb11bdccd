#pragma once

#include "base/UiPort.h"
#include "store/TaglineStore.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

struct MainState;
class StoreError;

// The tagline store the main window has open, with the recount every store command runs, and the
// store's notifications: the pointer and the message for an engine error no operation caught.
class StoreSession : public StoreObserver {
public:
    using StoreOpener = std::function<std::unique_ptr<TaglineStore>(const QString& path)>;

    StoreSession(MainState& state, UiPort& ui, StoreOpener openStore);
    ~StoreSession() override;

    // Opens the store file (relative to the current folder); a failure shows the data error message
    // and leaves no store open.
    void open(const QString& file);
    // Starts opening the store file on a thread of its own, so that its record set is read while the
    // program makes its windows; the next open() of the same file takes the store from there and tells
    // what failed as it would.
    void openAhead(const QString& file);
    void close();

    TaglineStore* store() { return m_store.get(); }
    // Throws 91, naming the file that could not be opened, when no store is open.
    TaglineStore& requireStore();

    // Update Taglines' message for an edit whose text another tagline already has.
    static const QString UpdatedTwice;
    // The message for an edit that emptied the tagline box.
    static const QString EmptyRefused;

    // Writes an edit of the tagline box in progress, as a move away from it would. One the store
    // refuses (a duplicate, an empty box) is told and dropped, never lost in silence; a write the disk
    // or a lock refuses goes up.
    void saveEditOrTell();
    // Runs saveEditOrTell first: every recount starts from the edit saved or told.
    void TotalRecords();
    // The count the random pick uses: the last recount's, or the text sig.dat held before the first.
    long long keptCount() const;
    void setCount(long long count);
    // The current tagline as stored, or nullopt when the store has no current record (or none is open,
    // or the current record is a new one not stored yet).
    std::optional<QString> currentTagline() const;
    // txtTagline takes the focus; its got-focus steps take the delay box's text.
    void giveTaglineFocus();
    // The user is in txtTagline with text that is not saved yet.
    bool editInProgress() const;

    void showDataError(const StoreError& error);
    // A write the disk or another program's lock refused: the command that met it stops, and the user
    // is told what failed instead of losing the tagline in silence.
    static bool isWriteFailure(const StoreError& error);
    // `lost` is a text from the box that goes with the closing window.
    void tellWriteFailure(const StoreError& error, const QString& lost = {});
    void storeBusy() override;
    void currentChanged() override;

private:
    MainState& m_state;
    UiPort& m_ui;
    StoreOpener m_openStore;
    std::unique_ptr<TaglineStore> m_store;
    std::future<std::unique_ptr<TaglineStore>> m_ahead;
    QString m_aheadPath;
    QString m_path; // the store file last opened, or tried
};
