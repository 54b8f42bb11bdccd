#pragma once

#include <QString>
#include <array>
#include <map>
#include <optional>

struct ToolButtonState {
    bool visible = true;
    bool enabled = true;
    bool pressed = false;
    bool operator==(const ToolButtonState&) const = default;
};

struct MenuItemState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const MenuItemState&) const = default;
};

// What outlives a closing and reloading of the main window.
struct RunState {
    QString signaturePath;
    // Until the first recount the count is the text read from sig.dat; afterwards a number.
    QString countText;
    std::optional<long long> count;
    QString modeText;
    bool randomFlag = false;
    bool staticFlag = false;
    bool disableFlag = false;
    QString delayValue; // the stored delay, in minutes, as text
    QString lastSearchText;
    long long tickCounter = 0;
    int pick = 0; // the last random pick p
};

// What every load of the main window rebuilds from scratch.
struct WindowState {
    WindowState();

    std::array<QString, 5> panel{}; // status panels 1 to 4; index 0 unused
    bool panel4Visible = false;
    std::map<QString, ToolButtonState> toolbar;
    std::map<QString, MenuItemState> menu;
    QString delayBoxText = QStringLiteral("cboDelayTags");
    bool delayBoxVisible = false;
    QString lblDelayMe; // the working delay the timer reads
    QString lblElapsed = QStringLiteral(":05");
    bool minimized = false;
    bool taglineFocused = false; // the user is in txtTagline
    bool gridEnabled = true;     // DBGrid1 takes no input while an import runs
    int searchTotal = 0;
};

struct MainState {
    RunState run;
    WindowState window;

    ToolButtonState& button(const QString& key) { return window.toolbar.at(key); }
    MenuItemState& item(const QString& name) { return window.menu.at(name); }
    QString& panel(int index) { return window.panel.at(index); }
    const QString& panel(int index) const { return window.panel.at(index); }

    // The delay box's text becomes the stored delay and the box hides; the working delay stays.
    void takeDelayBoxText();
    // txtTagline's got-focus steps.
    void taglineTakesFocus();
    // The whole store is on show again: the search's total and Show All Taglines go.
    void searchEnded();
};

// The texts the program shows in fixed places.
namespace Text {
inline const QString RandomMode = QStringLiteral("Random Taglines");
inline const QString StaticMode = QStringLiteral("Static Tagline");
inline const QString DisableMode = QStringLiteral("Disable Taglines");
inline const QString TotalPrefix = QStringLiteral("Total Taglines: ");
inline const QString InitialTaglineBox = QStringLiteral("Quillory:  Hand-crafted using only the finest code.");

// The text of status panel 3 for a count.
QString totalText(const QString& count);
} // namespace Text

// A number as sig.dat writes it: sign place, digits, one trailing space.
QString numberForm(long long value);
// The number a text starts with, as the count line is read: " 12 " is 12, a word is 0.
long long leadingNumber(const QString& text);
