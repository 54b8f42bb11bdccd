#pragma once

#include "base/UiPort.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// A desktop that answers nothing and shows nothing.
class NullUiPort : public UiPort {
public:
    int messageBox(const QString&, int, const QString&) override { return MsgStyle::AnswerOk; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> saveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void yield() override {}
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

// One program folder for the whole run, removed at exit. In memory where there is a memory file
// system: every write ends in a sync to disk, which would slow a run to a few inputs a second.
inline QString fuzzFolder() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quillory-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quillory-fuzz-XXXXXX"));
    return dir.path();
}

// A broken property is a crash for the fuzzer, with the reason on stderr.
#define FUZZ_CHECK(condition, ...)                                                                                     \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s\n", #condition);                                                 \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fputc('\n', stderr);                                                                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
