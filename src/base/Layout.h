#pragma once

#include <QString>
#include <vector>

// The main window's toolbar and menus as data: the views build themselves from these tables and
// the state starts from them.
struct ToolbarEntry {
    QString key; // empty for a separator
    QString tooltip;
    bool hiddenAtStart = false;
    bool toggle = false; // shows a state (pressed or not) besides running its command
};

struct MenuEntry {
    QString name; // empty for a separator
    QString caption;
    bool disabledAtStart = false;
};

struct MenuLayout {
    QString name;
    QString caption;
    std::vector<MenuEntry> items;
};

const std::vector<ToolbarEntry>& toolbarLayout();
const std::vector<MenuLayout>& menuLayout();
