#pragma once

#include "AppFolder.h"

struct MainState;

// sig.dat: one value a line in a fixed order, read into and written from the main window state.
// Failures throw StoreError (62 for a file that ends early, 13 for a flag that is not a flag).
class Settings {
public:
    Settings(MainState& state, const AppFolder& appFolder) : m_state(state), m_appFolder(appFolder) {}

    void ReadSettings();
    void WriteSettings();
    void WriteDefaultSettings();

private:
    MainState& m_state;
    const AppFolder& m_appFolder;
};
