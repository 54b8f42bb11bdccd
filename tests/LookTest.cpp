#include "Look.h"
#include "CompactView.h"
#include "FilteringView.h"
#include "Fixture.h"
#include "ImportView.h"
#include "ListManagerView.h"
#include "MainView.h"
#include "NullUiPort.h"
#include "SmallWindows.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// A dark theme as desktops ship them: light text on a dark face, a darker base for edits and lists.
QPalette darkPalette() {
    QPalette p;
    const QColor face(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
    for (auto [role, colour] : {std::pair{QPalette::Window, face},
                                {QPalette::WindowText, text},
                                {QPalette::Base, base},
                                {QPalette::AlternateBase, face},
                                {QPalette::Text, text},
                                {QPalette::Button, face},
                                {QPalette::ButtonText, text},
                                {QPalette::Light, QColor(0x50, 0x50, 0x50)},
                                {QPalette::Dark, QColor(0x20, 0x20, 0x20)},
                                {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
                                {QPalette::HighlightedText, text}})
        p.setColor(role, colour);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// The colour drawn behind a widget that does not fill its own background: the nearest ancestor's that does.
QColor drawnBehind(const QWidget* widget) {
    while (!widget->autoFillBackground() && !widget->isWindow() && widget->parentWidget())
        widget = widget->parentWidget();
    return widget->palette().color(widget->backgroundRole());
}

struct Pair {
    QColor text, ground;
    double minimum;
};

// The text colour and background of each thing a widget draws text on, as its palette says.
std::optional<Pair> drawnPair(const QWidget* widget) {
    const QPalette& p = widget->palette();
    if (qobject_cast<const QHeaderView*>(widget)) // the grid's row marks
        return Pair{p.color(QPalette::ButtonText), p.color(QPalette::Button), TextContrast};
    if (qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget))
        return Pair{p.color(QPalette::Text), p.color(QPalette::Base), TextContrast};
    if (qobject_cast<const QLabel*>(widget))
        return Pair{p.color(QPalette::WindowText), drawnBehind(widget), TextContrast};
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const auto* tool = qobject_cast<const QToolButton*>(button);
        if (button->text().isEmpty() || (tool && tool->autoRaise()))
            return std::nullopt; // an icon on the bar's own face
        return Pair{p.color(QPalette::ButtonText), p.color(QPalette::Button), TextContrast};
    }
    if (auto* frame = qobject_cast<const QFrame*>(widget); frame && widget->isWindow() && widget->autoFillBackground())
        // A framed window's foreground draws its border.
        return Pair{p.color(widget->foregroundRole()), p.color(QPalette::Window),
                    frame->frameShape() == QFrame::NoFrame ? TextContrast : LineContrast};
    if (widget->isWindow() && widget->autoFillBackground())
        return Pair{p.color(QPalette::WindowText), p.color(QPalette::Window), TextContrast};
    return std::nullopt;
}

} // namespace

// Every text of every window reads on what is drawn behind it, under a light theme and a dark one: our
// fixed colours stay only where they read.
class LookTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    NullUiPort ui;
    SystemClock clock;
    ScriptedRandom random;
    std::unique_ptr<Program> program;

    QWidget* build(const QString& window) {
        if (window == "frmSplash")
            return new SplashView;
        if (window == "frmMain")
            return new MainView(*program);
        if (window == "frmAbout")
            return new AboutView;
        if (window == "frmHelp")
            return new HelpView;
        if (window == "frmNames")
            return new ListManagerView(program->names(), {});
        if (window == "frmEmail")
            return new ListManagerView(program->emails(), {});
        if (window == "frmFilters")
            return new ListManagerView(program->filters().window(), {});
        if (window == "frmImport")
            return new ImportView(program->importer());
        if (window == "frmFilterHide")
            return new FilteringView(program->purge());
        return new CompactView(program->compaction().window());
    }

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void textReadsOnWhatIsDrawnBehindIt_data() {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<QString>("window");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const std::pair<const char*, QPalette> themes[] = {{"light", fusion->standardPalette()},
                                                           {"dark", darkPalette()}};
        for (const auto& [theme, palette] : themes)
            for (const char* window : {"frmSplash", "frmMain", "frmAbout", "frmHelp", "frmNames", "frmEmail",
                                       "frmFilters", "frmImport", "frmFilterHide", "frmCompact"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(theme, window))) << palette << window;
    }
    void textReadsOnWhatIsDrawnBehindIt() {
        QFETCH(QPalette, theme);
        QFETCH(QString, window);
        QApplication::setPalette(theme);
        program = std::make_unique<Program>(
            Program::Dependencies{ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        std::unique_ptr<QWidget> top(build(window));
        top->show();
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top.get());
        int checked = 0;
        for (const QWidget* widget : widgets) {
            const std::optional<Pair> pair = drawnPair(widget);
            if (!pair)
                continue;
            ++checked;
            const double ratio = contrastRatio(pair->text, pair->ground);
            QVERIFY2(ratio >= pair->minimum,
                     qPrintable(QStringLiteral("%1 %2: %3 on %4 is %5:1")
                                    .arg(widget->metaObject()->className(), widget->objectName(), pair->text.name(),
                                         pair->ground.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        QVERIFY(checked > 0);
        top.reset();
        program.reset();
    }

    // A button the icon theme has no picture for shows ours, drawn afresh at each size, so that it stays sharp
    // at twice the scale; a blank button would mean the SVG icon engine is missing.
    void ourToolbarIconsDrawAtAnySize() {
        program = std::make_unique<Program>(
            Program::Dependencies{ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        MainView view(*program);
        int ours = 0;
        for (QAction* action : view.findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions()) {
            if (action->isSeparator() || !action->icon().name().isEmpty()) // the theme's to draw
                continue;
            ++ours;
            for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
                QVERIFY2(action->icon().pixmap(size).size() == size, qPrintable(action->objectName()));
        }
        QVERIFY(ours >= 15); // at least every button without a freedesktop name
        program.reset();
    }

    // The figures the rule rests on, from the luminance formula.
    void contrastRatiosAreWcags_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same") << QColor(Colour::Navy) << QColor(Colour::Navy) << 1.0;
        QTest::newRow("navy on dark grey") << Colour::Navy << QColor(0x35, 0x35, 0x35) << 1.31;
        QTest::newRow("teal on light grey, either way") << QColor(0xef, 0xef, 0xef) << Colour::Teal << 4.15;
    }
    void contrastRatiosAreWcags() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QCOMPARE(qRound(contrastRatio(a, b) * 100), qRound(ratio * 100));
        QCOMPARE(readableOn(a, b, Qt::green), ratio >= TextContrast ? a : QColor(Qt::green));
    }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"
