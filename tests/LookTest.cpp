/*
 * Checks that every window of the program draws its text legibly under a light Fusion palette and
 * a dark palette, and that the toolbar icons are the program's own and show on light and dark
 * bars. For each widget of a built window, drawnPair picks the text and background colours that
 * widget paints with, and the test checks their contrastRatio against the pair's minimum. The view
 * tests build a Program over a temporary directory, then reset their views before the Program.
 * cleanup puts back the style's standard palette after every row, and a data-driven test pins
 * contrastRatio and readableOn to known figures.
 */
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
#include <QPainter>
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
    // setColor without a group sets a role in every colour group, so roles left out of this list
    // keep the default palette's colours.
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
    // This must come after the first loop, which also wrote the Disabled group; it leaves disabled
    // text a mid grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// The colour drawn behind a widget that does not fill its own background: the nearest ancestor's that does.
QColor drawnBehind(const QWidget* widget) {
    // The walk stops at a widget that fills its own background, at a window, or at a widget with
    // no parent. For example, a label in an unfilled frame inside a filled window gets the
    // window's colour.
    while (!widget->autoFillBackground() && !widget->isWindow() && widget->parentWidget())
        widget = widget->parentWidget();
    return widget->palette().color(widget->backgroundRole());
}

// minimum is the ratio the pair must reach: TextContrast for text, or LineContrast where the
// foreground only draws a frame's border.
struct Pair {
    QColor text, ground;
    double minimum;
};

// The text colour and background of each thing a widget draws text on, as its palette says.
std::optional<Pair> drawnPair(const QWidget* widget) {
    const QPalette& p = widget->palette();
    // QHeaderView is itself a QAbstractScrollArea, so it must be tested before the next branch or
    // it would be paired as Text on Base.
    if (qobject_cast<const QHeaderView*>(widget)) // the grid's row marks
        return Pair{p.color(QPalette::ButtonText), p.color(QPalette::Button), TextContrast};
    if (qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget))
        return Pair{p.color(QPalette::Text), p.color(QPalette::Base), TextContrast};
    if (qobject_cast<const QLabel*>(widget))
        return Pair{p.color(QPalette::WindowText), drawnBehind(widget), TextContrast};
    // Buttons without text, and auto-raised tool buttons, paint no face of their own and are
    // skipped.
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const auto* tool = qobject_cast<const QToolButton*>(button);
        if (button->text().isEmpty() || (tool && tool->autoRaise()))
            return std::nullopt; // an icon on the bar's own face
        return Pair{p.color(QPalette::ButtonText), p.color(QPalette::Button), TextContrast};
    }
    // This comes before the general window case so that a framed, filled window is held only to
    // LineContrast. With frame shape NoFrame it gets TextContrast instead.
    if (auto* frame = qobject_cast<const QFrame*>(widget); frame && widget->isWindow() && widget->autoFillBackground())
        // A framed window's foreground draws its border.
        return Pair{p.color(widget->foregroundRole()), p.color(QPalette::Window),
                    frame->frameShape() == QFrame::NoFrame ? TextContrast : LineContrast};
    if (widget->isWindow() && widget->autoFillBackground())
        return Pair{p.color(QPalette::WindowText), p.color(QPalette::Window), TextContrast};
    // Widgets that fall through, such as plain containers, are neither checked nor counted.
    return std::nullopt;
}

} // namespace

// Every text of every window reads on what is drawn behind it, under a light theme and a dark one: our
// fixed colours stay only where they read.
class LookTest : public QObject {
    Q_OBJECT
private:
    // Holds the program's files for every test and is removed when the test object is destroyed.
    QTemporaryDir dir;
    NullUiPort ui;
    SystemClock clock;
    ScriptedRandom random;
    // Rebuilt by each view test and reset at its end, after the views that hold a reference to it.
    std::unique_ptr<Program> program;

