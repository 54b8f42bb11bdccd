#include "MainView.h"
#include "Fixture.h"
#include "QtUiPort.h"
#include "store/SqliteTaglineStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Waits for a modal dialog of the given type, hands it to `act`, and fails rather than hangs.
template <typename Dialog> void whenModal(std::function<void(Dialog*)> act, int timeoutMs = 5000) {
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

} // namespace

class MainViewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* dir = nullptr;
    QtUiPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;

    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    MainView* view() const { return ui->mainView(); }
    static QWidget* shownWindow(const QString& name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    QAction* button(const QString& key) const {
        return view()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(key);
    }
    QAction* item(const QString& name) const { return view()->findChild<QAction*>(name); }

private slots:
    void init() {
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(path("tags.mdb"), {"first", "second", "third", "fourth", "fifth"});
        ui = new QtUiPort;
        program =
            new Program({*ui, clock, random, dir->path(), [](const QString& file) -> std::unique_ptr<TaglineStore> {
                             return SqliteTaglineStore::open(file);
                         }});
        ui->setProgram(program);
        program->StartUp();
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    void cleanup() {
        if (view())
            view()->close();
        delete program;
        delete ui;
        delete dir;
        QDir::setCurrent(QDir::tempPath());
    }

    void showsTheStoreAndTheSettings() {
        QCOMPARE(view()->windowTitle(), QStringLiteral("Quillory"));
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), QStringLiteral("Your Name"));
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 5 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("first"));
        QVERIFY(!button("Refresh")->isVisible());
        QVERIFY(!item("mnuRefreshTaglines")->isEnabled());
        QCOMPARE(button("Save")->text(), QStringLiteral("Save Signature As"));
    }

    void everyVisibleButtonFitsTheToolbar() {
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        for (QAction* action : toolbar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            QWidget* widget = toolbar->widgetForAction(action);
            QVERIFY2(widget && widget->isVisible(), qPrintable(action->objectName()));
            QVERIFY2(widget->geometry().right() < toolbar->width(), qPrintable(action->objectName()));
        }
        auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(!extension || !extension->isVisible());
    }

    void toolbarButtonReachesItsOperation() {
        QFile::remove(path("SIGNATURE.SIG"));
        button("Generate")->trigger();
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "first"}));
    }

    void menuItemReachesItsOperation() {
        item("mnuAbout")->trigger();
        QWidget* found = shownWindow("frmAbout");
        QVERIFY(found);
        QTest::keyClick(found->findChild<QPushButton*>("cmdDone"), Qt::Key_Return);
        QTRY_VERIFY(!found->isVisible());
    }

    void preferenceToggleChangesCheckAndSettingsAfterExit() {
        QVERIFY(!item("mnuDateTime")->isChecked());
        item("mnuDateTime")->trigger();
        QVERIFY(item("mnuDateTime")->isChecked());
        view()->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!view());
        const QStringList lines = QString::fromUtf8(read("sig.dat")).split("\r\n");
        QCOMPARE(lines.value(7), QStringLiteral("True"));
        QVERIFY(read("SIGNATURE.SIG").contains(" 20") || read("SIGNATURE.SIG").contains("/"));
    }

    void typingANewTaglineIntoAddRaisesTheCount() {
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Taglines To Tagline Database"));
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            QTest::keyClicks(edit, "Typed by hand");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        button("Add")->trigger();
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 6 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("first"));
    }

    void namesManagerChoiceReachesPanelAndSignature() {
        button("Name")->trigger();
        QWidget* names = shownWindow("frmNames");
        QVERIFY(names);
        QCOMPARE(names->windowTitle(), QStringLiteral("Names Manager"));
        auto* text = names->findChild<QLineEdit*>("txtName");
        QCOMPARE(text->text(), QStringLiteral("Enter a name here"));
        text->clear();
        QTest::keyClicks(text, "Grace Hopper");
        names->findChild<QPushButton*>("cmdAdd")->click();
        QVERIFY(!names->findChild<QPushButton*>("cmdAdd")->isEnabled());
        auto* list = names->findChild<QListWidget*>("lstName");
        QCOMPARE(list->count(), 2); // the empty entry of the new file, and the name
        QListWidgetItem* grace = list->findItems("Grace Hopper", Qt::MatchExactly).value(0);
        QVERIFY(grace);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(grace).center());
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), QStringLiteral("Grace Hopper"));
        names->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!names->isVisible());
        QCOMPARE(read("Names.dat"), crlf({"", "Grace Hopper"}));
        button("Generate")->trigger();
        QVERIFY(read("SIGNATURE.SIG").startsWith("\nGrace Hopper     \n"));
    }

    void randomButtonLightsItsTwinAndWritesTheFile() {
        random.values = {0.99};
        QFile::remove(path("SIGNATURE.SIG"));
        button("Random")->trigger();
        QVERIFY(button("RandomOn")->isVisible());
        QVERIFY(button("RandomOn")->isChecked());
        QVERIFY(!button("Random")->isVisible());
        QVERIFY(button("Static")->isVisible());
        // n = 5 and r = 0.99 give p = 4: the fifth tagline
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "fifth"}));
    }
};

QTEST_MAIN(MainViewTest)
#include "MainViewTest.moc"
