#pragma once

#include "base/AppFolder.h"
#include "store/TaglineStore.h"

#include <QString>
#include <chrono>

struct MainState;
class UiPort;
class StoreSession;
class TaglineModes;
class Pattern;

// Filter All Taglines: deletes every tagline that contains a filter of filters.dat, one filter at a
// time, while frmFilterHide counts the deletions and offers Cancel. Owns that window's state.
class Purge : public StoreObserver {
public:
    Purge(MainState& state, UiPort& ui, const AppFolder& folder, StoreSession& session, TaglineModes& modes)
        : m_state(state), m_ui(ui), m_folder(folder), m_session(session), m_modes(modes) {}

    void FilterTaglines();

    // frmFilterHide: what it shows, and its Cancel button (Escape presses it too).
    long long filteredOut() const { return m_filteredOut; }
    int progressMax() const { return m_progressMax; }
    int progressValue() const { return m_progressValue; }
    bool cancelled() const { return m_cancel; }
    bool running() const { return m_running; }
    void cancelPressed();

    // How much work may pass between two commits, and how much time between two yields.
    void setYieldEvery(std::chrono::milliseconds interval) { m_yieldEvery = interval; }

    static QString searchQuery(const QString& criterion);
    static QString criterion(const QString& filter);

    void storeClosing() override;
    void groupCommitted() override { m_committed = m_filteredOut; }

private:
    void run();
    // Narrows the store to the filter's matches; a filter the parser refuses is told and stood in for.
    QString narrow(TaglineStore& store, const QString& filter, Transaction& group);
    void deleteMatches(TaglineStore& store, const QString& criterion, Transaction& group);
    bool findFirst(TaglineStore& store, const QString& criterion, const Pattern& pattern);
    void yieldNow();
    void openProgressWindow();
    void setMainMinimized(bool minimized);
    void stopAfterFailure(const QString& why);

    MainState& m_state;
    UiPort& m_ui;
    const AppFolder& m_folder;
    StoreSession& m_session;
    TaglineModes& m_modes;

    long long m_filteredOut = 0;
    int m_progressMax = 100;
    int m_progressValue = 0;
    bool m_cancel = false;
    QString m_closingMessage;
    bool m_running = false;
    TaglineStore* m_store = nullptr; // the store the run works on; null once it has closed

    long long m_committed = 0; // deletions made durable, by any commit (a yield's too)
    std::chrono::milliseconds m_yieldEvery{100};
    std::chrono::steady_clock::time_point m_lastYield;
};
