/*
 * Builds the three small windows: a frameless splash, the fixed-size About dialog and the Help
 * window. Helpers in the anonymous namespace find the licence file, let long paths wrap, and make
 * centred labels whose font is fitted to the About width. The splash records that it has painted,
 * so a caller can wait until it is really on screen. HelpView::showFile reads the help through the
 * shared TextFile reader and fills in two placeholders. It returns an empty string on success and
 * a message on failure, after putting a short notice in the browser itself.
 */
#include "SmallWindows.h"

#include "Accessibility.h"
#include "Look.h"
#include "base/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Where the licence's full text lies: beside an installed copy's prefix, in the desktop's data folders
// (a copy installed under ~/.local or /usr), or beside a portable copy's executable.
QString licenceFile() {
    const QDir executable(QCoreApplication::applicationDirPath());
    QStringList candidates{executable.filePath(QStringLiteral("../share/doc/quillory/copyright"))};
    candidates +=
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("doc/quillory/copyright"));
    candidates += executable.filePath(QStringLiteral("LICENSE"));
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QDir::toNativeSeparators(QFileInfo(candidate).canonicalFilePath());
    return {};
}

// A path may wrap after any of its slashes in a narrow label.
QString breakable(QString path) {
    return path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
}

QLabel* centredLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The font shrinks until the text fits the About window's width less 16 pixels of margin.
    label->setFont(fitFont(font, text, px(4335) - 16));
    setTextColour(label, colour);
    return label;
}
} // namespace

SplashView::SplashView() {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(px(4635), px(1575));
    setAccessibleName(QStringLiteral("Quillory is loading"));
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    // The border is drawn from a role of its own, so that the labels do not take its colour for their text;
    // a line needs less contrast than text.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Dark, readableOn(Colour::Grey, palette.color(QPalette::Window),
                                                palette.color(QPalette::WindowText), LineContrast));
    setPalette(palette);
    setForegroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(centredLabel(this, QStringLiteral("Quillory"), sansFont(13.5, true, true), Colour::Purple));
    layout->addWidget(centredLabel(this, QStringLiteral("32-bit E-mail Signature/Tagline Manager"),
                                   sansFont(9.75, true), Colour::Teal));
    layout->addWidget(centredLabel(this, QStringLiteral("Loading ...."), sansFont(9.75, true), Colour::Navy));
}

// The flag is set only after the frame has painted, so painted() stays false until a real paint
// event has run.
void SplashView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    m_painted = true;
}

AboutView::AboutView() {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quillory"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing deletes the dialog; holders keep a guarded pointer that becomes null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(4335), px(4305));

    auto* title = centredLabel(this, QStringLiteral("Quillory"), sansFont(18, true, true), Colour::Purple);
    title->setObjectName(QStringLiteral("Label1"));
    title->setGeometry(0, 8, width(), 40);
    auto* version =
        centredLabel(this, QStringLiteral("32-bit E-mail Signature Manager     v1.13"), sansFont(9.75), Colour::Teal);
    version->setObjectName(QStringLiteral("Label2"));
    version->setAccessibleDescription(QStringLiteral("Version"));
    version->setGeometry(0, 50, width(), 22);

    auto* notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("Label9"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setMargin(6);
    notice->setAutoFillBackground(true);
    setTextColour(notice, Qt::black, QColor(0xE0, 0xE0, 0xE0));
    // An empty result picks the fallback sentence; otherwise %1 is filled twice: with the
    // breakable path for the label and with the plain path for the accessible name.
    const QString licence = licenceFile();
    const QString terms = QStringLiteral(
        "Copyright (c) 2026 the Quillory developers.\n\nReleased under the MIT License: you may use, copy, modify "
        "and share Quillory, provided this notice is kept with it. It comes without warranty of any kind. ");
    const QString whereFull = licence.isEmpty()
                                  ? QStringLiteral("The LICENSE file that came with Quillory has the full text.")
                                  : QStringLiteral("The full text is in %1.");
    notice->setText(terms + whereFull.arg(breakable(licence)));
    notice->setAccessibleName(terms + whereFull.arg(licence));
    notice->setFont(sansFont(8));
    notice->setGeometry(12, 80, width() - 24, 150);
    notice->setAccessibleDescription(QStringLiteral("Legal notice"));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QPixmap(QStringLiteral(":/icons/quillory.png")));
    // The icon sits in the bottom-left corner with 12-pixel margins; the Continue button mirrors
    // it bottom-right.
    image->setGeometry(12, height() - px(480) - 12, px(480), px(480));
    image->setAccessibleName(QStringLiteral("Quillory icon"));

    auto* done = new QPushButton(QStringLiteral("&Continue"), this);
    done->setObjectName(QStringLiteral("cmdDone"));
    done->setFont(sansFont(9.75, true));
    done->setDefault(true);
    done->setAutoDefault(true);
    done->setGeometry(width() - 112, height() - 40, 100, 28);
    // close() plus WA_DeleteOnClose ends the dialog's life here.
    connect(done, &QPushButton::clicked, this, &QDialog::close);
}

HelpView::HelpView() : m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("frmHelp"));
    announceAsWindow(this);
    setWindowTitle(QStringLiteral("Quillory Help"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 520);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setAccessibleName(QStringLiteral("Help text"));
    // Clicked links stay in the browser rather than being passed to the desktop.
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // Escape closes the window, and WA_DeleteOnClose then deletes it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

QString HelpView::showFile(const QString& path, const QString& dataFolder) {
    const QFileInfo info(path);
    // The same reader as every data file: a pipe or a device in the help file's place is refused at
    // once instead of freezing the program while it waits for an end.
    const TextFile::ReadResult file = TextFile::read(path);
    // The browser gets a one-line notice with the absolute path. The returned message names the
    // file, its folder in native separators and the reader's own error.
    if (!file.ok) {
        m_browser->setPlainText(QStringLiteral("The help file %1 could not be opened.").arg(info.absoluteFilePath()));
        return QStringLiteral("Cannot find the help file %1 in %2.\n\n%3")
            .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()), file.error);
    }
    // Relative images and links in the help resolve against the help file's own folder.
    m_browser->setSearchPaths({info.absolutePath()});
    QString html = file.lines.join(QLatin1Char('\n'));
    // The paths are HTML-escaped, so a folder name holding & or < cannot break the markup.
    html.replace(QLatin1String("@DATA_FOLDER@"), QDir::toNativeSeparators(dataFolder).toHtmlEscaped());
    html.replace(QLatin1String("@HELP_FILE@"), QDir::toNativeSeparators(info.absoluteFilePath()).toHtmlEscaped());
    m_browser->setHtml(html);
    // An empty string tells the caller the file was shown.
    return {};
}
