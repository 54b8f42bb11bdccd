#pragma once

#include <QString>

struct MainState;
class UiPort;
class StoreSession;
class SignatureWriter;
class TaglineModes;

// Timer1 and the delay box: in Random mode a new tagline is picked and written when the delay is due.
class RegenerationTimer {
public:
    RegenerationTimer(MainState& state, UiPort& ui, StoreSession& session, TaglineModes& modes, SignatureWriter& writer)
        : m_state(state), m_ui(ui), m_session(session), m_modes(modes), m_writer(writer) {}

    void Timer1Tick();
    void ShowDelayBox();
    // Click, double-click or leaving the delay box.
    void delayBoxChosen(const QString& text);
    // The working delay in ticks of 10 s; a delay that is not a number throws 13.
    int ticksNeeded() const;

private:
    MainState& m_state;
    UiPort& m_ui;
    StoreSession& m_session;
    TaglineModes& m_modes;
    SignatureWriter& m_writer;
};
