/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call in the Qt event loop through a pipe: the handler
 * writes one byte, and a socket notifier on the read end drains it and runs the close callback.
 * `catchFromNow` makes the pipe, so it must run before `whenCaught`.
 */
#include "ClosingSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by the handler and the notifier; -1 means no pipe has been made.
int pipeEnds[2] = {-1, -1};

void caught(int) {
    // A write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void ClosingSignals::catchFromNow() {
    // A second call does nothing; if the pipe cannot be made, no signal is caught. Non-blocking,
    // so a full pipe drops the byte instead of stopping the handler.
    if (pipeEnds[0] >= 0 || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        if (now.sa_handler == SIG_IGN && signal != SIGTERM)
            continue;
        struct sigaction handler {};
        handler.sa_handler = caught;
        sigemptyset(&handler.sa_mask);
        // System calls the signal interrupts resume instead of failing.
        handler.sa_flags = SA_RESTART;
        sigaction(signal, &handler, nullptr);
    }
}

void ClosingSignals::whenCaught(std::function<void()> close) {
    if (pipeEnds[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
        char bytes[16];
        // Draining every waiting byte keeps the notifier from firing again for the same signals.
        while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        close();
    });
}
