// The settings reader on any sig.dat: it never fails but by its error numbers, and a file it reads
// whole writes back and reads back to the same state.
#include "FuzzSupport.h"
#include "base/AppFolder.h"
#include "base/MainState.h"
#include "base/Settings.h"
#include "base/StoreError.h"

#include <QFile>

namespace {

QString describe(const MainState& s) {
    const auto flag = [&](const char* item) { return s.window.menu.at(item).checked ? "1" : "0"; };
    return QStringList{s.window.panel[1],
                       s.window.panel[2],
                       s.window.panel[3],
                       s.run.signaturePath,
                       s.run.countText,
                       s.run.modeText,
                       flag("mnuNetwork"),
                       flag("mnuMinimize"),
                       flag("mnuDateTime"),
                       s.window.toolbar.at("Refresh").visible ? "1" : "0",
                       s.window.minimized ? "1" : "0",
                       s.run.delayValue,
                       s.window.delayBoxText,
                       s.window.lblDelayMe,
                       s.window.lblElapsed}
        .join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AppFolder folder(fuzzFolder());
    folder.makeCurrent();
    {
        QFile file(folder.filePath(QStringLiteral("sig.dat")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    MainState first;
    try {
        Settings(first, folder).ReadSettings();
    } catch (const StoreError& error) {
        FUZZ_CHECK(error.number() == ErrorNo::InputPastEnd || error.number() == ErrorNo::TypeMismatch, "error %d",
                   error.number());
        return 0;
    }
    Settings(first, folder).WriteSettings();
    MainState second;
    try {
        Settings(second, folder).ReadSettings();
    } catch (const StoreError& error) {
        FUZZ_CHECK(false, "the file just written does not read: %d", error.number());
    }
    FUZZ_CHECK(describe(first) == describe(second), "%s\nread back as\n%s", qPrintable(describe(first)),
               qPrintable(describe(second)));
    return 0;
}
