#pragma once

#include "base/UiPort.h"

// A desktop that answers OK to every box, Cancel to every other question, and shows nothing; for
// benchmarks and fuzzing, which override what they need.
class NullUiPort : public UiPort {
public:
    int messageBox(const QString&, int, const QString&) override {
        beforeWaiting();
        return MsgStyle::AnswerOk;
    }
    QString inputBox(const QString&, const QString&, const QString&) override {
        beforeWaiting();
        return {};
    }
    std::optional<QString> saveFileDialog(const FileDialogRequest&) override {
        beforeWaiting();
        return std::nullopt;
    }
    std::optional<QString> openFileDialog(const FileDialogRequest&) override {
        beforeWaiting();
        return std::nullopt;
    }
    void yield() override { beforeWaiting(); }
    void beep() override {}
    void setMousePointer(int) override {}
    void showHelp(const QString&, int) override {}
    void setTimerInterval(int) override {}
    void showWindow(Window) override {}
    void closeWindow(Window) override {}
    bool isWindowOpen(Window) const override { return false; }
    void setFocus(const QString&) override {}
    void selectAllOfFocused() override {}
    void render() override {}
};
