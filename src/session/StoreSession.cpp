#include "StoreSession.h"

#include "base/MainState.h"
#include "base/StoreError.h"

#include <QFileInfo>
#include <system_error>

StoreSession::StoreSession(MainState& state, UiPort& ui, StoreOpener openStore)
    : m_state(state), m_ui(ui), m_openStore(std::move(openStore)) {
    // A bulk command's group never spans a return to the event loop: another copy of the program then
    // waits for the lock at most as long as one stretch of work between two yields.
    m_ui.setBeforeWaiting([this] {
        if (m_store)
            m_store->commitGroup();
    });
}

StoreSession::~StoreSession() {
    m_ui.setBeforeWaiting(nullptr);
    close();
}

void StoreSession::open(const QString& file) {
    std::future<std::unique_ptr<TaglineStore>> ahead = std::exchange(m_ahead, {});
    close();
    m_path = QFileInfo(file).absoluteFilePath();
    try {
        if (ahead.valid() && m_aheadPath == m_path)
            m_store = ahead.get();
        else
            m_store = m_openStore(file);
        m_store->addObserver(this);
        m_store->Refresh();
        if (m_store->isReadOnly())
            m_ui.messageBox(
                QStringLiteral("The tagline database\n%1\ncan only be read: Quillory shows its taglines, but "
                               "adding, changing and deleting them will fail until the file and its "
                               "folder can be written.")
                    .arg(QFileInfo(file).absoluteFilePath()),
                MsgStyle::Exclamation);
    } catch (const StoreError& error) {
        showDataError(error);
    }
}

void StoreSession::openAhead(const QString& file) {
    m_aheadPath = QFileInfo(file).absoluteFilePath();
    try {
        m_ahead = std::async(std::launch::async, [open = m_openStore, path = m_aheadPath] {
            std::unique_ptr<TaglineStore> store = open(path);
            try {
                store->Refresh();
            } catch (...) {
                // open() refreshes again on the program's own thread, which meets the failure and tells it.
            }
            return store;
        });
    } catch (const std::system_error&) {
        // No thread to be had: open() opens the store itself.
    }
}

void StoreSession::close() {
    m_ahead = {};
    if (m_store)
        m_store->removeObserver(this);
    m_store.reset();
}

TaglineStore& StoreSession::requireStore() {
    if (!m_store)
        throw StoreError(ErrorNo::NoStore,
                         QStringLiteral("No tagline database is open: %1 could not be opened when the main window "
                                        "loaded.")
                             .arg(m_path));
    return *m_store;
}

void StoreSession::setCount(long long count) {
    m_state.run.count = count;
    m_state.panel(3) = Text::totalText(QString::number(count));
}

long long StoreSession::keptCount() const {
    return m_state.run.count ? *m_state.run.count : leadingNumber(m_state.run.countText);
}

void StoreSession::giveTaglineFocus() {
    m_ui.setFocus(QStringLiteral("txtTagline"));
    m_state.taglineTakesFocus();
}

const QString StoreSession::UpdatedTwice =
    QStringLiteral(" That tagline was already in the Quillory Tagline database and was not added. ");
const QString StoreSession::EmptyRefused =
    QStringLiteral("A tagline cannot be empty, so the emptied tagline was not saved and keeps its text. Delete "
                   "Current Tagline removes a tagline.");

void StoreSession::saveEditOrTell() {
    if (!m_store)
        return;
    try {
        m_store->saveEdit();
    } catch (const StoreError& error) {
        if (isWriteFailure(error))
            throw;
        if (error.number() == ErrorNo::Duplicate)
            m_ui.messageBox(UpdatedTwice, MsgStyle::Ok);
        else if (error.number() == ErrorNo::Cancelled)
            m_ui.messageBox(EmptyRefused, MsgStyle::Exclamation);
    }
}

void StoreSession::TotalRecords() {
    if (!m_store)
        return;
    saveEditOrTell();
    TaglineStore& store = *m_store;
    try {
        store.Refresh();
        store.MoveLast();
        setCount(store.RecordCount());
        return;
    } catch (const StoreError& error) {
        // A recount that cannot read changes nothing; an edit it could not save is told by the caller.
        if (isWriteFailure(error))
            throw;
        if (error.number() != ErrorNo::NoCurrentRecord)
            return;
    }
    // A search result that deletions emptied counts 0; seeding it would put the default tagline into a
    // store that still holds others (and refuse it as a duplicate once it is there).
    if (!store.storeIsEmpty()) {
        setCount(0);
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

std::optional<QString> StoreSession::currentTagline() const {
    if (!m_store || m_store->hasPendingRecord())
        return std::nullopt;
    try {
        return m_store->Tagline();
    } catch (const StoreError& error) {
        if (error.number() == ErrorNo::NoCurrentRecord)
            return std::nullopt;
        throw;
    }
}

void StoreSession::showDataError(const StoreError& error) {
    m_ui.setMousePointer(Pointer::Default);
    m_ui.messageBox(QStringLiteral("Data error event hit err:") + error.text(), MsgStyle::Ok);
}

bool StoreSession::isWriteFailure(const StoreError& error) {
    return error.number() == ErrorNo::WriteFailed || error.number() == ErrorNo::Locked;
}

void StoreSession::tellWriteFailure(const StoreError& error, const QString& lost) {
    m_ui.setMousePointer(Pointer::Default);
    QString told = QStringLiteral("Quillory could not save to the tagline database.\n\n%1").arg(error.text());
    if (!lost.isEmpty())
        told += QStringLiteral("\n\nThis tagline was not saved:\n%1").arg(lost);
    m_ui.messageBox(told, MsgStyle::Exclamation);
}

void StoreSession::storeBusy() {
    m_ui.setMousePointer(Pointer::Hourglass);
}

void StoreSession::currentChanged() {
    m_ui.setMousePointer(Pointer::Default);
}

bool StoreSession::editInProgress() const {
    if (!m_state.window.taglineFocused || !m_store)
        return false;
    try {
        return m_store->fieldText() != m_store->Tagline();
    } catch (const StoreError&) {
        return !m_store->fieldText().isEmpty();
    }
}
