#pragma once

#include <QString>

struct MainState;
class UiPort;
class RandomSource;
class StoreSession;
class SignatureWriter;
class StoreError;

// Random, Static and Disable: the mode text, the three flags, the six mode buttons, and the random
// pick that Random mode and the timer share.
class TaglineModes {
public:
    TaglineModes(MainState& state, UiPort& ui, RandomSource& random, StoreSession& session, SignatureWriter& writer)
        : m_state(state), m_ui(ui), m_random(random), m_session(session), m_writer(writer) {}

    void RememberRandom();
    void RememberStatic();
    void RememberDisable();
    void ApplyTaglineMode();
    int PickRandomTagline();

    // The toolbar's Random: as RememberRandom, telling the user when no pick was possible.
    void RememberRandomCommand();
    // Says why Random mode could not pick, when that is what the error means.
    void tellIfPickFailed(const StoreError& error);

private:
    void setModeButtons(const QString& active);
    void enterMode(const QString& modeText, bool* flag);

    MainState& m_state;
    UiPort& m_ui;
    RandomSource& m_random;
    StoreSession& m_session;
    SignatureWriter& m_writer;
};
