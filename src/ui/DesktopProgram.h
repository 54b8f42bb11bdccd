#pragma once

#include "QtUiPort.h"
#include "base/Clock.h"
#include "base/DataFolder.h"
#include "shell/Program.h"

// The program on the real desktop, wired as the executable starts it: the port, the clock and the random
// source handed to the program over the data folder, with the store files of whoever links the engine.
// bench/start_bench starts through it too, so the start it times is the one a user waits for.
class DesktopProgram {
public:
    DesktopProgram(const DataFolder& data, StoreFiles storeFiles);
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // The window icon and the desktop's id, for the application just made.
    static void dressApplication();
    // Tells what went wrong with the data folder, if anything, then StartUp: the splash, the loading, the
    // main window shown. The main window is painted once the event loop runs.
    void start();

    QtUiPort& port() { return m_ui; }
    Program& program() { return m_program; }

private:
    QtUiPort m_ui;
    SystemClock m_clock;
    SystemRandom m_random;
    Program m_program;
    QString m_problem;
};
