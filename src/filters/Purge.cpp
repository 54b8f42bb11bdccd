#include "Purge.h"

#include "FilterFile.h"
#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"
#include "signature/TaglineModes.h"
#include "store/Pattern.h"
#include "store/RecordSource.h"
#include "store/TaglineStore.h"

#include <memory>
#include <optional>

namespace {

const QString WholeStore = QStringLiteral("Query");
const QString ProgramName = QStringLiteral("Quillory");

const QString NoFiltersInFile = QStringLiteral("The are no Filters currently in the %1 file.").arg(DataFiles::Filters);
const QString NoFilters = QStringLiteral("There are no Filters currently on the Filters List.") + QLatin1Char('\n') +
                          QStringLiteral("You may view the Filters List by using the 'Edit Filters' Command.");
const QString NoFiltersTitle = QStringLiteral("No Filters Found");
const QString Confirm = QStringLiteral(
    "Quillory will be Minimized for speed during the following operation.  The Filtering of your entire Tagline "
    "database can be a very lengthy process.  It involves reading your Filter list and comparing each word on the "
    "list with each Tagline in the database.  The process depends on your computer system, the size of your Tagline "
    "database, and the size of your Filter list.  Compacting the Tagline database prior to this operation can speed "
    "up the process.  Do you wish to continue at this time ?");
const QString ConfirmTitle = QStringLiteral("Filter the Quillory Tagline Database");
const QString Done = QStringLiteral(
    "Your entire Tagline database has been Filtered. It is suggested that you Compact the database at this time.  "
    "Compacting the database is not as lengthy as this operation and will decrease database search times.");
const QString Cancelled = QStringLiteral("You have Cancelled the Filtering of the Tagline database. It is suggested "
                                         "that you Compact the database at this time.");
const QString BadFilter = QStringLiteral(
    "One or more illegal characters are in one of the Filters.  The most common error is the use of an apostrophe (') "
    "in a Filter.  You may replace an illegal character with a question mark (?) and try again.");
const QString BadFilterTitle = QStringLiteral("Filtering Error");
// Matches no tagline, so the run goes on past a filter the store cannot read.
const QString StandIn = QStringLiteral("o31208 fffwDH7!! 8A47D");
const QString DoneWithBadFilter = QStringLiteral(
    "Your entire Tagline database has been Filtered. You may correct the Filter(s) with illegal characters at this "
    "time.  It is also suggested that you Compact the database at this time.  Compacting the database is not as "
    "lengthy as this operation and will decrease database search times.");

// A failure that ends the run early, with what the user is told.
struct Stopped {
    QString why;
};
// The main window closed while the run yielded, and the store with it: the program is ending.
struct StoreGone {};

QString filePath(const AppFolder& folder) {
    return QDir::toNativeSeparators(folder.filePath(DataFiles::Filters));
}

} // namespace

QString Purge::criterion(const QString& filter) {
    return QStringLiteral("Tagline Like '*") + filter + QStringLiteral("*'");
}

QString Purge::searchQuery(const QString& criterion) {
    return QStringLiteral("SELECT * FROM Query ") + QStringLiteral(" WHERE ") + criterion;
}

void Purge::cancelPressed() {
    m_cancel = true;
    m_closingMessage = Cancelled;
}

void Purge::openProgressWindow() {
    m_cancel = false;
    m_closingMessage = Done;
    m_progressMax = 100;
    m_progressValue = 0;
    m_ui.showWindow(Window::Filtering);
}

void Purge::setMainMinimized(bool minimized) {
    m_state.window.minimized = minimized;
    m_ui.showWindow(Window::Main);
}

void Purge::yieldNow() {
    m_ui.yield();
    m_lastYield = std::chrono::steady_clock::now();
    if (!m_store)
        throw StoreGone{};
}

void Purge::FilterTaglines() {
    if (m_running) {
        // A second start while the first yields: the running one's window comes forward instead.
        m_ui.showWindow(Window::Filtering);
        return;
    }
    m_filteredOut = m_committed = 0;
    m_folder.makeCurrent();
    const FilterFile::Lines file = FilterFile::read(m_folder);
    // filters.dat is only ever read here: the Filter Manager makes it.
    if (!file.exists) {
        m_ui.messageBox(NoFiltersInFile, MsgStyle::Ok, ProgramName);
        return;
    }
    if (!file.ok) {
        m_ui.messageBox(QStringLiteral("%1 could not be read: %2").arg(filePath(m_folder), file.error),
                        MsgStyle::Exclamation);
        return;
    }
    if (file.lines.isEmpty() || file.lines.first().isEmpty()) {
        m_ui.messageBox(NoFilters, MsgStyle::Exclamation, NoFiltersTitle);
        return;
    }
    if (m_ui.messageBox(Confirm, MsgStyle::InformationOkCancelDefaultCancel, ConfirmTitle) != MsgStyle::AnswerOk)
        return;

    m_modes.RememberStatic();
    std::optional<QString> failure;
    {
        m_running = true;
        const std::unique_ptr<bool, void (*)(bool*)> running(&m_running, [](bool* flag) { *flag = false; });
        try {
            run();
        } catch (const Stopped& stopped) {
            failure = stopped.why;
        } catch (const StoreError& error) {
            failure = error.text();
        } catch (const StoreGone&) {
            m_ui.closeWindow(Window::Filtering);
            return;
        }
    }
    if (failure)
        return stopAfterFailure(*failure);
    m_ui.messageBox(m_closingMessage, MsgStyle::Ok, ProgramName);
}

