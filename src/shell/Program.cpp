#include "Program.h"

#include "base/DataFiles.h"
#include "base/StoreError.h"

#include <cstdio>
#include <utility>

namespace {
constexpr int HelpContents = 3;
} // namespace

Program::Program(Dependencies d)
    : m_ui(d.ui), m_clock(d.clock), m_random(d.random), m_appFolder(std::move(d.appFolder)),
      m_settings(m_state, m_appFolder), m_session(m_state, m_ui, std::move(d.storeFiles.open)),
      m_writer(m_state, m_ui, m_clock, m_session), m_modes(m_state, m_ui, m_random, m_session, m_writer),
      m_timer(m_state, m_ui, m_session, m_modes, m_writer), m_editing(m_state, m_ui, m_session, m_modes),
      m_search(m_state, m_ui, m_session, m_modes, m_editing),
      m_names(
          namesConfig(), m_state, m_ui, m_appFolder.path(), [this] { m_modes.RememberStatic(); },
          [this] { followSettings(); }),
      m_emails(
          emailConfig(), m_state, m_ui, m_appFolder.path(), [this] { m_modes.RememberStatic(); },
          [this] { followSettings(); }),
      m_exporter(m_ui, m_session, m_appFolder),
      m_compaction(m_state, m_ui, m_clock, m_session, m_settings, m_appFolder,
                   {[this] {
                        m_mainComesBack = true;
                        m_ui.closeWindow(Window::Main);
                        m_mainComesBack = false;
                    },
                    [this] { LoadMainWindow(); }, [this] { m_ui.showWindow(Window::Main); }},
                   std::move(d.storeFiles.compact)),
      m_importer(m_state, m_ui, m_session, m_appFolder),
      m_filters(m_state, m_ui, m_appFolder, [this] { m_modes.RememberStatic(); }),
      m_purge(m_state, m_ui, m_appFolder, m_session, m_modes), m_helpFile(std::move(d.helpFile)),
      m_commands(makeCommandTable()) {}

std::vector<Program::Command> Program::makeCommandTable() {
    return {
        {"Save", "mnuSaveAs", [this] { m_writer.Save(); }},
        {"Generate", "mnuGenerateTagline", [this] { m_writer.GenerateTagline(); }},
        {"Name", "mnuNames", [this] { Names(); }},
        {"Email", "mnuEmail", [this] { Email(); }},
        {"Random", nullptr, [this] { m_modes.RememberRandomCommand(); }},
        {"Static", nullptr, [this] { m_modes.RememberStatic(); }},
        {"Disable", nullptr, [this] { m_modes.RememberDisable(); }},
        {"Add", "mnuAddTagline", [this] { m_editing.AddTagline(); }},
        {"Delete", "mnuDeleteTagline", [this] { m_editing.DeleteTagline(); }},
        {"Update", "mnuUpdateTaglines", [this] { m_editing.UpdateTaglines(); }},
        {"Refresh", "mnuRefreshTaglines", [this] { m_editing.RefreshTaglinesCommand(); }},
        {"Find", "mnuSearchTaglines", [this] { m_search.SearchTaglines(); }},
        {"Replace", "mnuReplace", [this] { m_search.ReplaceText(); }},
        {"AllTags", "mnuAllTaglines", [this] { m_editing.AllTaglines(); }},
        {"AddFilter", "mnuAddFilter", [this] { m_filters.AddFilter(); }},
        {"Edit", "mnuEditFilters", [this] { m_filters.EditFilters(); }},
        {"Filter", "mnuFilter", [this] { m_purge.FilterTaglines(); }},
        {"Import", "mnuImport", [this] { m_importer.Import(); }},
        {"Compact", "mnuCompact", [this] { compactUnlessBusy(); }},
        {"Delay", nullptr, [this] { m_timer.ShowDelayBox(); }},
        {"Help", "mnuHelp2", [this] { DoHelp(); }},
        {nullptr, "mnuExport", [this] { m_exporter.Export(); }},
        {nullptr, "mnuAbout", [this] { ShowAboutBox(); }},
        {nullptr, "mnuExit", [this] { Exit(); }},
        {nullptr, "mnuDateTime", [this] { ToggleDateTime(); }},
        {nullptr, "mnuMinimize", [this] { ToggleMinimizeAtStartup(); }},
        {nullptr, "mnuNetwork", [this] { ToggleNetwork(); }},
    };
}

