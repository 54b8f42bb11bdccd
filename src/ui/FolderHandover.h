#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

// One window a program folder: two would each write the same files on their own timers, and the one
// closed last would undo the choices made in the other. A second start on the folder asks the running
// copy to come forward and ends; copies on other folders never meet. The meeting place is a local
// socket in the user's runtime folder, named by the folder's canonical path.
class FolderHandover {
public:
    explicit FolderHandover(const QString& folder);
    FolderHandover(const FolderHandover&) = delete;
    FolderHandover& operator=(const FolderHandover&) = delete;

    // Another copy runs on this folder and has been asked to come forward: this one should end.
    bool handedOver() const { return m_handedOver; }
    // Runs `comeForward` at each later start on this folder.
    void whenStartedAgain(std::function<void()> comeForward);

    // The socket's path for a folder.
    static QString socketPath(const QString& folder);

private:
    QLocalServer m_server;
    bool m_handedOver = false;
};
