/*
 * Answers each prompt from the scripts in order and records every call, so a test can check what
 * the program asked after the run. Each prompt calls beforeWaiting first, logs its arguments, then
 * pops the next scripted answer or falls back to a default: OK, the empty text, or no file.
 * Windows are tracked in open and minimized.
 */
#include "FakeUiPort.h"

int FakeUiPort::messageBox(const QString& prompt, int style, const QString& title) {
    beforeWaiting();
    messages.push_back({prompt, style, title});
    // The hook gets the title after the message is recorded but before the answer is returned, so
    // a test acts while the box counts as up.
    if (onMessage)
        onMessage(title);
    if (messageAnswers.empty())
        return MsgStyle::AnswerOk;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

QString FakeUiPort::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    beforeWaiting();
    inputPrompts << prompt;
    inputTitles << title;
    inputDefaults << defaultText;
    if (inputAnswers.empty())
        return {};
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

std::optional<QString> FakeUiPort::saveFileDialog(const FileDialogRequest& request) {
    beforeWaiting();
    fileDialogs.push_back(request);
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<QString> FakeUiPort::openFileDialog(const FileDialogRequest& request) {
    // Both dialogs share fileAnswers and fileDialogs, so a script that feeds an open and then a
    // save lists their answers in that order.
    return saveFileDialog(request); // which runs the hook before waiting
}

void FakeUiPort::yield() {
    beforeWaiting();
    ++yields;
    if (onYield)
        onYield();
}

void FakeUiPort::showHelp(const QString& file, int command) {
    helpShown << QStringLiteral("%1#%2").arg(file).arg(command);
}

void FakeUiPort::showWindow(Window window) {
    shown.push_back(window);
    open.insert(window);
}

void FakeUiPort::setWindowMinimized(Window window, bool on) {
    if (on)
        minimized.insert(window);
    else
        minimized.erase(window);
}

// A window not in open is ignored, so closing it twice runs onCloseMain only once.
void FakeUiPort::closeWindow(Window window) {
    if (!open.count(window))
        return;
    closed.push_back(window);
    // The closing steps run while Main is still in open, so isWindowOpen(Window::Main) is true
    // inside them.
    if (window == Window::Main && onCloseMain)
        onCloseMain();
    open.erase(window);
}
