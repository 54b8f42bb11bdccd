/*
 * Builds frmCompact and shows the captions of a `CompactWindowState` that the view only refers to,
 * so the state must outlive the window. The compaction changes the state and calls `render`, which
 * copies any changed caption into its label; nothing is read from the state otherwise. Places and
 * sizes are given in twips and turned into pixels by `twipsRect` and `px`.
 */
#include "CompactView.h"

#include "Accessibility.h"
#include "Look.h"
#include "transfer/Compaction.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>

namespace {

// The colour of the lblTime caption.
const QColor DarkRed(0x80, 0x00, 0x00);
const QString CompactingNotice = QStringLiteral(
    "Compacting times will vary, depending on your system, the size of your Tagline database, and other programs being "
    "run at the same time.  Frequent compacting, after editing, will keep the compacting time to a minimum.  "
    "Compacting a database of over 80,000 takes less than one minute, using  Pentium  computers, to complete.");

// Each label shows plain text, so no caption is read as markup, and its role is given as the
// accessible description.
QLabel* label(QWidget* parent, const QString& name, const QString& role, const QRect& place, const QFont& font,
              const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleDescription(role);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

} // namespace

// Keeps a reference to the state, not a copy: later changes show only through `render`.
CompactView::CompactView(const CompactWindowState& state) : m_state(state) {
    setObjectName(QStringLiteral("frmCompact"));
    announceAsDialog(this);
    setWindowTitle(QStringLiteral("Compacting The Tagline Database"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/Compact.svg")));
    // A title bar and nothing else: no close box, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Once the program closes the window, it is deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(5070), px(3435));
    setWindowFace(this, Colour::LightGrey);

    // The notice's font is fitted to the box less three pixels on each side, so the whole text
    // shows at the box's fixed size.
    const QRect noticePlace = twipsRect(60, 60, 4935, 1575);
    auto* notice = label(this, QStringLiteral("Label1"), QStringLiteral("About compacting"), noticePlace,
                         fitWrapped(sansFont(9.75), CompactingNotice, noticePlace.adjusted(3, 3, -3, -3)), Qt::black);
    notice->setText(CompactingNotice);
    // Announced as a dialog, the window is read out with this name when it comes up.
    notice->setAccessibleName(CompactingNotice);
    notice->setWordWrap(true);
    notice->setMargin(2);
    notice->setFrameStyle(QFrame::Box | QFrame::Plain);

    m_elapsed = label(this, QStringLiteral("lblElapsed"), QStringLiteral("Previous compaction"),
                      twipsRect(0, 1620, 5115, 375), sansFont(9.75, true), Colour::Navy);
    m_time = label(this, QStringLiteral("lblTime"), QStringLiteral("Compaction"), twipsRect(0, 1980, 5055, 375),
                   sansFont(9.75, true), DarkRed);
    for (QLabel* centred : {m_elapsed, m_time})
        centred->setAlignment(Qt::AlignCenter);
    m_original = label(this, QStringLiteral("lblOriginal"), QStringLiteral("Size before compacting"),
                       twipsRect(240, 2400, 2820, 195), sansFont(8.25, true), Colour::Navy);
    m_new = label(this, QStringLiteral("lblNew"), QStringLiteral("Size after compacting"),
                  twipsRect(240, 2760, 2790, 195), sansFont(8.25, true), Colour::Navy);
    m_savings = label(this, QStringLiteral("lblSavings"), QStringLiteral("Bytes saved"),
                      twipsRect(240, 3120, 2820, 195), sansFont(8.25, true), Colour::Navy);
    // The labels start with the state's captions as they stand now.
    render();
}

void CompactView::render() {
    // Pairs each label with its caption in the state, so that one loop serves all five.
    const std::pair<QLabel*, const QString*> captions[] = {{m_elapsed, &m_state.lblElapsed},
                                                           {m_time, &m_state.lblTime},
                                                           {m_original, &m_state.lblOriginal},
                                                           {m_new, &m_state.lblNew},
                                                           {m_savings, &m_state.lblSavings}};
    for (const auto& [label, caption] : captions) {
        // An unchanged caption is skipped, so repeated renders do not reset the text or send a new
        // accessible name.
        if (label->text() == *caption)
            continue;
        label->setText(*caption);
        label->setAccessibleName(*caption);
        // The elapsed-time and time labels keep their fixed, centred width instead.
        if (label != m_elapsed && label != m_time)
            label->adjustSize(); // the size labels size themselves to their text
    }
}

// A spontaneous close comes from the window system; a `close()` from the program's own code is not
// spontaneous and is accepted.
void CompactView::closeEvent(QCloseEvent* event) {
    // Only the program closes it; a close asked for from the desktop is refused.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}
