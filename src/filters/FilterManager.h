#pragma once

#include "base/AppFolder.h"
#include "lists/ListManager.h"

#include <functional>

struct MainState;
class UiPort;

// The filter list's two editors: the Filter Manager window, which is a list manager that sets no
// panel, and AddFilter, which appends one filter without opening any window.
const ListConfig& filtersConfig();

class FilterManager {
public:
    // beforeOpen runs at every Edit Filters (the program switches to Static there).
    FilterManager(MainState& state, UiPort& ui, const AppFolder& folder, std::function<void()> beforeOpen);

    // frmFilters' logic.
    ListManager& window() { return m_window; }

    // Edit Tagline Filters: switches to Static and shows frmFilters; an open window only comes forward.
    void EditFilters() { m_window.Open(); }
    // Asks for one filter, adds it to filters.dat and rewrites the file without its blank lines.
    void AddFilter();

private:
    UiPort& m_ui;
    const AppFolder& m_folder;
    ListManager m_window;
};
