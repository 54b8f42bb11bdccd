#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Waits for a modal dialog of the given type, hands it to `act`, and fails rather than hangs: a
// dialog that never comes closes whatever modal window is up instead, so the run goes on.
template <typename Dialog> void whenModal(std::function<void(Dialog*)> act, int timeoutMs = 20000) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started, timeoutMs] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            QFAIL("the expected dialog did not come");
        }
    });
    timer->start(20);
}

// The visible top-level window of that object name, if any.
inline QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// One turn of the event loop: the windows render what the last event changed.
inline void settle() {
    QCoreApplication::processEvents();
}
