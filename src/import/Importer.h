#pragma once

#include "store/TaglineStore.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct MainState;
class UiPort;
class StoreSession;
class AppFolder;

// Import Taglines: every line of a text file the user picks becomes a new tagline, unless it holds
// one of the filters of filters.dat or the store already has it. frmImport shows the counts.
class Importer {
public:
    // Files above this many bytes are refused whole.
    static constexpr qint64 MaxFileBytes = 150000;

    // What frmImport shows: the four counts and the progress bar, its value always inside its range.
    struct Progress {
        int added = 0;
        int duplicates = 0;
        int filtered = 0;
        int total = 0;
        int minimum = 1;
        int maximum = 1;
        int value = 1;
    };

    Importer(MainState& state, UiPort& ui, StoreSession& session, const AppFolder& folder)
        : m_state(state), m_ui(ui), m_session(session), m_folder(folder) {}

    void Import();
    // Commits the line in hand, unless it was refused, and keeps the new and duplicate counts.
    void ImportUpdate();
    // frmImport's Cancel button and close box, and the closing of the main window: the import stops
    // after the line in hand, and every line counted so far is committed at once.
    void Cancel();

    bool running() const { return m_running; }
    Progress progress() const;
    // Every yield commits the lines in hand (another copy may be waiting for the lock), so the run
    // yields once this much time has passed, not after every line.
    void setYieldEvery(std::chrono::milliseconds interval) { m_yieldEvery = interval; }

private:
    void importLines(const QStringList& lines);
    void closeGroup() noexcept;
    bool inRecordSet(RecordId record) noexcept;
    void startRecord();
    bool filteredOut(const QString& line) const;
    void setModeFlagAgain();
    // The recount and the end steps, after the file, a refusal or a failure.
    void finish();
    void restoreMainWindow();

    MainState& m_state;
    UiPort& m_ui;
    StoreSession& m_session;
    const AppFolder& m_folder;

    // One run's state.
    int m_added = 0;
    int m_duplicates = 0;
    int m_filtered = 0;
    int m_total = 0;
    std::vector<std::string> m_filters; // folded, empty ones left out: they match nothing
    QString m_fileName;
    qint64 m_fileSize = 0;
    qint64 m_position = 0;
    QString m_current; // the line in hand
    QString m_box;     // txtTagline's text for it: empty once the line is refused
    bool m_running = false;
    bool m_cancelRequested = false;
    QString m_failure; // why a write failed; the import stops and says so
    // Accepted lines reach the disk in groups; those of the group not yet committed.
    std::optional<Transaction> m_group;
    std::chrono::milliseconds m_yieldEvery{25};
    std::chrono::steady_clock::time_point m_lastYield;
    int m_uncommitted = 0;
    RecordId m_lastAdded = 0;
    bool m_mainMinimized = false;
};
