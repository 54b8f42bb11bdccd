/*
 * frmFilterHide shows a `Purge` as it runs: the count filtered out and a progress bar, both read
 * from the `Purge` on each `render`. The Cancel button, Escape and a close asked for before
 * `finish` all go to `cancel`, which tells the `Purge` and renders. Only after `finish` does the
 * window accept a close, and then it is deleted.
 */
#include "FilteringView.h"

#include "Accessibility.h"
#include "Look.h"
#include "filters/Purge.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace {

const QString FilteringNotice = QStringLiteral(
    "Quillory is now Filtering the Tagline database and has Minimized itself in order to speed up this process.  "
    "The program will return to a Normal window size when all the Taglines have been Filtered.");

} // namespace

FilteringView::FilteringView(Purge& purge) : m_purge(purge) {
    setObjectName(QStringLiteral("frmFilterHide"));
    announceAsDialog(this);
    setWindowTitle(QStringLiteral("Filtering The Tagline Database"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    // A title bar with no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(4995), px(2340));
    setAutoFillBackground(true);
    setTextColour(this, Qt::black, Colour::LightGrey);
    const QFont bold = sansFont(9.75, true);

    auto* notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setFrameStyle(QFrame::Box | QFrame::Plain);
    notice->setGeometry(twipsRect(60, 60, 4875, 1275));
    notice->setMargin(2);
    notice->setText(FilteringNotice);
    notice->setAccessibleName(FilteringNotice);
    // The notice's margin and frame are set first, because `contentsRect` depends on them; the
    // font is fitted to the room left inside them.
    notice->setFont(fitWrapped(bold, FilteringNotice, notice->contentsRect().adjusted(2, 2, -2, -2)));

    auto* caption = new QLabel(QStringLiteral("Taglines Filtered Out: "), this);
    caption->setObjectName(QStringLiteral("Label2"));
    caption->setTextFormat(Qt::PlainText);
    // The caption's font is fitted to the width from its left edge to where the count begins, 2400
    // − 60 twips.
    caption->setFont(fitFont(bold, caption->text(), px(2400 - 60)));
    caption->setAccessibleName(caption->text());
    caption->move(px(60), px(1620));
    caption->adjustSize();

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblFilteredOut"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(bold);
    // The base font is kept, so `showCount` is handed the same font on every render.
    m_countFont = bold;
    m_count->setGeometry(twipsRect(2400, 1620, 915, 315));
    m_count->setAccessibleDescription(QStringLiteral("Taglines filtered out"));
    setTextColour(m_count, Colour::Purple);
    caption->setBuddy(m_count);

    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setFont(bold);
    cancelButton->setGeometry(twipsRect(3960, 1500, 1000, 435));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cancel(); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Placed along the bottom edge at full width, which needs the fixed size set above.
    m_progress->setGeometry(0, height() - px(315), width(), px(315));
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Filters applied"));
    render();
}

void FilteringView::render() {
    showCount(m_count, m_purge.filteredOut(), m_countFont);
    // The range is set again on every render, so it follows whatever maximum the `Purge` reports
    // at that moment.
    m_progress->setRange(0, m_purge.progressMax());
    m_progress->setValue(m_purge.progressValue());
}

void FilteringView::cancel() {
    m_purge.cancelPressed();
    render();
}

void FilteringView::finish() {
    // Set before `close()`, so that `closeEvent` accepts this close.
    m_finished = true;
    close();
}

void FilteringView::closeEvent(QCloseEvent* event) {
    if (m_finished) {
        event->accept();
        return;
    }
    // A close from the desktop, or any close before `finish`, is refused and taken as a press of
    // Cancel.
    event->ignore();
    cancel();
}
