/*
 * Carries out Program's tagline commands on its TaglineStore: adding, saving, deleting, refreshing
 * and returning to the full list, while keeping the record count and search total shown in the
 * window's panels. Each command reaches the store through requireStore, which throws StoreError
 * when none is open, and several of them catch StoreError, acting on a few error numbers only.
 * TotalRecords is the shared recount, so commands call it around their changes.
 */
#include "shell/Program.h"
#include "store/StoreError.h"

namespace {
const QString AddedTwice = QStringLiteral(" That tagline was already in the database and was not added. ");
const QString UpdatedTwice =
    QStringLiteral(" That tagline was already in the Quillory Tagline database and was not added. ");
} // namespace

TaglineStore& Program::requireStore() {
    if (!m_store)
        throw StoreError(ErrorNo::NoStore);
    return *m_store;
}

void Program::setCount(long long count) {
    m_state.run.count = count;
    m_state.panel(3) = totalText(QString::number(count));
}

// The count set last by setCount; before any was set, the number at the start of the count text
// stands in.
long long Program::keptCount() const {
    return m_state.run.count ? *m_state.run.count : leadingNumber(m_state.run.countText);
}

void Program::TotalRecords() {
    if (!m_store)
        return;
    TaglineStore& store = *m_store;
    try {
        store.Refresh();
        store.MoveLast();
        setCount(store.RecordCount());
        return;
    } catch (const StoreError& error) {
        // Only an empty store, which has no current record after MoveLast, goes on to the seeding
        // below; any other store error leaves the count as it was.
        if (error.number() != ErrorNo::NoCurrentRecord)
            return;
    }
    // An empty store gets one tagline, so that every view has something to show.
    store.AddNew();
    giveTaglineFocus();
    store.setFieldText(QStringLiteral("Quillory 32-bit E-mail Signature & Tagline Manager"));
    store.SaveRecord();
    store.MoveLast();
    setCount(store.RecordCount());
}

void Program::AddTagline() {
    TotalRecords();
    RememberStatic();
    const QString answer = m_ui.inputBox(QStringLiteral("Enter the Tagline you wish to Add:"),
                                         QStringLiteral("Add Taglines To Tagline Database"));
    TaglineStore& store = requireStore();
    store.AddNew();
    giveTaglineFocus();
    store.setFieldText(answer);
    DoUpdate();
    TotalRecords();
    store.Refresh();
}

void Program::DoUpdate() {
    TaglineStore& store = requireStore();
    try {
        store.SaveRecord();
        store.setBookmark(store.LastModified());
    } catch (const StoreError& error) {
        // The moves after a failed save can throw too; their errors are dropped, so the command
        // ends quietly and staticFlag stays unset.
        try {
            if (error.number() == ErrorNo::Duplicate) {
                m_ui.messageBox(AddedTwice, MsgStyle::Ok);
                store.MoveLast();
            } else if (error.number() == ErrorNo::Cancelled) {
                store.MoveFirst();
            }
        } catch (const StoreError&) {
        }
        return;
    }
    m_state.run.staticFlag = true;
}

void Program::DeleteTagline() {
    TaglineStore& store = requireStore();
    try {
        store.Delete();
        // After the deletion the cursor steps back one record; when that leaves it at position 0,
        // it steps forward again.
        store.MovePrevious();
        if (store.AbsolutePosition() == 0)
            store.MoveNext();
        store.SaveRecord();
        // The count is lowered by one from the kept count instead of recounting the store, so a
        // throw in any earlier step skips it.
        setCount(keptCount() - 1);
        WindowState& window = m_state.window;
        --window.searchTotal;
        if (m_state.button("AllTags").visible)
            window.panel[4] = QStringLiteral("Search Total: %1 ").arg(window.searchTotal);
        if (window.searchTotal == 0)
            AllTaglines();
    } catch (const StoreError& error) {
        // An already deleted record leads to a full recount and a move to the first record; other
        // errors leave everything as it was.
        if (error.number() != ErrorNo::AlreadyDeleted)
            return;
        TotalRecords();
        store.MoveFirst();
    }
}

void Program::UpdateTaglines() {
    TaglineStore& store = requireStore();
    try {
        store.SaveRecord();
        store.setBookmark(store.LastModified());
    } catch (const StoreError& error) {
        if (error.number() == ErrorNo::Duplicate) {
            m_ui.messageBox(UpdatedTwice, MsgStyle::Ok);
            store.Refresh();
            store.MoveFirst();
        }
        return;
    }
    try {
        ApplyTaglineMode();
    } catch (const StoreError&) {
    }
}

void Program::RefreshTaglines() {
    TotalRecords();
    requireStore().Refresh();
    ApplyTaglineMode();
}

void Program::RefreshTaglinesCommand() {
    try {
        RefreshTaglines();
    } catch (const StoreError& error) {
        tellIfPickFailed(error);
    }
}

void Program::AllTaglines() {
    TaglineStore& store = requireStore();
    store.setRecordSource(QStringLiteral("Query"));
    store.Refresh();
    TotalRecords();
    store.MoveFirst();
    RememberStatic();
    m_state.button("AllTags").visible = false;
    m_state.button("AllTags").pressed = false;
    m_state.item("mnuAllTaglines").enabled = false;
    m_state.window.panel4Visible = false;
}
