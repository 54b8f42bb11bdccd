#pragma once

#include <functional>

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) end the program as its Exit does,
// so that the shut-down saves what it saves. The handlers only write to a pipe; the event loop reads it.
namespace ClosingSignals {

// Catches the signals from now on; one that comes before `whenCaught` waits in the pipe. A hang-up or
// an interrupt the program was started with ignored (nohup, a background job) stays ignored.
void catchFromNow();
// Runs `close` in the event loop for each signal caught; the application must exist.
void whenCaught(std::function<void()> close);

} // namespace ClosingSignals
