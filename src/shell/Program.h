#pragma once

#include "base/AppFolder.h"
#include "base/Clock.h"
#include "base/MainState.h"
#include "base/Settings.h"
#include "base/UiPort.h"
#include "editing/Editing.h"
#include "filters/FilterManager.h"
#include "filters/Purge.h"
#include "import/Importer.h"
#include "lists/ListManager.h"
#include "search/SearchReplace.h"
#include "session/Navigation.h"
#include "session/StoreSession.h"
#include "signature/RegenerationTimer.h"
#include "signature/SignatureWriter.h"
#include "signature/TaglineModes.h"
#include "transfer/Compaction.h"
#include "transfer/Exporter.h"

#include <QString>
#include <functional>
#include <vector>

// The main window's logic at the top: it owns the units of every subsystem and wires them, holds the
// command table, start-up, shut-down, the preference toggles, help and About. Views forward user
// events here and render `state()` afterwards; nothing here knows a widget.
class Program {
public:
    struct Dependencies {
        UiPort& ui;
        Clock& clock;
        RandomSource& random;
        QString appFolder;
        StoreFiles storeFiles;
        // Where Help reads from; the help file of the program folder when empty.
        QString helpFile = {};
    };

    explicit Program(Dependencies dependencies);

    MainState& state() { return m_state; }
    const MainState& state() const { return m_state; }
    TaglineStore* store() { return m_session.store(); }
    const QString& appFolder() const { return m_appFolder.path(); }

    Settings& settings() { return m_settings; }
    StoreSession& session() { return m_session; }
    SignatureWriter& writer() { return m_writer; }
    TaglineModes& modes() { return m_modes; }
    RegenerationTimer& timer() { return m_timer; }
    Editing& editing() { return m_editing; }
    SearchReplace& search() { return m_search; }
    ListManager& names() { return m_names; }
    ListManager& emails() { return m_emails; }
    Exporter& exporter() { return m_exporter; }
    Compaction& compaction() { return m_compaction; }
    Importer& importer() { return m_importer; }
    FilterManager& filters() { return m_filters; }
    Purge& purge() { return m_purge; }

    // Start-up and shut-down.
    void StartUp();
    void LoadMainWindow();
    // Every closing of the main window runs this once; the view calls it from its close event. False
    // when the window stays open: a list manager's list could not be saved and the user keeps it.
    bool MainWindowClosing();
    void TheEnd();
    void Exit();

    // Event entry points for the views: each runs its work inside the program's error boundary.
    void toolbarClicked(const QString& key);
    void menuClicked(const QString& item);
    // Navigation and edits of the bound views; an engine error shows the data error message.
    void storeEvent(const std::function<void(TaglineStore&)>& action);
    // The navigator's buttons, and a row the grid's click, arrow or Page key asks for.
    void navigate(Navigation::Step step);
    void rowChosen(long long row);
    // The main window has been drawn (or shown minimized): what waits for the first paint may start.
    void mainWindowDrawn();
    void taglineEdited(const QString& text);
    void taglineGotFocus();
    void taglineLostFocus();
    void timerTick();
    void delayBoxChosen(const QString& text);
    void delayBoxEdited(const QString& text) { m_state.window.delayBoxText = text; }
    // Runs an operation so that no error escapes it; the program always goes on running.
    void guarded(const std::function<void()>& operation);

    // Preferences.
    void ToggleDateTime();
    void ToggleMinimizeAtStartup();
    void ToggleNetwork();

    // Help and About.
    void DoHelp();
    void ShowAboutBox();

    // Name and e-mail address lists.
    void Names() { m_names.Open(); }
    void Email() { m_emails.Open(); }

private:
    struct Command {
        const char* toolbarKey;
        const char* menuItem;
        std::function<void()> operation;
    };
    std::vector<Command> makeCommandTable();
    // Writes sig.dat when one of its values has changed since it was last written, so that quillory-sig
    // follows the window at once and a closing from outside loses nothing; not inside a command, which
    // is followed once it has ended.
    void followSettings();
    void tellSettingsNotSaved(const StoreError& error);
    // Compact Taglines, unless a bulk command is still at work on the store in a yield: the compaction
    // closes the store under it, and the command would end without a word.
    void compactUnlessBusy();

    UiPort& m_ui;
    Clock& m_clock;
    RandomSource& m_random;
    AppFolder m_appFolder;
    MainState m_state;
    Settings m_settings;
    StoreSession m_session;
    SignatureWriter m_writer;
    TaglineModes m_modes;
    RegenerationTimer m_timer;
    Editing m_editing;
    SearchReplace m_search;
    ListManager m_names;
    ListManager m_emails;
    Exporter m_exporter;
    Compaction m_compaction;
    Importer m_importer;
    FilterManager m_filters;
    Purge m_purge;
    QString m_helpFile;
    std::vector<Command> m_commands;
    bool m_closing = false;
    bool m_settingsFollow = false; // from the end of a loading until the closing
    bool m_settingsFailureTold = false;
    int m_guardedDepth = 0;
    bool m_mainComesBack = false; // closed by a compaction, which loads it again
};
