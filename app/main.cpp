#include "shell/Program.h"
#include "sqlite/SqliteTaglineStore.h"
#include "ui/QtUiPort.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));

    QtUiPort ui;
    SystemClock clock;
    SystemRandom random;
    Program program({ui, clock, random, QApplication::applicationDirPath(), SqliteTaglineStore::files()});
    ui.setProgram(&program);
    program.StartUp();
    return QApplication::exec();
}
