#pragma once

#include "base/UiPort.h"

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The port's modal boxes and file dialogs (plain text only). A closing of the main window asked for
// while one is open waits until the last has returned.
class QtDialogs {
public:
    // What the port does around every box.
    struct Around {
        std::function<QWidget*()> mainWindow; // a box opens over it when no window is active
        // Before a box waits for the user; returns what `returned` is handed once it is back.
        std::function<bool()> opening;
        std::function<void(bool)> returned;
        std::function<void()> closeMain; // the closing that waited
    };

    explicit QtDialogs(Around around) : m_around(std::move(around)) {}

    int messageBox(const QString& prompt, int style, const QString& title);
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText);
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    // The main window asks before it closes: false while a box is open, and it is closed once the
    // last has returned.
    bool mayCloseMain();

private:
    QWidget* parent() const;
    int runModal(QDialog& dialog);

    Around m_around;
    int m_modalDepth = 0;
    bool m_closeWaiting = false;
};
