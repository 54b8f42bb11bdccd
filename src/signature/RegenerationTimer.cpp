#include "RegenerationTimer.h"

#include "SignatureWriter.h"
#include "TaglineModes.h"
#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"

#include <QLocale>
#include <cmath>

void RegenerationTimer::ShowDelayBox() {
    m_state.window.delayBoxVisible = true;
}

void RegenerationTimer::delayBoxChosen(const QString& text) {
    m_state.window.delayBoxText = text;
    m_state.run.delayValue = text;
    m_state.window.delayBoxVisible = false;
    m_state.window.lblDelayMe = m_state.run.delayValue;
}

int RegenerationTimer::ticksNeeded() const {
    const QString delay = m_state.window.lblDelayMe.trimmed();
    bool ok = false;
    double minutes = QLocale::system().toDouble(delay, &ok);
    if (!ok)
        minutes = QLocale::c().toDouble(delay, &ok);
    if (!ok || !std::isfinite(minutes) || std::fabs(minutes * 6) > 2147483647.0)
        throw StoreError(ErrorNo::TypeMismatch, delay);
    // nearbyint rounds an exact half to the even neighbour.
    return static_cast<int>(std::nearbyint(minutes * 6));
}

void RegenerationTimer::Timer1Tick() {
    if (!m_ui.isWindowOpen(Window::Main) || !m_state.run.randomFlag)
        return;
    m_ui.setTimerInterval(10000);
    const int needed = ticksNeeded();
    if (needed == 0)
        m_ui.setTimerInterval(3000);
    RunState& run = m_state.run;
    if (needed == 0 || run.tickCounter >= needed) {
        // A pick moves the record, and a move saves the edit: a half-typed tagline waits for the user.
        if (m_session.editInProgress())
            return;
        try {
            // An edit left in the box is saved before the pick moves away, or its refusal told.
            m_session.saveEditOrTell();
        } catch (const StoreError&) {
            return; // a lock or the disk refused it: it stays in the box for a later tick to write
        }
        int p = 0;
        try {
            p = m_modes.PickRandomTagline();
        } catch (const StoreError& error) {
            if (error.number() == ErrorNo::NoSuchPosition) {
                TaglineStore& store = m_session.requireStore();
                store.setRecordSource(QStringLiteral("Query"));
                m_session.TotalRecords();
                store.MoveFirst();
                m_state.searchEnded();
            }
            return;
        }
        if (m_writer.writeAndTell(p == 10 ? QStringLiteral("Quillory: Hand-crafted using only the finest code.")
                                          : m_session.requireStore().Tagline()))
            run.tickCounter = 0;
        return;
    }
    if (++run.tickCounter == 100)
        m_ui.yield();
}
