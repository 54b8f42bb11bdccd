#pragma once

#include <QString>

struct MainState;
class UiPort;
class StoreSession;
class TaglineModes;
class Editing;
class TaglineStore;

// Search Taglines narrows the main window to the taglines that contain a text; Replace Tagline Text
// rewrites a text in every tagline that holds it.
class SearchReplace {
public:
    SearchReplace(MainState& state, UiPort& ui, StoreSession& session, TaglineModes& modes, Editing& editing)
        : m_state(state), m_ui(ui), m_session(session), m_modes(modes), m_editing(editing) {}

    void SearchTaglines();
    void ReplaceText();
    // A replace is under way (it yields, so other commands can arrive meanwhile).
    bool running() const { return m_running; }

private:
    // Rewrites the occurrences of s in the records of the set, one occurrence per rewrite, adding
    // each rewrite to count and each committed one to kept.
    void rewriteMatches(TaglineStore& store, const QString& s, const QString& n, int& count, int& kept);
    void showSearchError(const QString& pattern);

    MainState& m_state;
    UiPort& m_ui;
    StoreSession& m_session;
    TaglineModes& m_modes;
    Editing& m_editing;
    bool m_running = false;
};
