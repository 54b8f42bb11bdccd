#pragma once

#include "AppFolder.h"

#include <QStringList>
#include <functional>
#include <vector>

struct MainState;

// sig.dat: one value a line in a fixed order, read into and written from the main window state.
// Failures throw StoreError (62 for a file that ends early, 13 for a flag that is not a flag).
class Settings {
public:
    Settings(MainState& state, const AppFolder& appFolder) : m_state(state), m_appFolder(appFolder) {}

    // Reading stops at a line it cannot read; the lines after it are kept, and every later write puts
    // each back as it was while the program has not set that value since. A file that is there but
    // cannot be read at all (53) is never written over: WriteSettings then leaves it as it is.
    // Without createIfMissing a missing sig.dat is 53 and nothing is written (quillory-sig).
    void ReadSettings(bool createIfMissing = true);
    void WriteSettings();
    void WriteDefaultSettings();
    // The file is taken to hold what the state holds now (after a load); `changed` then tells whether a
    // write would give other lines than the last write, or its attempt, did.
    void takeAsWritten() { m_written = fileLines(); }
    bool changed() const { return !m_fileUnread && fileLines() != m_written; }
    // The state a new sig.dat would give, when none can be read or made, or before there is a folder
    // to hold one (quillory-sig before the window's first start).
    void applyDefaults();
    // Whether the sig.dat in `folder` has Network on, read without touching the current folder.
    static bool networkOn(const AppFolder& folder);

private:
    // Applies lines 1 to 10 in order, each as soon as it is read.
    void applyLines(const std::function<const QString&()>& next);
    // The ten value lines as the state holds them now, and as a new sig.dat holds them.
    QStringList valueLines() const;
    QStringList defaultLines() const;
    // The thirteen lines WriteSettings writes for the state as it is.
    QStringList fileLines() const;

    struct Unread {
        qsizetype index;
        QString line;      // as the file held it
        QString stateThen; // what the state held for it when reading stopped
    };

    MainState& m_state;
    const AppFolder& m_appFolder;
    std::vector<Unread> m_unread;
    bool m_fileUnread = false;
    QStringList m_written;
};
