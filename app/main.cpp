#include "shell/Program.h"
#include "store/SqliteTaglineStore.h"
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
    Program program({ui, clock, random, QApplication::applicationDirPath(), SqliteTaglineStore::openStore});
    ui.setProgram(&program);
    program.StartUp();
    return QApplication::exec();
}
