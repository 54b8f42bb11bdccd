#include "MainView.h"
#include "Fixture.h"
#include "Look.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <sys/stat.h>

// The real desktop, with the beeps counted.
class CountingPort : public QtUiPort {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class MainViewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* dir = nullptr;
    CountingPort* ui = nullptr;
    SystemClock clock;
    ScriptedRandom random;
    Program* program = nullptr;
    // Runs while the main window loads, when the store is opened.
    std::function<void()> whileLoading;
    SqliteTaglineStore* opened = nullptr; // the store last opened, owned by the program
    size_t idsOnlyBytes = 0;

    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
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
    static QString spokenName(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    void start() {
        ui = new CountingPort;
        program = new Program({*ui, clock, random, dir->path(), [this](const QString& file) {
                                   if (whileLoading)
                                       whileLoading();
                                   auto store = SqliteTaglineStore::open(file);
                                   opened = store.get();
                                   return std::unique_ptr<TaglineStore>(std::move(store));
                               }});
        ui->setProgram(program);
        program->StartUp();
        idsOnlyBytes = opened->memoryUse(); // nothing has been drawn yet
        QVERIFY(QTest::qWaitForWindowExposed(view()));
    }
    void stop() {
        if (view())
            view()->close();
        delete program;
        delete ui;
        program = nullptr;
        ui = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    }

    // Opens a window of the program by its menu item or toolbar button and returns it once shown.
    QWidget* open(const QString& window) {
        if (window == "frmAbout")
            item("mnuAbout")->trigger();
        else if (window == "frmHelp")
            item("mnuHelp2")->trigger();
        else if (window == "frmNames")
            button("Name")->trigger();
        else if (window == "frmEmail")
            button("Email")->trigger();
        QWidget* shown = shownWindow(window);
        return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

private slots:
    void init() {
        dir = new QTemporaryDir;
        SqliteTaglineStore::create(path("tags.mdb"), {"first", "second", "third", "fourth", "fifth"});
        write("QUILRY.HLP", "<html><body><h1>Quillory Help</h1></body></html>");
        whileLoading = nullptr;
        start();
    }
    void cleanup() {
        stop();
        delete dir;
        QDir::setCurrent(QDir::tempPath());
    }

    // The texts that searches need are read once the window has been drawn, never before it.
    void readsTheTextsForSearchesOnceTheWindowIsDrawn() {
        const size_t texts = std::string("firstsecondthirdfourthfifth").size();
        QTRY_VERIFY((view()->repaint(), opened->memoryUse() >= idsOnlyBytes + texts));
        QVERIFY(idsOnlyBytes < opened->memoryUse() - texts);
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

    // A count is never cut by its label: the import's counts and the purge's count shrink their face to fit.
    void countsFitTheirLabels_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<long long>("count");
        QTest::newRow("import total") << 705 << 113360LL;
        QTest::newRow("import, most lines") << 705 << 150000LL;
        QTest::newRow("filtered out") << 915 << 1235LL;
        QTest::newRow("filtered out, a million") << 915 << 1234567LL;
        QTest::newRow("filter list") << 480 << 1235LL;
        QTest::newRow("filter list, six digits") << 480 << 123456LL;
    }
    void countsFitTheirLabels() {
        QFETCH(int, twips);
        QFETCH(long long, count);
        QLabel label;
        label.setGeometry(0, 0, px(twips), px(255));
        showCount(&label, count, sansFont(9.75, true));
        QCOMPARE(label.text(), QString::number(count));
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.contentsRect().width());
    }

    // A box that ends a command waits over the window as the command has left it, not as it was drawn last.
    void aBoxShowsOverTheWindowAsTheCommandLeftIt() {
        item("mnuAbout")->trigger(); // some other window is drawn last
        bool agreed = false;
        QString seen;
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("nothing like this"));
            dialog->accept();
        });
        QTimer::singleShot(0, [&] {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                const MainState& state = program->state();
                seen = view()->findChild<QLabel*>("panel3")->text() + "|" +
                       view()->findChild<QLineEdit*>("txtTagline")->text();
                agreed = view()->findChild<QLabel*>("panel4")->isVisible() == state.window.panel4Visible &&
                         seen == state.window.panel[3] + "|" + program->store()->fieldText();
                box->accept();
            });
        });
        view()->activateWindow();
        program->store()->MoveLast(); // the window still shows the first tagline
        button("Find")->trigger();
        QVERIFY2(agreed, qPrintable(seen));
    }

    // A pipe in the help file's place would block the reader until a writer came: it is refused at once.
    void aHelpFileThatIsAPipeIsRefusedAtOnce() {
        QFile::remove(path("QUILRY.HLP"));
        QCOMPARE(mkfifo(QFile::encodeName(path("QUILRY.HLP")).constData(), 0600), 0);
        QString told;
        whenModal<QMessageBox>([&told](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        item("mnuHelp2")->trigger();
        QVERIFY2(told.contains("not a regular file"), qPrintable(told));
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
        settle();
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 6 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("first"));
    }

    void searchTypedIntoTheInputBoxNarrowsTheGridAndIsOfferedAgain() {
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Search the Tagline database"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Enter the text you wish to find.  All Taglines containing "
                                                         "the entered text will be displayed, regardless of case.  "
                                                         "Wildcards (* or ?) may alse be used."));
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            QTest::keyClicks(edit, "F*t");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(!button("AllTags")->isVisible());
        button("Find")->trigger();
        settle();
        auto* panel4 = view()->findChild<QLabel*>("panel4");
        QVERIFY(panel4->isVisible());
        QCOMPARE(panel4->text(), QStringLiteral("Search Total: 3 "));
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 5 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("fifth"));
        QCOMPARE(view()->findChild<QTableView*>("DBGrid1")->model()->rowCount(), 4); // and the row for adding
        QVERIFY(button("AllTags")->isVisible());
        QVERIFY(item("mnuAllTaglines")->isEnabled());

        // The menu item offers the last text; Escape leaves the result on show.
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->textValue(), QStringLiteral("F*t"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Escape);
        });
        item("mnuSearchTaglines")->trigger();
        QCOMPARE(panel4->text(), QStringLiteral("Search Total: 3 "));
        button("AllTags")->trigger();
        settle();
        QVERIFY(!panel4->isVisible());
        QCOMPARE(view()->findChild<QTableView*>("DBGrid1")->model()->rowCount(), 6);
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
        settle();
        QVERIFY(button("RandomOn")->isVisible());
        QVERIFY(button("RandomOn")->isChecked());
        QVERIFY(!button("Random")->isVisible());
        QVERIFY(button("Static")->isVisible());
        // n = 5 and r = 0.99 give p = 4: the fifth tagline
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "fifth"}));
    }

    // The Save dialog refuses a path whose folder does not exist.
    void saveDialogRefusesAPathInAMissingFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("existing folder") << "sigs/mine.sig" << true;
        QTest::newRow("missing folder") << "missing/mine.sig" << false;
        QTest::newRow("missing folder two deep") << "sigs/missing/deeper/mine.sig" << false;
    }
    void saveDialogRefusesAPathInAMissingFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QVERIFY(QDir(dir->path()).mkpath("sigs"));
        const QString full = path(typed);
        const QString before = program->state().run.signaturePath;
        auto refusal = std::make_shared<QString>();
        auto stayedOpen = std::make_shared<bool>(false);
        whenModal<QFileDialog>([=](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(full);
            if (!accepted)
                whenModal<QMessageBox>([=](QMessageBox* box) {
                    *refusal = box->text();
                    box->accept();
                });
            QTest::keyClick(name, Qt::Key_Return);
            *stayedOpen = dialog->isVisible();
            if (*stayedOpen)
                dialog->reject();
        });
        button("Save")->trigger();
        if (accepted) {
            QCOMPARE(program->state().run.signaturePath, full);
            QVERIFY(QFile::exists(full));
        } else {
            QVERIFY2(*stayedOpen, "the dialog closed on a path that cannot be written");
            QVERIFY2(refusal->contains(QDir::toNativeSeparators(QFileInfo(full).absolutePath())), qPrintable(*refusal));
            QCOMPARE(program->state().run.signaturePath, before);
        }
    }

    // The splash shows its labels and its border on screen before the store is opened.
    void splashIsOnScreenWithItsBorderBeforeLoading() {
        stop();
        auto shot = std::make_shared<QImage>();
        whileLoading = [shot] {
            if (QWidget* splash = shownWindow("frmSplash"))
                *shot = splash->screen()->grabWindow(splash->winId()).toImage();
        };
        start();
        QVERIFY2(!shot->isNull(), "the splash was not shown while loading");
        const auto has = [&](const QColor& colour, const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (shot->pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        const QRect all = shot->rect();
        QVERIFY2(has(QColor(0x80, 0x00, 0x80), all.adjusted(4, 4, -4, -4)), "the purple title is not painted");
        QVERIFY2(has(QColor(0x00, 0x00, 0x80), all.adjusted(4, 4, -4, -4)), "the navy loading line is not painted");
        for (const QPoint& edge : {QPoint(all.center().x(), 0), QPoint(0, all.center().y()),
                                   QPoint(all.right(), all.center().y()), QPoint(all.center().x(), all.bottom())})
            QVERIFY2(shot->pixelColor(edge) != shot->pixelColor(8, 8) && shot->pixelColor(edge) != QColor(Qt::black),
                     qPrintable(QStringLiteral("no border at %1,%2").arg(edge.x()).arg(edge.y())));
    }

    // Every window sits in the middle of the screen with its frame.
    void windowsAreCentredByTheirFrame_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"frmMain", "frmAbout", "frmHelp", "frmNames", "frmEmail"})
            QTest::newRow(name) << name;
    }
    void windowsAreCentredByTheirFrame() {
        QFETCH(QString, window);
        QWidget* shown = window == "frmMain" ? view() : open(window);
        QVERIFY(shown);
        const QRect screen = shown->screen()->geometry();
        QTRY_VERIFY(shown->frameGeometry() != shown->geometry()); // the frame is known
        const QRect frame = shown->frameGeometry();
        const QString where = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(screen.width())
                                  .arg(screen.height());
        QVERIFY2(std::abs(frame.left() - (screen.right() - frame.right())) <= 1, qPrintable(where));
        QVERIFY2(std::abs(frame.top() - (screen.bottom() - frame.bottom())) <= 1, qPrintable(where));
    }

    // Typing into the delay box survives the renders of timer ticks, and a mode switch
    // stores what the box shows at that moment.
    void typedDelayOutlivesTicksAndIsStoredByTheModeSwitch() {
        auto* box = view()->findChild<QComboBox*>("cboDelayTags");
        button("Delay")->trigger();
        QTRY_VERIFY(box->isVisible() && box->lineEdit()->hasFocus());
        QTest::keyClicks(box->lineEdit(), "7");
        QCOMPARE(box->currentText(), QStringLiteral("7"));
        ui->tick();
        QCOMPARE(box->currentText(), QStringLiteral("7"));
        button("Random")->trigger();
        QCOMPARE(program->state().run.delayValue, QStringLiteral("7"));
        QVERIFY(!box->isVisible());
        view()->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!view());
        const QStringList lines = QString::fromUtf8(read("sig.dat")).split("\r\n");
        QCOMPARE(lines.value(4), QStringLiteral("Random Taglines"));
        QCOMPARE(lines.value(8), QStringLiteral("7"));
    }

    // The list's own selection (keys, Ctrl+click) is what Remove removes and Exit keeps.
    void listSelectionFollowsKeysAndCtrlClick_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("arrow down, remove")
            << QStringList{"click Ann", "key Down", "remove"} << "Name Not Chosen " << 0 << crlf({"Ann", "Cy"});
        QTest::newRow("end, remove") << QStringList{"click Ann", "key End", "remove"} << "Name Not Chosen " << 0
                                     << crlf({"Ann", "Bea"});
        QTest::newRow("arrow up stays chosen")
            << QStringList{"click Cy", "key Up"} << "Bea" << 0 << crlf({"Ann", "Bea", "Cy"});
        QTest::newRow("ctrl+click clears")
            << QStringList{"click Bea", "ctrlclick Bea", "remove"} << "Bea" << 1 << crlf({"Ann", "Bea", "Cy"});
        QTest::newRow("remove with nothing selected")
            << QStringList{"remove"} << "Your Name" << 1 << crlf({"Ann", "Bea", "Cy"});
    }
    void listSelectionFollowsKeysAndCtrlClick() {
        QFETCH(QStringList, steps);
        QFETCH(QString, panel);
        QFETCH(int, beeps);
        QFETCH(QByteArray, file);
        write("Names.dat", crlf({"Cy", "Ann", "Bea"}));
        QWidget* names = open("frmNames");
        QVERIFY(names);
        auto* list = names->findChild<QListWidget*>("lstName");
        auto* remove = names->findChild<QPushButton*>("cmdRemove");
        for (const QString& step : steps) {
            const QString what = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            if (what == "click" || what == "ctrlclick") {
                QListWidgetItem* entry = list->findItems(arg, Qt::MatchExactly).value(0);
                QVERIFY(entry);
                QTest::mouseClick(list->viewport(), Qt::LeftButton,
                                  what == "ctrlclick" ? Qt::ControlModifier : Qt::KeyboardModifiers(),
                                  list->visualItemRect(entry).center());
            } else if (what == "key") {
                QTest::keyClick(list, arg == "Down" ? Qt::Key_Down : arg == "Up" ? Qt::Key_Up : Qt::Key_End);
            } else if (what == "remove") {
                remove->click();
            }
        }
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), panel);
        QCOMPARE(ui->beeps, beeps);
        QCOMPARE(remove->isEnabled(), !list->selectedItems().isEmpty());
        names->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!shownWindow("frmNames"));
        QCOMPARE(read("Names.dat"), file);
    }

    // A label that shows a value is heard as that value; what it is goes in its description.
    void labelsAreNamedByTheValueTheyShow_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("role");
        QTest::newRow("panel1") << "panel1"
                                << "Chosen name";
        QTest::newRow("panel2") << "panel2"
                                << "Chosen e-mail address";
        QTest::newRow("panel3") << "panel3"
                                << "Tagline count";
        QTest::newRow("panel4") << "panel4"
                                << "Search result";
        QTest::newRow("version") << "lblData"
                                 << "Version";
    }
    void labelsAreNamedByTheValueTheyShow() {
        QFETCH(QString, label);
        QFETCH(QString, role);
        program->state().panel(4) = QStringLiteral("Search Total: 3 ");
        program->state().window.panel4Visible = true;
        view()->render();
        auto* shown = view()->findChild<QLabel*>(label);
        QVERIFY(shown);
        QVERIFY(!shown->text().isEmpty());
        QCOMPARE(spokenName(shown), shown->text());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown);
        QCOMPARE(face->text(QAccessible::Description), role);
    }
    void everyLabelOfEveryWindowIsNamedByItsText() {
        for (const char* window : {"frmAbout", "frmNames", "frmEmail"})
            QVERIFY(open(window));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QLabel* label : top->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                QVERIFY2(spokenName(label) == label->text(),
                         qPrintable(top->objectName() + "/" + label->objectName() + ": " + spokenName(label)));
            }
        }
    }

    // User and file text shows as it is, never as markup.
    void userTextShowsAsPlainText_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        for (const char* where : {"panel1", "panel2", "messageBox", "inputBox"}) {
            QTest::newRow(qPrintable(QString(where) + " italics")) << where << "Ann <i>Lee</i>";
            QTest::newRow(qPrintable(QString(where) + " image")) << where << "<img src=\"quillory.png\">Bob";
        }
    }
    void userTextShowsAsPlainText() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QString heard;
        if (where.startsWith("panel")) {
            const bool names = where == "panel1";
            write(names ? "Names.dat" : "Email.dat", crlf({text}));
            QWidget* manager = open(names ? "frmNames" : "frmEmail");
            QVERIFY(manager);
            auto* list = manager->findChild<QListWidget*>();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            auto* panel = view()->findChild<QLabel*>(where);
            QCOMPARE(panel->text(), text);
            heard = spokenName(panel);
        } else if (where == "messageBox") {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                heard = spokenName(box->findChild<QLabel*>("qt_msgbox_label"));
                box->accept();
            });
            ui->messageBox(QStringLiteral("Cannot write %1").arg(text), MsgStyle::Exclamation, {});
            text = QStringLiteral("Cannot write %1").arg(text);
        } else {
            whenModal<QInputDialog>([&](QInputDialog* dialog) {
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == text)
                        heard = spokenName(label);
                dialog->reject();
            });
            ui->inputBox(text, QStringLiteral("Quillory"), {});
        }
        QCOMPARE(heard, text);
    }

    // The toolbar holds every button in its widest states; Help never goes into the overflow.
    void toolbarHoldsEveryButtonInItsWidestStates_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : {"Random", "Static", "Disable"})
            QTest::newRow(mode) << mode;
    }
    void toolbarHoldsEveryButtonInItsWidestStates() {
        QFETCH(QString, mode);
        random.values = {0.5};
        item("mnuNetwork")->trigger();
        button(mode)->trigger();
        program->state().button("AllTags").visible = true; // as a search result shows it
        view()->render();
        QVERIFY(button("Refresh")->isVisible());
        QVERIFY(button(mode + "On")->isVisible());
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        const auto misfit = [toolbar]() -> QString {
            int shown = 0;
            for (QAction* action : toolbar->actions()) {
                if (!action->isVisible() || action->isSeparator())
                    continue;
                QWidget* widget = toolbar->widgetForAction(action);
                if (!widget || !widget->isVisible())
                    return action->objectName() + " is not on the toolbar";
                if (!toolbar->rect().contains(widget->geometry()))
                    return action->objectName() + " is cut off";
                ++shown;
            }
            auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
            if (extension && extension->isVisible())
                return QStringLiteral("the overflow button shows");
            return shown == 21 ? QString() : QStringLiteral("%1 buttons shown").arg(shown);
        };
        QTRY_COMPARE(misfit(), QString());
    }

    // Every way of closing the main window closes the program's other windows with it.
    void everyClosingRouteClosesTheSameWindows_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("window");
        for (const char* route : {"Exit button", "File > Exit", "close box"})
            for (const char* window : {"frmAbout", "frmHelp", "frmNames", "frmEmail"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(route, window))) << route << window;
    }
    void everyClosingRouteClosesTheSameWindows() {
        QFETCH(QString, route);
        QFETCH(QString, window);
        QVERIFY(open(window));
        if (route == "Exit button")
            view()->findChild<QPushButton*>("cmdClose")->click();
        else if (route == "File > Exit")
            item("mnuExit")->trigger();
        else
            view()->windowHandle()->close();
        QTRY_VERIFY(!view());
        QVERIFY2(!shownWindow(window), "left open");
        QVERIFY(read("sig.dat").contains("Your Name"));
    }

    // The input box is wide enough for its title.
    void inputBoxShowsItsWholeTitle() {
        int width = 0;
        int needed = 0;
        whenModal<QInputDialog>([&](QInputDialog* dialog) {
            QFont titleFont = dialog->font();
            titleFont.setBold(true);
            // The title, the window icon and the three title-bar buttons.
            needed = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 4 * 24;
            width = dialog->frameGeometry().width();
            dialog->reject();
        });
        button("Add")->trigger();
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // Closing reached while a message box is open waits until the box has returned.
    void exitDuringAMessageBoxWaitsForTheBox_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("File > Exit") << "File > Exit";
        QTest::newRow("Exit button") << "Exit button";
    }
    void exitDuringAMessageBoxWaitsForTheBox() {
        QFETCH(QString, route);
        QPointer<QMessageBox> box;
        bool openAfterExit = false;
        whenModal<QInputDialog>([&](QInputDialog* dialog) {
            whenModal<QMessageBox>([&](QMessageBox* shown) {
                box = shown;
                // As a screen reader's action reaches a control behind the box.
                if (route == "File > Exit")
                    item("mnuExit")->trigger();
                else
                    view()->findChild<QPushButton*>("cmdClose")->click();
                QCoreApplication::processEvents();
                openAfterExit = box && box->isVisible() && view() && view()->isVisible();
                if (box)
                    box->accept();
            });
            dialog->setTextValue("first"); // a tagline already stored: the command says so in a box
            dialog->accept();
        });
        button("Add")->trigger();
        QVERIFY2(openAfterExit, "the window closed under the open message box");
        QTRY_VERIFY(!view());
        QCOMPARE(QString::fromUtf8(read("sig.dat")).split("\r\n").value(3), QStringLiteral(" 5 "));
    }
};

QTEST_MAIN(MainViewTest)
#include "MainViewTest.moc"
