#include "Importer.h"

#include "base/AppFolder.h"
#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "base/UiPort.h"
#include "filters/FilterFile.h"
#include "session/StoreSession.h"
#include "store/Pattern.h"

#include <QFileInfo>
#include <algorithm>

namespace {

const QString Title = QStringLiteral("Import A Text Tagline File");
const QString FileTypes = QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
constexpr int TextFilesType = 2;
constexpr int ReadOnlyTicked = 0x1;
const QString TooLarge =
    QStringLiteral("The text file that you wish to Import is too large to be reliably Imported into the database.\n"
                   "It is suggested that you divide the text file into two or more text files.");
const QString TooLargeTitle = QStringLiteral("Large File Encountered");
const QString Confirm = QStringLiteral(
    "  Importing a text-based Tagline file can be a lengthy process.  The size of the text file, your computer "
    "system, and the current size of the Tagline database all determine the time needed to import a text file.  "
    "Quillory also needs time to weed out duplicate Taglines during this operation.  A display bar will display the "
    "operations progress.  Do you want to continue now ? ");
// What takes a line's place when the store will not start a new record for it.
const QString StandIn = QStringLiteral("Quillory: Hand-crafted using only the finest code.");

} // namespace

Importer::Progress Importer::progress() const {
    Progress shown{m_added, m_duplicates, m_filtered, m_total};
    // The bar runs from 1 to the file size; an empty first line or a file of a byte or none would
    // put the position outside that, so it is held at the nearer end.
    shown.minimum = 1;
    shown.maximum = static_cast<int>(std::max<qint64>(m_fileSize, shown.minimum));
    shown.value = static_cast<int>(std::clamp<qint64>(m_position, shown.minimum, shown.maximum));
    return shown;
}

void Importer::Cancel() {
    if (!m_running)
        return;
    m_cancelRequested = true;
    // The store may close before the loop runs again (the main window is closing), and a group left
    // open then would take its lines with it.
    closeGroup();
}

void Importer::Import() {
    if (m_running) {
        // Import chosen again while one runs: its window comes forward and nothing else happens.
        m_ui.showWindow(Window::Import);
        return;
    }
    m_added = m_duplicates = m_filtered = m_total = 0;
    m_fileName.clear();
    m_fileSize = m_position = 0;
    m_cancelRequested = false;

    // The filters are read once, before the dialog: editing filters.dat during the run changes nothing.
    // A missing file is an empty list, so that a fresh install imports rather than doing nothing.
    m_folder.makeCurrent();
    const FilterFile::Lines filterFile = FilterFile::read(m_folder);
    if (filterFile.exists && !filterFile.ok) {
        m_ui.messageBox(QStringLiteral("The filter list %1 could not be read, so nothing was imported.\n%2")
                            .arg(m_folder.filePath(DataFiles::Filters), filterFile.error),
                        MsgStyle::Exclamation, Title);
        return finish();
    }
    m_filters.clear();
    for (const QString& filter : FilterFile::importFilters(filterFile.lines))
        if (!filter.isEmpty())
            m_filters.push_back(foldText(filter));

    const std::optional<QString> chosen = m_ui.openFileDialog({Title, FileTypes, ReadOnlyTicked, TextFilesType, {}});
    if (!chosen)
        return finish();

    m_ui.setWindowMinimized(Window::Main, true);
    m_mainMinimized = true;
    m_state.window.gridEnabled = false;
    m_ui.showWindow(Window::Import);

    m_fileName = *chosen;
    m_fileSize = QFileInfo(m_fileName).size();
    if (m_fileSize > MaxFileBytes) {
        m_ui.messageBox(TooLarge, MsgStyle::Stop, TooLargeTitle);
        return finish();
    }
    if (m_ui.messageBox(Confirm, MsgStyle::InformationOkCancelDefaultCancel, Title) != MsgStyle::AnswerOk) {
        m_ui.closeWindow(Window::Import);
        restoreMainWindow();
        return;
    }

    m_position = m_total = 0;
    const TextFile::ReadResult file = TextFile::read(m_fileName);
    if (!file.ok) {
        m_ui.messageBox(QStringLiteral("The file %1 could not be read, so nothing was imported.\n%2")
                            .arg(QFileInfo(m_fileName).absoluteFilePath(), file.error),
                        MsgStyle::Exclamation, Title);
        return finish();
    }
    m_failure = QString();
    m_running = true;
    importLines(file.lines);
    m_running = false;
    if (!m_failure.isNull())
        m_ui.messageBox(QStringLiteral("The import stopped: a tagline could not be saved in %1.\n%2\n\n"
                                       "Taglines imported before it stopped: %3")
                            .arg(m_folder.filePath(DataFiles::Store), m_failure)
                            .arg(m_added),
                        MsgStyle::Exclamation, Title);
    finish();
}

