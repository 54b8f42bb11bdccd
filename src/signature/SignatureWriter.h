#pragma once

#include <QString>
#include <optional>

struct MainState;
class UiPort;
class Clock;
class StoreSession;

// The one writer of the signature file, and the two commands that call it directly.
class SignatureWriter {
public:
    SignatureWriter(MainState& state, UiPort& ui, const Clock& clock, StoreSession& session)
        : m_state(state), m_ui(ui), m_clock(clock), m_session(session) {}

    // Four lines: blank, name (+ date and time), address, and the fourth line when there is one.
    // A file that cannot be written throws 75 with the reason.
    void WriteSignatureFile(const std::optional<QString>& fourthLine);
    void GenerateTagline();
    void Save();
    QString dateTimeText() const;

private:
    MainState& m_state;
    UiPort& m_ui;
    const Clock& m_clock;
    StoreSession& m_session;
};