void Purge::storeClosing() {
    m_store = nullptr;
}

void Purge::run() {
    m_store = &m_session.requireStore();
    TaglineStore& store = *m_store;
    store.addObserver(this);
    const std::unique_ptr<Purge, void (*)(Purge*)> watching(this, [](Purge* purge) {
        if (purge->m_store)
            purge->m_store->removeObserver(purge);
    });
    openProgressWindow();
    setMainMinimized(true);
    yieldNow();

    m_progressValue = 0;
    int step = 0;
    m_folder.makeCurrent();
    const FilterFile::Lines file = FilterFile::read(m_folder);
    if (!file.ok)
        throw Stopped{QStringLiteral("%1 could not be read: %2").arg(filePath(m_folder), file.error)};
    m_progressMax = static_cast<int>(file.lines.size());
    yieldNow();

    const QStringList filters = FilterFile::purgeFilters(file.lines);
    // The store may match every filter in one pass over its texts instead of one pass a filter.
    QStringList searches;
    for (const QString& filter : filters)
        searches << searchQuery(criterion(filter));
    store.prepareSearches(searches);
    {
        // About 100 ms of deletions, across filters, share one commit: a crash loses at most those and
        // never half a deletion. Closing the main window while the run yields closes the store, which
        // rolls back what was not committed.
        Transaction group(store, m_yieldEvery);
        for (const QString& filter : filters) {
            if (m_cancel)
                break;
            const QString current = narrow(store, filter, group);
            m_progressValue = ++step;
            deleteMatches(store, criterion(current), group);
            store.setRecordSource(WholeStore);
            store.Refresh();
            group.commitIfDue();
            yieldNow();
        }
        group.commit();
    }

    store.setRecordSource(WholeStore);
    m_session.TotalRecords();
    store.MoveFirst();
    store.Refresh();
    yieldNow();

    m_ui.closeWindow(Window::Filtering);
    setMainMinimized(false);
    yieldNow();
    m_session.TotalRecords();
}

QString Purge::narrow(TaglineStore& store, const QString& filter, Transaction& group) {
    store.setRecordSource(searchQuery(criterion(filter)));
    try {
        store.Refresh();
        return filter;
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::Malformed)
            throw;
    }
    group.commit(); // no message box holds the store's lock
    m_ui.messageBox(BadFilter + QStringLiteral("\n \nFilter containing illegal character:  ") + filter, MsgStyle::Stop,
                    BadFilterTitle);
    store.setRecordSource(searchQuery(criterion(StandIn)));
    store.Refresh();
    m_closingMessage = DoneWithBadFilter;
    return StandIn;
}

// FindFirst from the set's first record: when that record matches, it is the record FindFirst finds.
// In the narrowed set it always matches, unless a command run during a yield changed the set, so the
// search of the whole set, which starts again at the first record each time, is rarely needed.
bool Purge::findFirst(TaglineStore& store, const QString& criterion, const Pattern& pattern) {
    if (store.RecordCount() > 0) {
        try {
            store.MoveFirst();
            if (pattern.matches(foldText(store.Tagline())))
                return true;
        } catch (const StoreError& error) {
            if (error.number() != ErrorNo::AlreadyDeleted) // another copy deleted it: search on
                throw;
        }
    }
    store.FindFirst(criterion);
    return !store.NoMatch();
}

void Purge::deleteMatches(TaglineStore& store, const QString& criterion, Transaction& group) {
    const Pattern pattern(parseCriterion(criterion));
    while (findFirst(store, criterion, pattern)) {
        store.Delete();
        ++m_filteredOut;
        if (m_cancel)
            return;
        // The window repaints and a Cancel press is taken in while one filter deletes thousands; the
        // yield comes before a commit that is due, so the disk's time does not delay it.
        if (std::chrono::steady_clock::now() - m_lastYield >= m_yieldEvery) {
            yieldNow();
            if (m_cancel)
                return;
        }
        group.commitIfDue();
    }
}

void Purge::stopAfterFailure(const QString& why) {
    // Deletions after the last commit were rolled back with their group.
    m_filteredOut = m_committed;
    m_ui.closeWindow(Window::Filtering);
    setMainMinimized(false);
    // The store is shown whole again, as at the end of a run; a store that fails here too stays as it is.
    try {
        if (TaglineStore* store = m_session.store())
            store->setRecordSource(WholeStore);
        m_session.TotalRecords();
    } catch (const StoreError&) {
    }
    m_ui.messageBox(QStringLiteral("Filtering stopped before the end: %1\n\n"
                                   "The %2 taglines filtered out before that stay deleted.")
                        .arg(why)
                        .arg(m_filteredOut),
                    MsgStyle::Exclamation);
}
