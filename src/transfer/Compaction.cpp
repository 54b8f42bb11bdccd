#include "Compaction.h"

#include "base/AppFolder.h"
#include "base/Clock.h"
#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/Settings.h"
#include "base/StoreError.h"
#include "base/UiPort.h"
#include "session/StoreSession.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <optional>

namespace {

// The compacted copy an earlier version wrote beside the store; compacting in place needs none.
const QString StrayCopy = QStringLiteral("tagsnew.mdb");
const QString CompactionTitle = QStringLiteral("Compacting the Tagline Database");
const QString Ask =
    QStringLiteral("Compacting the Tagline database reduces the size of the database and speeds up Tagline searches.  "
                   "Size reductions of over 20% are not uncommon with frequently edited databases.  While Quillory is "
                   "Compacting the database, it will require all of your computers resources, since it will be reading "
                   "and writing to your hard  drive.") +
    QLatin1Char('\n') + QStringLiteral("     ") + QLatin1Char('\n') +
    QStringLiteral("Do you wish to continue at this time?");

// Sizes show as the signed 32-bit numbers they always were.
QString bytes(qint64 size) {
    return QString::number(static_cast<qint32>(size)) + QStringLiteral(" Bytes");
}

QString hoursMinutesSeconds(qint64 seconds) {
    return QTime(0, 0).addSecs(static_cast<int>(std::max<qint64>(seconds, 0))).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

Compaction::Compaction(MainState& state, UiPort& ui, Clock& clock, StoreSession& session, Settings& settings,
                       const AppFolder& appFolder, MainWindow mainWindow, Compactor compact)
    : m_state(state), m_ui(ui), m_clock(clock), m_session(session), m_settings(settings), m_appFolder(appFolder),
      m_mainWindow(std::move(mainWindow)), m_compact(std::move(compact)) {}

void Compaction::CompactTaglines() {
    m_session.TotalRecords();
    if (m_ui.messageBox(Ask, MsgStyle::InformationOkCancel, CompactionTitle) != MsgStyle::AnswerOk)
        return;
    try {
        m_settings.WriteSettings();
    } catch (const StoreError& error) {
        m_ui.messageBox(QStringLiteral("The Tagline database was not compacted: the settings could not be saved "
                                       "to %1.\n\n%2")
                            .arg(m_appFolder.filePath(DataFiles::Settings), error.text()),
                        MsgStyle::Exclamation, CompactionTitle);
        return;
    }
    m_state.run.staticFlag = true;
    LoadCompactWindow();
}

void Compaction::LoadCompactWindow() {
    m_window = CompactWindowState();
    m_window.lblElapsed = QStringLiteral("Previous ") + m_state.window.lblElapsed;
    m_ui.keepMainWindowForReload();
    // Shown before the main window closes, so that the program always has a window open and the
    // desktop does not end it in between.
    m_ui.showWindow(Window::Compact);
    m_ui.yield();
    m_mainWindow.close();
    m_ui.yield();
    std::optional<QString> elapsed;
    try {
        elapsed = compactStoreFile();
    } catch (const StoreError& error) {
        m_window.lblTime = QStringLiteral("The Tagline Database was not compacted.");
        m_ui.render(); // drawn now: the box below would keep "Working..." on show
        m_ui.yield();
        m_ui.messageBox(
            QStringLiteral("The Tagline database was not compacted and has not been changed.\n\n%1").arg(error.text()),
            MsgStyle::Exclamation, CompactionTitle);
    }
    m_ui.yield();
    m_mainWindow.load();
    if (elapsed)
        m_state.window.lblElapsed = *elapsed;
    m_ui.yield();
    m_mainWindow.show();
}

QString Compaction::compactStoreFile() {
    const QDateTime start = m_clock.now();
    m_appFolder.makeCurrent();
    const QFileInfo store(DataFiles::Store);
    if (!store.exists())
        throw StoreError(ErrorNo::FileNotFound, store.absoluteFilePath());
    m_window.lblOriginal = QStringLiteral("Original Tagline Database Size:   ") + bytes(store.size());
    if (QFile::exists(StrayCopy))
        QFile::remove(StrayCopy);
    const CompactedSizes sizes = m_compact(DataFiles::Store);
    m_window.lblTime = QStringLiteral("Finished Compacting Tagline Database.");
    // The size the compaction started from, which another program may have changed since the label was set.
    m_window.lblOriginal = QStringLiteral("Original Tagline Database Size:   ") + bytes(sizes.before);
    m_window.lblNew = QStringLiteral("New Tagline Database Size:       ") + bytes(sizes.after);
    m_window.lblSavings =
        QStringLiteral("Savings from Compacting:           ") +
        bytes(static_cast<qint32>(sizes.before) - static_cast<qint64>(static_cast<qint32>(sizes.after)));
    m_ui.yield();
    m_ui.yield();
    const QDateTime end = m_clock.now();
    // The clock's whole seconds, as a wall clock shows them: 10:00:00.9 to 10:00:01.1 is a second.
    m_window.lblTime =
        QStringLiteral("Elapsed Time: ") + hoursMinutesSeconds(end.toSecsSinceEpoch() - start.toSecsSinceEpoch());
    return m_window.lblTime;
}
