#pragma once

#include "Clock.h"
#include "MainState.h"
#include "UiPort.h"
#include "lists/ListManager.h"
#include "store/TaglineStore.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class StoreError;

// The main window's logic: its state, the command table and every named operation of the program.
// Views forward user events here and render `state()` afterwards; nothing here knows a widget.
class Program : public StoreObserver {
public:
    using StoreOpener = std::function<std::unique_ptr<TaglineStore>(const QString& path)>;
    struct Dependencies {
        UiPort& ui;
        Clock& clock;
        RandomSource& random;
        QString appFolder;
        StoreOpener openStore;
    };

    explicit Program(Dependencies dependencies);
    ~Program() override;

    MainState& state() { return m_state; }
    const MainState& state() const { return m_state; }
    TaglineStore* store() { return m_store.get(); }
    const QString& appFolder() const { return m_appFolder; }

    // Start-up and shut-down.
    void StartUp();
    void LoadMainWindow();
    // Every closing of the main window runs this once; the view calls it from its close event.
    void MainWindowClosing();
    void TheEnd();
    void Exit();

    // Event entry points for the views: each runs its work inside the program's error boundary.
    void toolbarClicked(const QString& key);
    void menuClicked(const QString& item);
    // Navigation and edits of the bound views; an engine error shows the data error message.
    void storeEvent(const std::function<void(TaglineStore&)>& action);
    void taglineEdited(const QString& text);
    void taglineGotFocus();
    void timerTick();
    void delayBoxChosen(const QString& text);
    void delayBoxEdited(const QString& text) { m_state.window.delayBoxText = text; }
    // Runs an operation so that no error escapes it; the program always goes on running.
    void guarded(const std::function<void()>& operation);

    // Settings and preferences.
    void ReadSettings();
    void WriteSettings();
    void WriteDefaultSettings();
    void ToggleDateTime();
    void ToggleMinimizeAtStartup();
    void ToggleNetwork();

    // Help and About.
    void DoHelp();
    void ShowAboutBox();
    void SelectAllText();

    // The store's recount and its notifications.
    void TotalRecords();
    void storeBusy() override;
    void currentChanged() override;
    void showDataError(const StoreError& error);

    // Signature file.
    void WriteSignatureFile(const std::optional<QString>& fourthLine);
    void GenerateTagline();
    void Save();
    QString dateTimeText() const;

    // Tagline modes.
    void RememberRandom();
    void RememberStatic();
    void RememberDisable();
    void ApplyTaglineMode();
    int PickRandomTagline();

    // Timed regeneration.
    void ShowDelayBox();
    void Timer1Tick();
    int ticksNeeded() const;

    // Editing the store.
    void AddTagline();
    void DoUpdate();
    void DeleteTagline();
    void UpdateTaglines();
    void RefreshTaglines();
    void AllTaglines();
    // The toolbar's Random and Refresh: as the operations, telling the user when no pick was possible.
    void RememberRandomCommand();
    void RefreshTaglinesCommand();

    // Name and e-mail address lists.
    void Names();
    void Email();
    ListManager& names() { return m_names; }
    ListManager& emails() { return m_emails; }

    // Commands whose windows and runs come later; they do nothing yet.
    void SearchTaglines() {}
    void ReplaceText() {}
    void AddFilter() {}
    void EditFilters() {}
    void FilterTaglines() {}
    void Import() {}
    void CompactTaglines() {}
    void Export() {}

    // The text of status panel 3 for a count.
    static QString totalText(const QString& count);
    // A number as sig.dat writes it: sign place, digits, one trailing space.
    static QString numberForm(long long value);
    // The number a text starts with, as the count line is read: " 12 " is 12, a word is 0.
    static long long leadingNumber(const QString& text);

private:
    struct Command {
        const char* toolbarKey;
        const char* menuItem;
        void (Program::*operation)();
    };
    static const std::vector<Command>& commandTable();

    void makeAppFolderCurrent();
    TaglineStore& requireStore();
    long long keptCount() const;
    void tellIfPickFailed(const StoreError& error);
    void openStore();
    void giveTaglineFocus();
    void setCount(long long count);
    std::optional<QString> currentTagline() const;
    void setModeButtons(const QString& litKey);
    void enterMode(const QString& modeText, bool* flag);
    void openList(ListManager& list);

    UiPort& m_ui;
    Clock& m_clock;
    RandomSource& m_random;
    QString m_appFolder;
    StoreOpener m_openStore;
    MainState m_state;
    std::unique_ptr<TaglineStore> m_store;
    ListManager m_names;
    ListManager m_emails;
    bool m_closing = false;
};
