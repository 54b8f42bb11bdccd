/*
 * Runs the tagline commands (add, save an edit, delete, refresh, show all) against the store that
 * m_session hands out, and updates the shared MainState. Each command rethrows a StoreError that
 * StoreSession::isWriteFailure accepts. The other errors are handled where they arise: a duplicate
 * or refused entry is told to the user and the store is moved to a record, and a deleted record is
 * counted again.
 */
#include "Editing.h"

#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"
#include "signature/TaglineModes.h"

namespace {
const QString AddedTwice = QStringLiteral(" That tagline was already in the database and was not added. ");
} // namespace

void Editing::AddTagline() {
    m_session.requireStore(); // with none open, the user is told before being asked for a tagline
    m_session.TotalRecords();
    m_modes.RememberStatic();
    // Whatever comes back, an empty text included, is put into the new record; DoUpdate then deals
    // with the store refusing it.
    const QString answer = m_ui.inputBox(QStringLiteral("Enter the Tagline you wish to Add:"),
                                         QStringLiteral("Add Taglines To Tagline Database"));
    TaglineStore& store = m_session.requireStore();
    store.AddNew();
    m_session.giveTaglineFocus();
    store.setFieldText(answer);
    DoUpdate();
    m_session.TotalRecords();
    store.Refresh();
}

// Returns whether SaveRecord succeeded. With passOnFailures, an error other than Duplicate or
// Cancelled that comes before the save is rethrown. Otherwise it is absorbed, and only a duplicate
// is told to the user.
bool Editing::DoUpdate(bool passOnFailures) {
    TaglineStore& store = m_session.requireStore();
    bool stored = false;
    try {
        store.SaveRecord();
        stored = true;
        store.setBookmark(store.LastModified());
    } catch (const StoreError& error) {
        // The command stops at the first write the disk or a lock refused; the text stays in the box.
        if (StoreSession::isWriteFailure(error))
            throw;
        // Duplicate and Cancelled are refusals of the entry itself, not failures of the store, so
        // they are never passed on.
        const bool refused = error.number() == ErrorNo::Duplicate || error.number() == ErrorNo::Cancelled;
        if (passOnFailures && !stored && !refused)
            throw;
        if (error.number() == ErrorNo::Duplicate) {
            // Writes grouped by a bulk run become durable before the box waits for the user.
            store.commitGroup();
            m_ui.messageBox(AddedTwice, MsgStyle::Ok);
        }
        // Errors from moving are swallowed, so the caller still learns whether the save happened.
        try {
            if (error.number() == ErrorNo::Duplicate)
                store.MoveLast();
            else if (error.number() == ErrorNo::Cancelled)
                store.MoveFirst();
        } catch (const StoreError&) {
        }
        return stored;
    }
    // Set only when the save and the bookmark both succeeded; an error after the save returns true
    // without it.
    m_state.run.staticFlag = true;
    return true;
}

void Editing::DeleteTagline() {
    TaglineStore& store = m_session.requireStore();
    try {
        store.Delete();
        try {
            store.MovePrevious();
            // If stepping back lands on position 0, the store steps forward one record.
            if (store.AbsolutePosition() == 0)
                store.MoveNext();
            store.SaveRecord();
        } catch (const StoreError& error) {
            // No record to show (the first was deleted, or the second of two): the record is gone all
            // the same, and the count and the search total say so at once.
            if (error.number() != ErrorNo::NoCurrentRecord)
                throw;
        }
        m_session.setCount(m_session.keptCount() - 1);
        WindowState& window = m_state.window;
        // For example, deleting the last match of a search takes searchTotal from 1 to 0, which
        // ends the search through AllTaglines.
        --window.searchTotal;
        if (m_state.button("AllTags").visible)
            window.panel[4] = QStringLiteral("Search Total: %1 ").arg(window.searchTotal);
        if (window.searchTotal == 0)
            AllTaglines();
    } catch (const StoreError& error) {
        if (StoreSession::isWriteFailure(error))
            throw;
        // Any other error ends the command silently. A record that is already deleted makes the
        // count taken again, and the first record is shown.
        if (error.number() != ErrorNo::AlreadyDeleted)
            return;
        m_session.TotalRecords();
        store.MoveFirst();
    }
}

void Editing::UpdateTaglines() {
    TaglineStore& store = m_session.requireStore();
    try {
        store.SaveRecord();
        store.setBookmark(store.LastModified());
    } catch (const StoreError& error) {
        if (StoreSession::isWriteFailure(error))
            throw;
        // A duplicate edit is told to the user, and the store reloads and goes to its first
        // record.
        if (error.number() == ErrorNo::Duplicate) {
            m_ui.messageBox(StoreSession::UpdatedTwice, MsgStyle::Ok);
            store.Refresh();
            store.MoveFirst();
        } else if (error.number() == ErrorNo::Cancelled) {
            m_ui.messageBox(StoreSession::EmptyRefused, MsgStyle::Exclamation);
            store.discardEdit(); // the box shows the stored text again
        } else if (error.number() == ErrorNo::AlreadyDeleted) {
            m_ui.messageBox(QStringLiteral("Another copy of Quillory changed or deleted this tagline, so your edit "
                                           "was not saved:\n\n%1")
                                .arg(store.fieldText()),
                            MsgStyle::Exclamation);
        }
        return;
    }
    // The edit is already saved, so a failure to pick the next tagline for the mode is ignored.
    try {
        m_modes.ApplyTaglineMode();
    } catch (const StoreError&) {
    }
}

// Lets StoreError through; RefreshTaglinesCommand is the caller that catches it and passes it to
// tellIfPickFailed.
void Editing::RefreshTaglines() {
    m_session.TotalRecords();
    m_session.requireStore().Refresh();
    m_modes.ApplyTaglineMode();
}

void Editing::RefreshTaglinesCommand() {
    try {
        RefreshTaglines();
    } catch (const StoreError& error) {
        m_modes.tellIfPickFailed(error);
    }
}

// Sets the record source back to "Query" and refreshes, counts, moves to the first record and
// remembers it before the search state is cleared.
void Editing::AllTaglines() {
    TaglineStore& store = m_session.requireStore();
    store.setRecordSource(QStringLiteral("Query"));
    store.Refresh();
    m_session.TotalRecords();
    store.MoveFirst();
    m_modes.RememberStatic();
    m_state.searchEnded();
}
