/*
 * Builds the import progress window at a fixed size given in twips: one caption and one count for
 * each entry of Rows, a Cancel button, and a progress bar along the bottom. render copies
 * Importer::progress() into the four counts and the bar; the constructor calls it once, and any
 * later refresh must call it again. Both Cancel and closing the window call the importer's Cancel.
 */
#include "ImportView.h"

#include "Accessibility.h"
#include "Look.h"
#include "import/Importer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The left edge of the count column, in twips. Captions start at 180, so a caption has px(4440 -
// 180) - 4 = 284 - 4 = 280 pixels before the counts begin.
constexpr int CountLeft = 4440;

// One caption and its count. The tops are given separately because they differ on the last row,
// where the caption is at 1335 and the count at 1320.
struct Row {
    const char* caption;
    const char* captionName;
    int captionTop;
    const char* countName;
    const char* role;
    int countTop;
    int countHeight;
};

const Row Rows[] = {
    {"New Taglines Added .................................", "Label1", 180, "lblNew", "New taglines added", 180, 315},
    {"Duplicate Taglines Rejected ....................", "Label2", 540, "lblDupes", "Duplicate taglines rejected", 540,
     255},
    {"Taglines Filtered Out .................................", "Label3", 945, "lblFilter", "Taglines filtered out",
     945, 255},
    {"Total Taglines Processed ........................", "Label4", 1335, "lblTotal", "Total taglines processed", 1320,
     255},
};

// showCount does nothing when the text is unchanged. Otherwise it shrinks the font until the
// number fits the 705-twip (47 px) box.
void setCount(QLabel* label, int count) {
    showCount(label, count, sansFont(9.75, true));
}

} // namespace

ImportView::ImportView(Importer& importer) : m_importer(importer) {
    setObjectName(QStringLiteral("frmImport"));
    announceAsDialog(this);
    setWindowTitle(QStringLiteral("Importing Taglines"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(5325), px(2505));
    setAutoFillBackground(true);
    setTextColour(this, Qt::black, Colour::LightGrey);

    // The captions share one face, shrunk until the widest of them ends before the counts start.
    QFont captionFont = sansFont(9.75, true);
    // fitFont only ever shrinks the font. Each caption therefore starts from the size the earlier
    // ones left, and the final face fits the widest caption.
    for (const Row& row : Rows)
        captionFont = fitFont(captionFont, QString::fromUtf8(row.caption), px(CountLeft - 180) - 4);

    QLabel* counts[4];
    for (int i = 0; i < 4; ++i) {
        const Row& row = Rows[i];
        const QString caption = QString::fromUtf8(row.caption);
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(row.captionName));
        label->setTextFormat(Qt::PlainText);
        label->setFont(captionFont);
        label->setAccessibleName(caption);
        setTextColour(label, Qt::black);
        label->move(px(180), px(row.captionTop));
        label->adjustSize();

        // Starts at "0"; the render() at the end of the constructor shows the real counts.
        auto* count = new QLabel(QStringLiteral("0"), this);
        count->setObjectName(QLatin1String(row.countName));
        count->setTextFormat(Qt::PlainText);
        count->setFont(sansFont(9.75, true));
        count->setAlignment(Qt::AlignRight | Qt::AlignTop);
        count->setGeometry(twipsRect(CountLeft, row.countTop, 705, row.countHeight));
        count->setAccessibleName(QStringLiteral("0"));
        count->setAccessibleDescription(QLatin1String(row.role));
        setTextColour(count, Colour::Navy);
        counts[i] = count;
    }
    // The order of Rows fixes which label is which: added, duplicates, filtered, total.
    m_new = counts[0];
    m_dupes = counts[1];
    m_filtered = counts[2];
    m_total = counts[3];

    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setFont(sansFont(9.75, true));
    m_cancel->setGeometry(twipsRect(2160, 1680, 1095, 435));
    // The button only asks the importer to stop; the window itself stays open.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_importer.Cancel(); });

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setAccessibleName(QStringLiteral("Import progress"));
    m_bar->setFont(sansFont(9.75, true));
    m_bar->setTextVisible(false);
    // Placed after setFixedSize, because height() and width() are read here: a 21-pixel bar across
    // the full width at the bottom.
    m_bar->setGeometry(0, height() - px(315), width(), px(315));
    render();
}

void ImportView::render() {
    const Importer::Progress shown = m_importer.progress();
    setCount(m_new, shown.added);
    setCount(m_dupes, shown.duplicates);
    setCount(m_filtered, shown.filtered);
    setCount(m_total, shown.total);
    // The range is reset only when the importer's bounds change. The value is set afterwards, so
    // it is taken against the current range.
    if (m_bar->minimum() != shown.minimum || m_bar->maximum() != shown.maximum)
        m_bar->setRange(shown.minimum, shown.maximum);
    m_bar->setValue(shown.value);
}

void ImportView::closeEvent(QCloseEvent* event) {
    // The close box cancels just as the button does and then accepts the close. WA_DeleteOnClose
    // then deletes the view, but not the importer, which it only refers to.
    m_importer.Cancel();
    event->accept();
}
