/*
 * Holds the toolbar and menu tables, each built once on first use, and fills a new window state's
 * button and menu maps from them. The views and WindowState's constructor read the same tables, so
 * an entry added here gets both a control and its state. An empty key or name is a separator and
 * gets no state.
 */
#include "Layout.h"

#include "MainState.h"

const std::vector<ToolbarEntry>& toolbarLayout() {
    // The fields are filled in order: key, tooltip, hiddenAtStart, toggle. For example, "Random"
    // is a toggle shown at start, while "RandomOn" is a toggle hidden at start, and {} is a
    // separator.
    static const std::vector<ToolbarEntry> entries = {
        {"Save", "Save Signature As"},
        {},
        {"Generate", "Generate A Signature"},
        {},
        {"Name", "Manage Names"},
        {"Email", "Manage E-mail Addresses"},
        {},
        {"Add", "Add A Tagline"},
        {"Delete", "Delete Current Tagline"},
        {"Update", "Update Taglines"},
        {"Refresh", "Refresh Taglines", true},
        {},
        {"Find", "Search Taglines"},
        {"Replace", "Replace Text in Taglines"},
        {"AllTags", "Show All Taglines", true},
        {},
        {"AddFilter", "Add A Tagline Filter"},
        {"Edit", "Edit Filters"},
        {"Filter", "Filter All Taglines"},
        {"Import", "Import Taglines"},
        {"Compact", "Compact Tagline Database"},
        {},
        {"Delay", "Set Tagline Delay"},
        {"Random", "Random Taglines", false, true},
        {"RandomOn", "Random Taglines On", true, true},
        {"Static", "Static Tagline", false, true},
        {"StaticOn", "Static Tagline", true, true},
        {"Disable", "Disable Taglines", false, true},
        {"DisableOn", "Taglines Disabled", true, true},
        {},
        {"Help", "Help"},
    };
    return entries;
}

const std::vector<MenuLayout>& menuLayout() {
    // Each menu lists its name, caption and items; an item's third value marks it disabled at
    // start. mnuRefreshTaglines starts disabled, and reading sig.dat enables it when Network is
    // on.
    static const std::vector<MenuLayout> menus = {
        {"mnuFile", "&File", {{"mnuSaveAs", "&Save Signature As"}, {}, {"mnuExit", "E&xit"}}},
        {"mnuPreferences",
         "&Preferences",
         {{"mnuNames", "N&ame"},
          {"mnuEmail", "&E-mail Address"},
          {},
          {"mnuDateTime", "&Date and Time"},
          {"mnuMinimize", "&Minimize at Startup"},
          {"mnuNetwork", "&Network"}}},
        {"mnuTools",
         "&Tools",
         {{"mnuAddTagline", "Add A &Tagline"},
          {"mnuDeleteTagline", "&Delete Current Tagline"},
          {"mnuUpdateTaglines", "&Update Taglines"},
          {"mnuRefreshTaglines", "&Refresh Taglines", true},
          {"mnuSearchTaglines", "&Search Taglines"},
          {"mnuReplace", "Re&place Tagline Text"},
          {"mnuAllTaglines", "A&ll Taglines", true},
          {"mnuGenerateTagline", "&Generate A Tagline"},
          {},
          {"mnuAddFilter", "&Add A Filter"},
          {"mnuEditFilters", "&Edit Tagline Filters"},
          {"mnuFilter", "&Filter All Taglines"},
          {},
          {"mnuImport", "&Import Taglines"},
          {"mnuExport", "&Export Taglines"},
          {"mnuCompact", "&Compact Tagline Database"}}},
        {"mnuHelp", "&Help", {{"mnuAbout", "&About Quillory"}, {}, {"mnuHelp2", "&Help"}}},
    };
    return menus;
}

// A keyed button starts visible unless hiddenAtStart, and is enabled and not pressed. A named item
// starts enabled unless disabledAtStart, and unchecked. Separators are skipped, so lookups with
// at() succeed only for real entries.
WindowState::WindowState() {
    for (const auto& entry : toolbarLayout())
        if (!entry.key.isEmpty())
            toolbar[entry.key] = ToolButtonState{!entry.hiddenAtStart, true, false};
    // The loop variable menu hides the member of the same name, so the member is reached through
    // this.
    for (const auto& menu : menuLayout())
        for (const auto& entry : menu.items)
            if (!entry.name.isEmpty())
                this->menu[entry.name] = MenuItemState{!entry.disabledAtStart, false};
}
