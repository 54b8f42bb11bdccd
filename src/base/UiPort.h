#pragma once

#include <QString>
#include <functional>
#include <optional>

// The windows the logic asks the desktop to show or close.
enum class Window { Splash, Main, About, Names, Email, Filters, Import, Filtering, Compact };

// Styles of message boxes, as numbers the logic and its tests speak.
namespace MsgStyle {
constexpr int Ok = 0;
constexpr int Stop = 16;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int InformationOkCancel = 65;
constexpr int InformationOkCancelDefaultCancel = 321;
constexpr int ExclamationOkCancelDefaultCancel = 305;
constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;
} // namespace MsgStyle

namespace Pointer {
constexpr int Default = 0;
constexpr int Hourglass = 11;
} // namespace Pointer

struct FileDialogRequest {
    QString title;
    QString filter; // "description|pattern|description|pattern..."
    int flags = 0;
    int filterIndex = 1;
    QString initialName;
};

// Everything the logic needs from the desktop. No widget type crosses it, so the logic
// runs in plain tests against a scripted fake.
class UiPort {
public:
    virtual ~UiPort() = default;

    // Returns the button pressed (MsgStyle::AnswerOk or AnswerCancel). An empty title shows "Quillory".
    virtual int messageBox(const QString& prompt, int style = MsgStyle::Ok, const QString& title = {}) = 0;
    // Cancel gives the empty text, as an empty entry does.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText = {}) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> saveFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> openFileDialog(const FileDialogRequest& request) = 0;

    // Lets waiting repaints, input and timer ticks run, then returns.
    virtual void yield() = 0;
    virtual void beep() = 0;
    virtual void setMousePointer(int pointer) = 0;
    // Shows a help file (relative to the current directory) at the page the command names; 3 is contents.
    virtual void showHelp(const QString& file, int command) = 0;
    virtual void setTimerInterval(int milliseconds) = 0;

    // Loads the window if needed and shows it without blocking; an open window comes forward.
    virtual void showWindow(Window window) = 0;
    // Closing a window that is not open does nothing. Closing the main window runs its closing steps.
    virtual void closeWindow(Window window) = 0;
    virtual bool isWindowOpen(Window window) const = 0;
    // Minimizes a shown window, or returns it to its normal state; a window that is not shown stays so.
    virtual void setWindowMinimized(Window /*window*/, bool /*minimized*/) {}
    // The main window closes next only to be loaded and shown again (a compaction, from inside one of the
    // window's own handlers): the port keeps the window through that closing, until it is shown again.
    virtual void keepMainWindowForReload() {}

    // Keyboard focus to a control of the active window, by its object name. The logic runs the
    // control's got-focus steps itself; the view only moves the focus.
    virtual void setFocus(const QString& control) = 0;
    // The whole text of the focused text box becomes selected.
    virtual void selectAllOfFocused() = 0;
    // The views draw the state afresh.
    virtual void render() = 0;

    // Runs before every return to the event loop: each yield, modal box and dialog. The store's open
    // group commits there, so no other copy of the program waits on us while we wait on the user or
    // let the windows paint.
    void setBeforeWaiting(std::function<void()> hook) { m_beforeWaiting = std::move(hook); }

protected:
    void beforeWaiting() {
        if (m_beforeWaiting)
            m_beforeWaiting();
    }

private:
    std::function<void()> m_beforeWaiting;
};