// The lines are written in groups committed every 100 ms, not one disk commit each; the group is
// committed before any message and at the end, so every line counted when the import ends is stored.
void Importer::importLines(const QStringList& lines) {
    try {
        m_group.emplace(m_session.requireStore());
        m_uncommitted = 0;
        m_lastYield = std::chrono::steady_clock::now();
        for (const QString& line : lines) {
            ++m_total;
            m_current = line;
            m_position += line.size();
            startRecord();
            if (filteredOut(m_box)) {
                m_box.clear();
                ++m_filtered;
            } else if (TextFile::storable(m_box).isEmpty()) {
                m_box.clear(); // nothing but marks that show as nothing: a blank line
            }
            ImportUpdate();
            if (m_group->commitIfDue())
                m_uncommitted = 0;
            if (std::chrono::steady_clock::now() - m_lastYield < m_yieldEvery)
                continue;
            m_ui.yield(); // which commits the group first
            m_uncommitted = 0;
            m_lastYield = std::chrono::steady_clock::now();
            if (m_cancelRequested || !m_group)
                break;
        }
    } catch (const StoreError& error) {
        m_failure = error.text();
    } catch (const std::exception& error) {
        m_failure = QString::fromLocal8Bit(error.what());
    }
    closeGroup();
}

// Commits what the group holds and ends it. After a failed write the engine may have given up the
// whole group; its lines then left the record set with it and no longer count as new.
void Importer::closeGroup() noexcept {
    if (!m_group)
        return;
    bool kept = true;
    try {
        m_group->commit();
    } catch (const StoreError& error) {
        kept = false;
        if (m_failure.isNull())
            m_failure = error.text();
    }
    if (kept && m_uncommitted > 0 && !m_failure.isNull())
        kept = inRecordSet(m_lastAdded);
    if (!kept)
        m_added -= m_uncommitted;
    m_uncommitted = 0;
    m_group.reset();
}

bool Importer::inRecordSet(RecordId record) noexcept {
    try {
        m_session.requireStore().setBookmark(record);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Importer::startRecord() {
    m_session.giveTaglineFocus();
    try {
        m_session.requireStore().AddNew();
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::Cancelled)
            throw;
        m_ui.yield();
        m_session.giveTaglineFocus();
        m_session.requireStore().AddNew();
        m_current = StandIn;
    }
    m_box = m_current;
}

// A filter is a plain text found anywhere in the line, letters in any case; "*" and "?" are
// ordinary characters here. Nothing is found in an empty line.
bool Importer::filteredOut(const QString& line) const {
    if (line.isEmpty() || m_filters.empty())
        return false;
    const std::string folded = foldText(line);
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [&folded](const std::string& filter) { return folded.find(filter) != std::string::npos; });
}

void Importer::ImportUpdate() {
    // An empty box is a blank or filtered line: the new record is left unsaved, and the next
    // AddNew or recount drops it.
    if (!m_box.isEmpty()) {
        TaglineStore& store = m_session.requireStore();
        store.setFieldText(m_box);
        bool duplicate = false;
        try {
            store.SaveRecord();
        } catch (const StoreError& error) {
            if (error.number() != ErrorNo::Duplicate) {
                setModeFlagAgain();
                throw;
            }
            duplicate = true;
        }
        if (duplicate) {
            ++m_duplicates;
            try {
                store.MoveLast();
            } catch (const StoreError& error) {
                if (error.number() != ErrorNo::NoCurrentRecord)
                    throw;
            }
        } else {
            ++m_added;
            ++m_uncommitted;
            m_lastAdded = store.LastModified();
            store.setBookmark(m_lastAdded);
        }
    }
    setModeFlagAgain();
}

// The import never switches the mode; it only puts back the flag that the mode text names, should
// anything have cleared it while the import yielded.
void Importer::setModeFlagAgain() {
    RunState& run = m_state.run;
    if (run.modeText == Text::RandomMode) {
        run.randomFlag = true;
        m_state.button(QStringLiteral("Random")).pressed = true;
    } else if (run.modeText == Text::StaticMode) {
        run.staticFlag = true;
    } else if (run.modeText == Text::DisableMode) {
        run.disableFlag = true;
    }
}

void Importer::finish() {
    auto endSteps = [this] {
        setModeFlagAgain();
        m_ui.closeWindow(Window::Import);
        restoreMainWindow();
        m_folder.makeCurrent();
    };
    m_folder.makeCurrent();
    try {
        m_session.TotalRecords();
        m_ui.yield();
    } catch (...) {
        endSteps();
        throw;
    }
    endSteps();
}

void Importer::restoreMainWindow() {
    if (m_mainMinimized)
        m_ui.setWindowMinimized(Window::Main, false);
    m_mainMinimized = false;
    m_state.window.gridEnabled = true;
}
