// The same user actions, once through the real main window (clicks and keys on its widgets, the real
// port's dialogs answered as a user would) and once through the logic's entry points over the fake
// desktop. Both must leave the same current record, the same count on panel 3, the same messages and
// the same next signature: the guard that keeps the window from moving the store on its own.
#include "Fixture.h"
#include "MainView.h"
#include "ModalWaits.h"
#include "QtUiPort.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// One user action: "nav:First|Previous|Next|Last", "goto:<position>" (the navigator's First, then Next
// that many times), "edit:<text>" (typed over the tagline box) or a toolbar key.
using Steps = QStringList;

struct Script {
    QStringList taglines;
    Steps steps;
    QStringList inputs;        // answers to the input boxes, in order
    QByteArray filters;        // filters.dat, when not empty
    QStringList importedLines; // the file chosen in the open dialog, when not empty
};
Q_DECLARE_METATYPE(Script)

namespace {

struct Outcome {
    QString current; // the current record's text, or "<none>"
    QString panel3;
    QStringList messages;
    QByteArray signature;
};

QString folderFile(const QTemporaryDir& dir, const QString& name) {
    return dir.filePath(name);
}

void prepareFolder(const QTemporaryDir& dir, const Script& script) {
    SqliteTaglineStore::create(folderFile(dir, "tags.mdb"), script.taglines);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folderFile(dir, name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    if (!script.filters.isEmpty())
        write("filters.dat", script.filters);
    if (!script.importedLines.isEmpty())
        write("new.txt", crlf(script.importedLines));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString currentText(Program& program) {
    return program.session().currentTagline().value_or(QStringLiteral("<none>"));
}

Navigation::Step stepNamed(const QString& name) {
    return name == "First"      ? Navigation::Step::First
           : name == "Previous" ? Navigation::Step::Previous
           : name == "Next"     ? Navigation::Step::Next
                                : Navigation::Step::Last;
}

Outcome runWithoutWindow(const Script& script) {
    QTemporaryDir dir;
    prepareFolder(dir, script);
    FakeUiPort ui;
    FixedClock clock;
    ScriptedRandom random;
    Program program({ui, clock, random, dir.path(), SqliteTaglineStore::files()});
    ui.onCloseMain = [&] { program.MainWindowClosing(); };
    program.StartUp();
    program.toolbarClicked("Static");
    for (const QString& input : script.inputs)
        ui.inputAnswers.push_back(input);
    if (!script.importedLines.isEmpty())
        ui.fileAnswers.push_back(folderFile(dir, "new.txt"));
    for (const QString& step : script.steps) {
        const QString kind = step.section(':', 0, 0);
        const QString arg = step.section(':', 1);
        if (kind == "nav") {
            program.navigate(stepNamed(arg));
        } else if (kind == "goto") {
            program.navigate(Navigation::Step::First);
            for (int i = 0; i < arg.toInt(); ++i)
                program.navigate(Navigation::Step::Next);
        } else if (kind == "edit") {
            program.taglineGotFocus();
            program.taglineEdited(arg);
        } else {
            program.toolbarClicked(step);
        }
    }
    Outcome outcome{currentText(program), program.state().window.panel[3], {}, {}};
    for (const FakeUiPort::Message& message : ui.messages)
        outcome.messages << message.text;
    program.toolbarClicked("Generate");
    outcome.signature = readFile(folderFile(dir, "SIGNATURE.SIG"));
    program.Exit();
    return outcome;
}

// Answers every modal box of the real port as the script says, as a user at the keyboard would, and
// keeps what each message box said.
class ScriptedUser {
public:
    ScriptedUser(QStringList inputs, QString file) : m_inputs(std::move(inputs)), m_file(std::move(file)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(5);
    }
    QStringList messages;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            input->setTextValue(m_inputs.isEmpty() ? QString() : m_inputs.takeFirst());
            input->accept();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->findChild<QLineEdit*>("fileNameEdit")->setText(m_file);
            static_cast<QDialog*>(files)->accept();
        } else {
            modal->close();
        }
    }
    QStringList m_inputs;
    QString m_file;
    QTimer m_timer;
};

// The program started on the real desktop over a program folder made for the script.
struct RealWindow {
    explicit RealWindow(const Script& script) {
        prepareFolder(dir, script);
        ui.setProgram(&program);
        program.StartUp();
        view = ui.mainView();
    }
    QTemporaryDir dir;
    QtUiPort ui;
    FixedClock clock;
    ScriptedRandom random;
    Program program{{ui, clock, random, dir.path(), SqliteTaglineStore::files()}};
    MainView* view = nullptr;
};

Outcome runInTheWindow(const Script& script) {
    RealWindow real(script);
    QTemporaryDir& dir = real.dir;
    Program& program = real.program;
    MainView* view = real.view;
    if (!QTest::qWaitForWindowExposed(view))
        return {};
    program.toolbarClicked("Static");
    settle();
    ScriptedUser user(script.inputs, script.importedLines.isEmpty() ? QString() : folderFile(dir, "new.txt"));
    auto click = [&](const QString& name) {
        auto* button = view->findChild<QToolButton*>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    };
    for (const QString& step : script.steps) {
        const QString kind = step.section(':', 0, 0);
        const QString arg = step.section(':', 1);
        if (kind == "nav") {
            click("nav" + arg);
        } else if (kind == "goto") {
            click("navFirst");
            for (int i = 0; i < arg.toInt(); ++i)
                click("navNext");
        } else if (kind == "edit") {
            auto* box = view->findChild<QLineEdit*>("txtTagline");
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClicks(box, arg);
        } else {
            click("button_" + step);
        }
        settle();
    }
    // Whatever the logic holds, the window shows: in the text box and as the grid's current row.
    TaglineStore* store = program.store();
    const long long position = store ? store->AbsolutePosition() : -1;
    const auto* grid = view->findChild<QTableView*>("DBGrid1");
    const QModelIndex shownRow = grid->currentIndex();
    if (position >= 0) {
        [&] {
            QCOMPARE(shownRow.row(), static_cast<int>(position));
            QCOMPARE(view->findChild<QLineEdit*>("txtTagline")->text(), store->Tagline());
        }();
    } else {
        [&] { QVERIFY(!shownRow.isValid()); }();
    }
    Outcome outcome{currentText(program), view->findChild<QLabel*>("panel3")->text(), user.messages, {}};
    click("button_Generate");
    outcome.signature = readFile(folderFile(dir, "SIGNATURE.SIG"));
    view->close();
    return outcome;
}

const QStringList SixTaglines = {"t0", "t1", "t2", "t3", "t4", "t5"};

} // namespace

