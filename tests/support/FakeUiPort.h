#pragma once

#include "base/UiPort.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <set>
#include <vector>

// A desktop that answers prompts from a script, in order, and records everything it was shown.
class FakeUiPort : public UiPort {
public:
    struct Message {
        QString text;
        int style;
        QString title;
    };

    // Scripts.
    std::deque<int> messageAnswers;                      // default: OK
    std::deque<QString> inputAnswers;                    // default: the empty text (Cancel)
    std::deque<std::optional<QString>> fileAnswers;      // default: Cancel
    std::function<void()> onYield;                       // runs inside every yield, as a waiting timer tick would
    std::function<void()> onCloseMain;                   // the main window's closing steps
    std::function<void(const QString& title)> onMessage; // runs while a message box is up

    // Records.
    std::vector<Message> messages;
    QStringList inputPrompts;
    QStringList inputTitles;
    QStringList inputDefaults;
    std::vector<FileDialogRequest> fileDialogs;
    int yields = 0;
    int beeps = 0;
    std::vector<int> pointers;
    QStringList helpShown;
    std::vector<int> timerIntervals;
    std::vector<Window> shown;
    std::vector<Window> closed;
    QStringList focused;
    std::set<Window> open;
    std::set<Window> minimized;
    int mainKeptForReload = 0;

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> saveFileDialog(const FileDialogRequest& request) override;
    std::optional<QString> openFileDialog(const FileDialogRequest& request) override;
    void yield() override;
    void beep() override { ++beeps; }
    void setMousePointer(int pointer) override { pointers.push_back(pointer); }
    void showHelp(const QString& file, int command) override;
    void setTimerInterval(int milliseconds) override { timerIntervals.push_back(milliseconds); }
    void showWindow(Window window) override;
    void closeWindow(Window window) override;
    bool isWindowOpen(Window window) const override { return open.count(window) > 0; }
    void setWindowMinimized(Window window, bool on) override;
    void keepMainWindowForReload() override { ++mainKeptForReload; }
    void setFocus(const QString& control) override { focused << control; }
    void selectAllOfFocused() override {}
    void render() override {}
};