void Program::compactUnlessBusy() {
    const char* busy = m_purge.running()      ? "the taglines are being filtered"
                       : m_importer.running() ? "taglines are being imported"
                       : m_search.running()   ? "text is being replaced in the taglines"
                                              : nullptr;
    if (busy) {
        m_ui.messageBox(QStringLiteral("The Tagline database cannot be compacted while %1. Compact it once that "
                                       "has ended.")
                            .arg(QLatin1String(busy)),
                        MsgStyle::Exclamation, QStringLiteral("Compacting the Tagline Database"));
        return;
    }
    m_compaction.CompactTaglines();
    m_ui.closeWindow(Window::Compact);
}

void Program::toolbarClicked(const QString& key) {
    for (const Command& command : m_commands)
        if (command.toolbarKey && key == QLatin1String(command.toolbarKey))
            return guarded(command.operation);
}

void Program::menuClicked(const QString& item) {
    for (const Command& command : m_commands)
        if (command.menuItem && item == QLatin1String(command.menuItem))
            return guarded(command.operation);
}

void Program::guarded(const std::function<void()>& operation) {
    ++m_guardedDepth;
    try {
        operation();
    } catch (const StoreError& error) {
        // An error no operation handled: the program goes on, as the command's own steps allow; a write
        // that was refused is never dropped in silence.
        if (StoreSession::isWriteFailure(error))
            m_session.tellWriteFailure(error);
        else if (error.number() == ErrorNo::NoStore)
            m_ui.messageBox(error.detail(), MsgStyle::Exclamation);
        else
            std::fprintf(stderr, "quillory: %d %s\n", error.number(), qPrintable(error.text()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillory: %s\n", error.what());
    }
    --m_guardedDepth;
    followSettings();
    m_ui.setMousePointer(Pointer::Default);
}

void Program::storeEvent(const std::function<void(TaglineStore&)>& action) {
    guarded([&] {
        TaglineStore* store = m_session.store();
        if (!store)
            return;
        try {
            action(*store);
        } catch (const StoreError& error) {
            m_session.showDataError(error);
        }
    });
}

void Program::navigate(Navigation::Step step) {
    storeEvent([step](TaglineStore& store) { Navigation::step(store, step); });
}

void Program::rowChosen(long long row) {
    storeEvent([row](TaglineStore& store) { Navigation::goToRow(store, row); });
}

// The texts for searching are read only now, so that reading them never delays the window.
void Program::mainWindowDrawn() {
    if (TaglineStore* store = m_session.store())
        store->loadTextsInBackground();
}

void Program::taglineEdited(const QString& text) {
    if (TaglineStore* store = m_session.store())
        store->setFieldText(text);
}

void Program::taglineGotFocus() {
    m_state.taglineTakesFocus();
    followSettings();
}

void Program::taglineLostFocus() {
    m_state.window.taglineFocused = false;
}

void Program::timerTick() {
    guarded([this] { m_timer.Timer1Tick(); });
}

void Program::delayBoxChosen(const QString& text) {
    m_timer.delayBoxChosen(text);
    followSettings();
}

void Program::followSettings() {
    if (!m_settingsFollow || m_closing || m_guardedDepth > 0 || !m_settings.changed())
        return;
    try {
        m_settings.WriteSettings();
        m_settingsFailureTold = false;
    } catch (const StoreError& error) {
        if (!std::exchange(m_settingsFailureTold, true))
            tellSettingsNotSaved(error);
    }
}

void Program::tellSettingsNotSaved(const StoreError& error) {
    m_ui.messageBox(QStringLiteral("Quillory could not save its settings to\n%1\n\n%2")
                        .arg(m_appFolder.filePath(DataFiles::Settings), error.detail()),
                    MsgStyle::Exclamation);
}

void Program::StartUp() {
    m_appFolder.makeCurrent();
    // The store's record set is read on the other core while the splash and the main window are made.
    m_session.openAhead(DataFiles::Store);
    m_ui.showWindow(Window::Splash);
    m_ui.yield();
    LoadMainWindow();
    m_ui.yield();
    m_ui.closeWindow(Window::Splash);
    m_ui.showWindow(Window::Main);
}

void Program::LoadMainWindow() {
    m_state.window = WindowState();
    m_closing = false;
    try {
        m_random.seed(static_cast<quint64>(m_clock.now().toMSecsSinceEpoch()));
        m_appFolder.makeCurrent();
        m_session.open(DataFiles::Store);
        try {
            m_settings.ReadSettings();
        } catch (const StoreError& error) {
            // Loading ends here as after a bad line, but a file that is there and cannot be read, or one
            // that cannot be made, is told; the defaults are on show.
            if (error.number() == ErrorNo::PathFileAccess)
                m_ui.messageBox(QStringLiteral("Quillory cannot save its settings to %1: %2\n\nIt starts with the "
                                               "default settings.")
                                    .arg(m_appFolder.filePath(DataFiles::Settings), error.detail()),
                                MsgStyle::Exclamation);
            if (error.number() == ErrorNo::FileNotFound)
                m_ui.messageBox(QStringLiteral("The settings were not read from %1: %2\n\nThe file is left as it "
                                               "is: settings changed now are not saved to it.")
                                    .arg(m_appFolder.filePath(DataFiles::Settings), error.detail()),
                                MsgStyle::Exclamation);
            throw;
        }
        m_ui.yield();
        m_ui.closeWindow(Window::Splash);
        m_ui.yield();
        // The count in sig.dat may be stale (another copy, an edit by hand): the pick of a stored Random
        // mode uses the store's real count, so it neither fails nor names a record outside the store.
        m_session.TotalRecords();
        m_modes.ApplyTaglineMode();
        m_ui.yield();
        m_editing.RefreshTaglines();
        m_ui.yield();
    } catch (const std::exception&) {
        // A bad settings line or a failed step ends the loading quietly; the window still shows.
    }
    m_settings.takeAsWritten();
    m_settingsFollow = true;
    m_ui.render();
}

void Program::Exit() {
    m_ui.closeWindow(Window::Main);
}

bool Program::MainWindowClosing() {
    if (m_closing)
        return true;
    // An open list manager's list is saved as its Exit would, before sig.dat names what was chosen in it.
    if (!m_mainComesBack)
        for (ListManager* list : {&m_names, &m_emails, &m_filters.window()})
            if (m_ui.isWindowOpen(list->config().window) && !list->saveBeforeMainCloses())
                return false;
    m_closing = true;
    m_settingsFollow = false;
    m_importer.Cancel();
    guarded([this] { TheEnd(); });
    m_session.close();
    m_ui.closeWindow(Window::Import); // its run needs the store, which is closed now
    // Windows that need no store stay open while the main window closes only to come back.
    if (!m_mainComesBack)
        for (Window window : {Window::About, Window::Names, Window::Email, Window::Filters})
            m_ui.closeWindow(window);
    return true;
}

void Program::TheEnd() {
    // Each step runs whatever the one before it met: the user's settings are never lost because the
    // signature could not be written or the store could not be read. The edit in progress is saved (or
    // its refusal told) first, so that the signature and the store agree on the tagline.
    const QString inBox = m_session.store() ? m_session.store()->fieldText() : QString();
    try {
        m_session.saveEditOrTell();
    } catch (const StoreError& error) {
        m_session.tellWriteFailure(error, inBox);
        // Told as lost: no later attempt while the program closes writes it behind the message's back.
        m_session.store()->discardEdit();
    }
    std::optional<QString> fourth;
    if (!m_state.run.disableFlag) {
        try {
            fourth = m_session.currentTagline();
        } catch (const StoreError&) {
            // The record went away under us (another copy deleted it): the fallback line stands in.
        }
        if (!fourth)
            fourth = QStringLiteral("Quillory: Handcrafted with only the finest source code.");
    }
    m_writer.forgetToldFailure();
    m_writer.writeAndTell(fourth);
    try {
        m_session.TotalRecords();
    } catch (const StoreError&) {
    }
    try {
        m_settings.WriteSettings();
    } catch (const StoreError& error) {
        tellSettingsNotSaved(error);
    }
}

void Program::ToggleDateTime() {
    bool& checked = m_state.item("mnuDateTime").checked;
    checked = !checked;
}

void Program::ToggleMinimizeAtStartup() {
    bool& checked = m_state.item("mnuMinimize").checked;
    checked = !checked;
    m_session.TotalRecords();
    try {
        m_settings.WriteSettings();
    } catch (const StoreError& error) {
        m_ui.messageBox(QStringLiteral("The Minimize at Startup setting was not saved: %1").arg(error.text()),
                        MsgStyle::Exclamation);
    }
}

void Program::ToggleNetwork() {
    bool& checked = m_state.item("mnuNetwork").checked;
    checked = !checked;
    m_state.button("Refresh").visible = checked;
    m_state.item("mnuRefreshTaglines").enabled = checked;
}

void Program::DoHelp() {
    m_appFolder.makeCurrent();
    m_ui.showHelp(m_helpFile.isEmpty() ? DataFiles::Help : m_helpFile, HelpContents);
}

void Program::ShowAboutBox() {
    m_ui.showWindow(Window::About);
}
