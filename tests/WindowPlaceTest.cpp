#include "Fixture.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Every window opens in the middle of its screen, frame and all, and wholly on it. Run on an X server
// with openbox (support/with_window_manager.sh), whose frame Qt learns only once the window is mapped;
// once more at twice the scale on a 1280x1024 screen, where the larger windows must shrink to fit.
class WindowPlaceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;

    // Where the window's frame lies against its screen, or empty when it is centred on it.
    static QString misplaced(QWidget* window) {
        if (!window || !QTest::qWaitForWindowExposed(window))
            return QStringLiteral("not shown");
        QTest::qWait(400); // the window manager has framed it, and it has been placed by its frame
        const QRect frame = window->frameGeometry();
        const QRect screen = window->screen()->geometry();
        const QPoint off = frame.center() - screen.center();
        if (screen.contains(frame) && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
            return {};
        return QStringLiteral("frame %1x%2+%3+%4 on a screen of %5x%6")
            .arg(frame.width())
            .arg(frame.height())
            .arg(frame.x())
            .arg(frame.y())
            .arg(screen.width())
            .arg(screen.height());
    }

private slots:
    void init() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager");
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(dir->filePath("tags.mdb"), {"first", "second"});
        QFile help(dir->filePath("QUILRY.HLP"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("<html><body><h1>Quillory Help</h1></body></html>");
        help.close();
        ui = new QtUiPort;
        program = new Program({*ui, clock, random, dir->path(), SqliteTaglineStore::files()});
        ui->setProgram(program);
        program->StartUp();
    }
    void cleanup() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != ui->mainView())
                window->close();
        if (ui && ui->mainView())
            ui->mainView()->close();
        delete program;
        delete ui;
        delete dir;
        program = nullptr;
        ui = nullptr;
        dir = nullptr;
        QDir::setCurrent(QDir::tempPath());
    }

    void windowsOpenInTheMiddleOfTheScreen_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"frmMain", "frmNames", "frmEmail", "frmFilters", "frmAbout", "frmHelp"})
            QTest::newRow(window) << window;
    }
    void windowsOpenInTheMiddleOfTheScreen() {
        QFETCH(QString, window);
        if (window == "frmNames")
            program->toolbarClicked(QStringLiteral("Name"));
        else if (window == "frmEmail")
            program->toolbarClicked(QStringLiteral("Email"));
        else if (window == "frmFilters")
            program->toolbarClicked(QStringLiteral("Edit"));
        else if (window == "frmAbout")
            program->menuClicked(QStringLiteral("mnuAbout"));
        else if (window == "frmHelp")
            program->menuClicked(QStringLiteral("mnuHelp2"));
        const QString where = misplaced(shownWindow(window));
        QVERIFY2(where.isEmpty(), qPrintable(where));
    }

    // The boxes that wait for an answer: the Search prompt, with its long prompt, and a message.
    void boxesOpenInTheMiddleOfTheScreen() {
        QString inputBox = QStringLiteral("did not come"), messageBox = inputBox;
        whenModal<QInputDialog>([&](QInputDialog* box) {
            inputBox = misplaced(box);
            box->reject();
        });
        program->toolbarClicked(QStringLiteral("Find"));
        whenModal<QMessageBox>([&](QMessageBox* box) {
            messageBox = misplaced(box);
            box->accept();
        });
        ui->messageBox(QStringLiteral("A message that waits for its OK."), MsgStyle::Information, {});
        QVERIFY2(inputBox.isEmpty(), qPrintable(QStringLiteral("input box: ") + inputBox));
        QVERIFY2(messageBox.isEmpty(), qPrintable(QStringLiteral("message box: ") + messageBox));
    }
};

QTEST_MAIN(WindowPlaceTest)
#include "WindowPlaceTest.moc"
