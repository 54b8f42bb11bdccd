// The benchmarks' entry point: the program's code needs a Qt application object, and the window
// benchmark one that shows widgets.
#ifdef QUILLORY_BENCH_WINDOWS
#include <QApplication>
#include <cstring>
#else
#include <QCoreApplication>
#endif
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
#ifdef QUILLORY_BENCH_WINDOWS
    // Offscreen unless told otherwise, so that a run needs no display and no window manager's timing.
    bool platformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i)
        platformNamed = platformNamed || std::strcmp(argv[i], "-platform") == 0;
    if (!platformNamed)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
