#pragma once

struct MainState;
class UiPort;
class StoreSession;
class TaglineModes;

// The commands that change the store one tagline at a time, and the two that show it afresh.
class Editing {
public:
    Editing(MainState& state, UiPort& ui, StoreSession& session, TaglineModes& modes)
        : m_state(state), m_ui(ui), m_session(session), m_modes(modes) {}

    void AddTagline();
    // Stores the pending new record; a duplicate is told and abandoned. True when it was stored.
    // Any other failure ends it without a word, or, when the caller asks, is passed on.
    bool DoUpdate(bool passOnFailures = false);
    void DeleteTagline();
    void UpdateTaglines();
    void RefreshTaglines();
    void AllTaglines();
    // Refresh run as a command: as RefreshTaglines, telling the user when Random mode could not pick.
    void RefreshTaglinesCommand();

private:
    MainState& m_state;
    UiPort& m_ui;
    StoreSession& m_session;
    TaglineModes& m_modes;
};
