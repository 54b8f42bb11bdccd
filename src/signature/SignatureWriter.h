#pragma once

#include <QLocale>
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
    // As WriteSignatureFile, telling the user (style 48, path and reason) when the file cannot be
    // written; a failure told already is not told again until a write succeeds (the timer retries
    // every tick). Returns whether the file was written.
    bool writeAndTell(const std::optional<QString>& fourthLine);
    // The next failure is told even if the last one was: a command the user chose always answers.
    void forgetToldFailure() { m_failureTold = false; }
    void GenerateTagline();
    void Save();
    // The system's general date form: short date, blank, long time without the zone; at midnight the date.
    QString dateTimeText() const;
    void setLocale(const QLocale& locale) { m_locale = locale; }

private:
    MainState& m_state;
    UiPort& m_ui;
    const Clock& m_clock;
    StoreSession& m_session;
    QLocale m_locale = QLocale::system();
    bool m_failureTold = false;
};