    // Any name not listed falls through to CompactView, which is how "frmCompact" gets built.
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
    // Each row sets its own palette, so the next row must start from the standard one.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void textReadsOnWhatIsDrawnBehindIt_data() {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<QString>("window");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        // Two themes by ten windows make twenty rows, named like "dark frmMain". The Fusion style
        // is owned here only long enough to copy its standard palette.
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
        // The palette is set before the window is built so that every widget takes it on.
        QApplication::setPalette(theme);
        program = std::make_unique<Program>(
            Program::Dependencies{ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        std::unique_ptr<QWidget> top(build(window));
        top->show();
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // The window itself is added to the list so that its own filled background is checked too.
        widgets.prepend(top.get());
        int checked = 0;
        for (const QWidget* widget : widgets) {
            const std::optional<Pair> pair = drawnPair(widget);
            if (!pair)
                continue;
            ++checked;
            const double ratio = contrastRatio(pair->text, pair->ground);
            // On failure it reports, for example, "QLabel lblName: #eeeeee on #353535 is 9.00:1".
            QVERIFY2(ratio >= pair->minimum,
                     qPrintable(QStringLiteral("%1 %2: %3 on %4 is %5:1")
                                    .arg(widget->metaObject()->className(), widget->objectName(), pair->text.name(),
                                         pair->ground.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        // Guards against a window whose widgets are all skipped, which would otherwise pass
        // without checking anything.
        QVERIFY(checked > 0);
        // The window goes first because it refers to the program.
        top.reset();
        program.reset();
    }

    // Our pictures are drawn afresh at each size, so that they stay sharp
    // at twice the scale; a blank button would mean the SVG icon engine is missing.
    void ourToolbarIconsDrawAtAnySize() {
        program = std::make_unique<Program>(
            Program::Dependencies{ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        MainView view(*program);
        int ours = 0;
        for (QAction* action : view.findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions()) {
            if (action->isSeparator())
                continue;
            ++ours;
            // An icon that cannot draw at a size gives a pixmap of another size, often empty, and
            // fails here.
            for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
                QVERIFY2(action->icon().pixmap(size).size() == size, qPrintable(action->objectName()));
        }
        // Counts only non-separator actions.
        QVERIFY(ours >= 24); // every button
        program.reset();
    }

    // Every toolbar button shows our own picture, also where an icon theme has one by a freedesktop name
    // (here a theme of dark pictures, as a light desktop theme ships them), and each picture stands out
    // from a light bar and from a dark one: a good part of it keeps 3:1 against either.
    void toolbarIconsAreOursAndShowOnLightAndDarkBars() {
        QTemporaryDir themes;
        // Builds an icon theme with one fixed 16x16 directory of flat dark grey PNGs under
        // freedesktop names. If the toolbar took theme icons, these squares would be drawn
        // instead.
        QDir(themes.path()).mkpath(QStringLiteral("dark/16x16"));
        QFile index(themes.filePath(QStringLiteral("dark/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=dark\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
        index.close();
        QImage dark(16, 16, QImage::Format_ARGB32);
        dark.fill(QColor(0x2e, 0x34, 0x36));
        for (const char* name : {"document-save-as", "list-add", "list-remove", "view-refresh", "edit-find",
                                 "edit-find-replace", "document-import", "help-contents", "mail-message-new"})
            QVERIFY(dark.save(themes.filePath(QStringLiteral("dark/16x16/%1.png").arg(QLatin1String(name)))));
        // The theme search paths and theme name are process-wide, so both are saved here and put
        // back at the end.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("dark"));
        // Confirms that Qt sees the made-up theme; otherwise the test would not reach the case it
        // is about.
        QVERIFY(QIcon::hasThemeIcon(QStringLiteral("edit-find")));

        program = std::make_unique<Program>(
            Program::Dependencies{ui, clock, random, dir.path(), SqliteTaglineStore::files()});
        auto view = std::make_unique<MainView>(*program);
        // A light grey bar, and the dark palette's button face.
        const QColor bars[] = {QColor(0xef, 0xef, 0xef), darkPalette().color(QPalette::Button)};
        int icons = 0;
        for (QAction* action : view->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->actions()) {
            if (action->isSeparator())
                continue;
            ++icons;
            const QString key = action->objectName();
            // Both images are converted to ARGB32 so that the equality check compares like pixels.
            const QImage drawn = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage ours = QIcon(QStringLiteral(":/icons/%1.svg").arg(key))
                                    .pixmap(16, 16)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(drawn == ours, qPrintable(key + QStringLiteral(" is not our own picture")));
            for (const QColor& bar : bars) {
                // The icon is painted over the bar colour so that partly transparent pixels are
                // judged as they blend.
                QImage onBar(drawn.size(), QImage::Format_ARGB32);
                onBar.fill(bar);
                QPainter(&onBar).drawImage(0, 0, drawn);
                int standing = 0;
                for (int y = 0; y < onBar.height(); ++y)
                    for (int x = 0; x < onBar.width(); ++x)
                        standing += contrastRatio(onBar.pixelColor(x, y), bar) >= LineContrast;
                // At least a tenth must stand out: of 16×16 = 256 pixels, 26 pass (260 ≥ 256) and
                // 25 fail (250 < 256).
                QVERIFY2(standing * 10 >= onBar.width() * onBar.height(),
                         qPrintable(QStringLiteral("%1 on %2: %3 of 256 pixels").arg(key, bar.name()).arg(standing)));
            }
        }
        QVERIFY(icons >= 24);
        view.reset();
        program.reset();
        // Restored only after the view is gone, so no further icon lookups use the made-up theme.
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths(searchPaths);
    }

    // The figures the rule rests on, from the luminance formula.
    void contrastRatiosAreWcags_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same") << QColor(Colour::Navy) << QColor(Colour::Navy) << 1.0;
        // The expected ratios are rounded to two places.
        QTest::newRow("navy on dark grey") << Colour::Navy << QColor(0x35, 0x35, 0x35) << 1.31;
        QTest::newRow("teal on light grey, either way") << QColor(0xef, 0xef, 0xef) << Colour::Teal << 4.15;
    }
    void contrastRatiosAreWcags() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // Ratios are compared at two decimals by scaling: 4.15 becomes 415.
        QCOMPARE(qRound(contrastRatio(a, b) * 100), qRound(ratio * 100));
        // readableOn must return the first colour when it reaches TextContrast on the second, and
        // the fallback green otherwise.
        QCOMPARE(readableOn(a, b, Qt::green), ratio >= TextContrast ? a : QColor(Qt::green));
    }
};

QTEST_MAIN(LookTest)
#include "LookTest.moc"