class WindowParityTest : public QObject {
    Q_OBJECT
private slots:
    void windowAndLogicAgree_data() {
        QTest::addColumn<Script>("script");
        QTest::newRow("delete the first") << Script{SixTaglines, {"goto:0", "Delete"}};
        QTest::newRow("delete the second") << Script{SixTaglines, {"goto:1", "Delete"}};
        QTest::newRow("delete a middle one") << Script{SixTaglines, {"goto:3", "Delete"}};
        QTest::newRow("delete the last") << Script{SixTaglines, {"goto:5", "Delete"}};
        QTest::newRow("delete the only one") << Script{{"alone"}, {"Delete"}};
        QTest::newRow("delete twice") << Script{SixTaglines, {"goto:4", "Delete", "Delete"}};
        QTest::newRow("edit, then delete") << Script{SixTaglines, {"goto:3", "edit:t3 changed", "Delete"}};
        QTest::newRow("replace") << Script{SixTaglines, {"goto:2", "Replace"}, {"t", "tt"}};
        QTest::newRow("search") << Script{SixTaglines, {"Find"}, {"3"}};
        QTest::newRow("search, then delete") << Script{SixTaglines, {"Find", "nav:Next", "Delete"}, {"t"}};
        QTest::newRow("import") << Script{
            SixTaglines, {"goto:2", "Import"}, {}, "skip\r\n", {"new one", "t1", "skip this", "new two"}};
        QTest::newRow("purge") << Script{SixTaglines, {"goto:4", "Filter"}, {}, "t2\r\nt4\r\n"};
        QTest::newRow("navigator past the end") << Script{SixTaglines, {"nav:Last", "nav:Next", "nav:Next"}};
        QTest::newRow("navigator before the start") << Script{SixTaglines, {"nav:First", "nav:Previous"}};
        QTest::newRow("navigator after deleting the first")
            << Script{SixTaglines, {"goto:0", "Delete", "nav:Previous", "nav:Next"}};
    }

    void windowAndLogicAgree() {
        QFETCH(Script, script);
        const Outcome logic = runWithoutWindow(script);
        const Outcome window = runInTheWindow(script);
        QCOMPARE(window.current, logic.current);
        QCOMPARE(window.panel3, logic.panel3);
        QCOMPARE(window.messages, logic.messages);
        QCOMPARE(window.signature, logic.signature);
    }

    // Tab goes on to the next control, as everywhere else; the grid is no trap and moves no record.
    void tabLeavesTheGridAndMovesNothing() {
        RealWindow real(Script{SixTaglines});
        Program& program = real.program;
        MainView* view = real.view;
        QVERIFY(QTest::qWaitForWindowExposed(view));
        view->activateWindow();
        auto* grid = view->findChild<QTableView*>("DBGrid1");
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        const long long before = program.store()->AbsolutePosition();
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(program.store()->AbsolutePosition(), before + 1); // arrows do move, through the logic
        QTest::keyClick(grid, Qt::Key_Tab);
        settle();
        QVERIFY(!grid->hasFocus());
        QCOMPARE(program.store()->AbsolutePosition(), before + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Backtab);
        settle();
        QVERIFY(!grid->hasFocus());
        QCOMPARE(program.store()->AbsolutePosition(), before + 1);
        view->close();
    }
};

QTEST_MAIN(WindowParityTest)
#include "WindowParityTest.moc"
