#pragma once

#include "base/UiPort.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MainState;

// What tells the names manager and the e-mail manager apart.
struct ListConfig {
    Window window;
    QString windowName; // frmNames, frmEmail
    QString caption;
    QString textBoxName;
    QString initialText;
    QString listName;
    QString fileName;
    int panel; // 0: the list sets no panel (the filter list), so a click only selects
    QString notChosen;
    QString what; // how a message names the list
};

const ListConfig& namesConfig();
const ListConfig& emailConfig();

// The entries of a list file in display order: sorted without regard to case by the locale's
// collation, the way a sorted list box keeps them.
class ListManager {
public:
    // beforeOpen runs at every opening, before the window shows (the program switches to Static there);
    // panelSet after each change the list may have made to its status panel (the program saves it).
    ListManager(const ListConfig& config, MainState& state, UiPort& ui, const QString& appFolder,
                std::function<void()> beforeOpen, std::function<void()> panelSet = {});

    // How the entries last changed, so that a view redraws the one row an Add or a Remove changed
    // rather than the whole list.
    struct Change {
        enum Kind { Reset, Inserted, Removed };
        quint64 serial = 0;
        Kind kind = Reset;
        qsizetype row = -1;
    };

    const ListConfig& config() const { return m_config; }
    const QStringList& entries() const { return m_entries; }
    const Change& lastChange() const { return m_change; }
    int selected() const { return m_selected; }
    const QString& text() const { return m_text; }
    bool addEnabled() const { return m_addEnabled; }
    bool removeEnabled() const { return m_removeEnabled; }

    // The Names and Email commands: shows the window, loading the list only when it is not open.
    void Open();
    // Every load of the window.
    void Load();
    void textChanged(const QString& text);
    void textGotFocus();
    void Add();
    // A click on the list; -1 when the click selected nothing.
    void Choose(int index);
    void Remove();
    void Clear();
    // Writes the file and closes the window; a file that cannot be written keeps the window open.
    void Exit();
    // The main window is closing with this window open: the list is saved as Exit saves it. False when
    // it could not be and the user keeps the program open to try again.
    bool saveBeforeMainCloses();

    // Where an entry goes among sorted entries: after every entry that sorts equal to it.
    static qsizetype sortedPlace(const QStringList& entries, const QString& entry);
    // The lines in display order, equal ones in the order given: what inserting each in turn at its
    // sortedPlace makes, in O(n log n).
    static QStringList sorted(const QStringList& lines);

private:
    QString filePath() const;
    // Writes the list as Exit does; the reason when the file could not be written.
    std::optional<QString> save();
    void changed(Change::Kind kind, qsizetype row = -1) { m_change = {m_change.serial + 1, kind, row}; }
    bool hasPanel() const { return m_config.panel > 0; }
    QString& panel();
    void setPanel(const QString& text);

    const ListConfig& m_config;
    MainState& m_state;
    UiPort& m_ui;
    QString m_appFolder;
    std::function<void()> m_beforeOpen;
    std::function<void()> m_panelSet;
    QStringList m_entries;
    Change m_change;
    int m_selected = -1;
    QString m_text;
    bool m_addEnabled = true;
    bool m_removeEnabled = true;
    // The file is there but could not be read: Exit leaves it as it is rather than write the window's
    // few entries over the user's list.
    bool m_fileUnread = false;
};
