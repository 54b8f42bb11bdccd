#include "FolderHandover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

namespace {

// A copy that is there accepts at once, even while its event loop is busy: the system queues the call.
bool askRunningCopy(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write("forward\n");
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

} // namespace

QString FolderHandover::socketPath(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    // The user's id too: a folder shared by two users is two users' programs, and /tmp is shared.
    const QByteArray key = QByteArray::number(getuid()) + '\0' + canonical.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("quillory-%1.socket").arg(QString::fromLatin1(hash)));
}

FolderHandover::FolderHandover(const QString& folder) {
    const QString path = socketPath(folder);
    // Two starts at once: one listens, and the other finds it listening. A lock held by a copy that hangs
    // keeps no start waiting for long.
    QLockFile lock(path + QStringLiteral(".lock"));
    const bool locked = lock.tryLock(5000);
    if (askRunningCopy(path)) {
        m_handedOver = true;
        return;
    }
    // A socket left by a copy that did not end normally answers no one: it is replaced.
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path))
        std::fprintf(stderr, "quillory: a second start on this folder cannot find this window: %s\n",
                     qPrintable(m_server.errorString()));
    if (locked)
        lock.unlock();
}

void FolderHandover::whenStartedAgain(std::function<void()> comeForward) {
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this, comeForward = std::move(comeForward)] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            comeForward();
        }
    });
}
