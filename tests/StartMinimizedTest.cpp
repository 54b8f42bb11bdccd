#include "Fixture.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// With Minimize at Startup on, the main window is minimized from its first mapping: the window manager
// never shows it normal first. Run on an X server with a window manager (support/with_window_manager.sh).
class StartMinimizedTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowIsNeverShownNormalFirst() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager");
        QTemporaryDir dir;
        SqliteTaglineStore::create(dir.filePath("tags.mdb"), {"first", "second"});
        QFile settings(dir.filePath("sig.dat"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The seventh line is Minimize at Startup.
        settings.write(crlf({"Your Name", "Your E-mail Address", "SIGNATURE.SIG", " 2 ", "Static Tagline", "False",
                             "True", "False", " 1 ", ":05"}));
        settings.close();

        // Whether the main window was ever on the screen, as its exposure tells.
        struct Watch : QObject {
            bool exposed = false;
            bool eventFilter(QObject* watched, QEvent* event) override {
                auto* window = qobject_cast<QWindow*>(watched);
                if (event->type() == QEvent::Expose && window && window->objectName() == "frmMainWindow" &&
                    window->isExposed())
                    exposed = true;
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);

        QtUiPort ui;
        SystemClock clock;
        ScriptedRandom random;
        Program program({ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        ui.setProgram(&program);
        program.StartUp();
        QTest::qWait(1500); // the window manager has taken the window in and said how it shows it
        qApp->removeEventFilter(&watch);
        QVERIFY(ui.mainView());
        QVERIFY2(!watch.exposed, "the main window was shown normal before it was minimized");
        QVERIFY(ui.mainView()->isMinimized());
        ui.mainView()->close();
    }
};

QTEST_MAIN(StartMinimizedTest)
#include "StartMinimizedTest.moc"
