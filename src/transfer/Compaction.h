#pragma once

#include "store/TaglineStore.h"

#include <QString>
#include <functional>

class AppFolder;
class Clock;
class Settings;
class StoreSession;
class UiPort;
struct MainState;

// The captions of frmCompact's labels, which its view shows.
struct CompactWindowState {
    QString lblElapsed;
    QString lblTime = QStringLiteral("Working...");
    QString lblOriginal = QStringLiteral("Original Tagline Database Size:  ");
    QString lblNew = QStringLiteral("New Tagline Database Size:      ");
    QString lblSavings = QStringLiteral("Savings from Compacting:          ");
};

// Compact Tagline Database: the store file is compacted while the main window (and with it the
// store) is closed, and the main window comes back reading the settings written on the way out.
class Compaction {
public:
    // What the compaction does to the main window, which sits above it.
    struct MainWindow {
        std::function<void()> close; // its closing steps run and the store closes
        std::function<void()> load;  // its loading steps run and the store opens
        std::function<void()> show;
    };

    using Compactor = std::function<CompactedSizes(const QString& path)>;

    Compaction(MainState& state, UiPort& ui, Clock& clock, StoreSession& session, Settings& settings,
               const AppFolder& appFolder, MainWindow mainWindow, Compactor compact);

    void CompactTaglines();
    // The loading of frmCompact, which is the compaction itself; the main window is back when it returns.
    void LoadCompactWindow();
    const CompactWindowState& window() const { return m_window; }

private:
    // Compacts the closed store file; returns the elapsed-time caption, or throws with the reason.
    QString compactStoreFile();

    MainState& m_state;
    UiPort& m_ui;
    Clock& m_clock;
    StoreSession& m_session;
    Settings& m_settings;
    const AppFolder& m_appFolder;
    MainWindow m_mainWindow;
    Compactor m_compact;
    CompactWindowState m_window;
};
