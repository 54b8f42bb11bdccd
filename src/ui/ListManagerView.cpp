/*
 * Builds one of three list windows over a ListManager. The layout, the accessible names and the
 * filter count are chosen by config.window. Every edit, click, selection or Enter goes to the
 * manager, and then after() re-renders from the manager's state and runs the `changed` callback.
 * render makes the widgets match the manager: the text box, the rows (by the manager's change
 * serial), the selection, the Add/Remove enabling and the filter count. m_rendering stops the
 * selection signal from feeding render's own changes back to the manager.
 */
#include "ListManagerView.h"

#include "Accessibility.h"
#include "Look.h"
#include "lists/ListManager.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

namespace {

// width and height are still in twips, and the constructor converts them. The rects have already
// been converted to pixels by twipsRect.
struct Places {
    int width, height;
    QRect text, list;
    QRect add, remove, clear, exit;
    QRect image{}, caption{}, count{}; // the filter list's alone
};

// Places in twips, as the two windows are laid out.
Places placesFor(Window window) {
    // Only the filter window fills image, caption and count. The other two leave them as empty
    // rects.
    if (window == Window::Filters)
        return {7530,
                4695,
                twipsRect(180, 300, 5835, 375),
                twipsRect(180, 900, 5835, 3570),
                twipsRect(6240, 300, 1095, 435),
                twipsRect(6240, 2580, 1095, 435),
                twipsRect(6240, 3300, 1095, 435),
                twipsRect(6240, 4020, 1095, 435),
                twipsRect(6480, 1200, 675, 615),
                twipsRect(6240, 2100, 735, 240),
                twipsRect(7020, 2100, 480, 255)}; // to the edge: room for a count of six digits
    if (window == Window::Names)
        return {6000,
                2595,
                twipsRect(180, 240, 4275, 375),
                twipsRect(180, 780, 4275, 1620),
                twipsRect(4740, 240, 1095, 435),
                twipsRect(4740, 840, 1095, 435),
                twipsRect(4740, 1440, 1095, 435),
                twipsRect(4740, 2040, 1095, 375)};
    // Any kind other than Filters or Names gets the e-mail window's layout.
    return {7065,
            2595,
            twipsRect(120, 180, 5355, 375),
            twipsRect(120, 780, 5355, 1620),
            twipsRect(5820, 180, 1035, 435),
            twipsRect(5820, 750, 1035, 435),
            twipsRect(5820, 1340, 1035, 435),
            twipsRect(5820, 1920, 1035, 435)};
}

// The filter list's window: its grey face, the caption and count of its entries, and a picture.
QLabel* addFilterCount(QWidget* window, const Places& places) {
    setWindowFace(window, Colour::LightGrey);
    auto label = [window](const QString& name, const QRect& place) {
        auto* l = new QLabel(window);
        l->setObjectName(name);
        l->setGeometry(place);
        l->setTextFormat(Qt::PlainText);
        l->setFont(sansFont(9.75, true));
        setTextColour(l, Colour::Navy);
        return l;
    };
    QLabel* caption = label(QStringLiteral("Label1"), places.caption);
    caption->setText(QStringLiteral("Filters:"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAccessibleName(caption->text());
    QLabel* count = label(QStringLiteral("lblNumberFilters"), places.count);
    count->setAccessibleDescription(QStringLiteral("Number of filters"));
    auto* image = new QLabel(window);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(places.image);
    image->setAlignment(Qt::AlignCenter);
    // The picture is square at the smaller side of its place. For 675 x 615 twips, that is 45 x 41
    // px, giving 41.
    const int side = std::min(places.image.width(), places.image.height());
    image->setPixmap(QIcon(QStringLiteral(":/icons/Filter.svg")).pixmap(side, side));
    return count;
}

} // namespace

ListManagerView::ListManagerView(ListManager& manager, std::function<void()> changed)
    : m_manager(manager), m_changed(std::move(changed)) {
    const ListConfig& config = manager.config();
    const Places places = placesFor(config.window);
    setObjectName(config.windowName);
    announceAsWindow(this);
    setWindowTitle(config.caption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(px(places.width), px(places.height));

    m_text = new QLineEdit(this);
    m_text->setObjectName(config.textBoxName);
    m_text->setAccessibleName(config.window == Window::Names     ? QStringLiteral("New name")
                              : config.window == Window::Filters ? QStringLiteral("New filter")
                                                                 : QStringLiteral("New e-mail address"));
    m_text->setGeometry(places.text);
    m_text->setFont(sansFont(9.75));
    setTextColour(m_text, Colour::Navy, Colour::LightGrey);
    m_text->installEventFilter(this);
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) {
        // render sets the text with signals blocked, and the comparison skips text the manager
        // already holds. after() still runs so that the buttons follow.
        if (text != m_manager.text())
            m_manager.textChanged(text);
        after();
    });
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        // Enter adds only when the Add button would be enabled.
        if (m_manager.addEnabled()) {
            m_manager.Add();
            after();
        }
    });

    m_list = new QListWidget(this);
    m_list->setObjectName(config.listName);
    m_list->setAccessibleName(config.window == Window::Names     ? QStringLiteral("Names")
                              : config.window == Window::Filters ? QStringLiteral("Filters")
                                                                 : QStringLiteral("E-mail addresses"));
    m_list->setGeometry(places.list);
    m_list->setFont(sansFont(9.75));
    // Every entry is one line in one font: the rows are laid out without measuring each text.
    m_list->setUniformItemSizes(true);
    // Whatever changes the selection (a click, the arrow keys, Ctrl+click taking it away) chooses.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // render changes the rows and the selection itself. Those changes are not passed back as a
        // user's choice.
        if (m_rendering)
            return;
        const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
        // -1 means nothing is chosen. Otherwise the first selected row is passed on.
        m_manager.Choose(selected.isEmpty() ? -1 : selected.constFirst().row());
        after();
    });

    auto button = [this](const QString& name, const QString& caption, const QRect& place,
                         std::function<void()> action) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(place);
        b->setFont(sansFont(9.75, true));
        // Every button runs its manager action and then re-renders and notifies the main window
        // through after().
        connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
            action();
            after();
        });
        return b;
    };
    m_add = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), places.add, [this] { m_manager.Add(); });
    m_remove =
        button(QStringLiteral("cmdRemove"), QStringLiteral("&Remove"), places.remove, [this] { m_manager.Remove(); });
    m_clear = button(QStringLiteral("cmdClear"), QStringLiteral("&Clear"), places.clear, [this] { m_manager.Clear(); });
    m_exit = button(QStringLiteral("cmdClose"), QStringLiteral("E&xit"), places.exit, [this] { m_manager.Exit(); });
    // Escape is the Exit button: the list is written, and a list that cannot be written keeps the window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_exit, &QPushButton::click);
    // m_count stays null for the other windows, and render checks for that.
    if (config.window == Window::Filters)
        m_count = addFilterCount(this, places);
    render();
}

void ListManagerView::after() {
    render();
    if (m_changed)
        m_changed();
}

void ListManagerView::render() {
    m_rendering = true;
    // The signal blocker keeps this setText from reaching the textChanged handler and the manager.
    if (m_text->text() != m_manager.text()) {
        const QSignalBlocker quiet(m_text);
        m_text->setText(m_manager.text());
    }
    // One row for an Add or a Remove: a list of a quarter of a million filters is filled only when read.
    const ListManager::Change& change = m_manager.lastChange();
    if (change.serial != m_shownSerial) {
        // A single-row update is applied only when the change is exactly the one after the shown
        // serial. For example, with serial 7 shown and change 8 "inserted at row 3", one item is
        // inserted. If the shown serial is 7 and the change is 10, or on the first render when no
        // serial is shown yet, the whole list is reloaded.
        const bool next = m_shownSerial && change.serial == *m_shownSerial + 1;
        if (next && change.kind == ListManager::Change::Inserted) {
            // The row is taken from the manager's entries at the same index, so the two stay in
            // step.
            m_list->insertItem(int(change.row), m_manager.entries()[change.row]);
        } else if (next && change.kind == ListManager::Change::Removed) {
            delete m_list->takeItem(int(change.row));
        } else {
            m_list->clear();
            m_list->addItems(m_manager.entries());
        }
        m_shownSerial = change.serial;
    }
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.constFirst().row();
    // The selection is touched only when it differs from the manager's. setCurrentRow selects that
    // row, while a negative selection clears it.
    if (row != m_manager.selected()) {
        if (m_manager.selected() < 0)
            m_list->clearSelection();
        else
            m_list->setCurrentRow(m_manager.selected());
    }
    m_add->setEnabled(m_manager.addEnabled());
    m_remove->setEnabled(m_manager.removeEnabled());
    if (m_count)
        showCount(m_count, m_manager.entries().size(), sansFont(9.75, true));
    m_rendering = false;
}

bool ListManagerView::eventFilter(QObject* watched, QEvent* event) {
    // The manager's handler is queued, so it runs only after the focus change has finished.
    if (watched == m_text && event->type() == QEvent::FocusIn) {
        // After the focus change has settled, so that the selection sticks.
        QMetaObject::invokeMethod(
            this, [this] { m_manager.textGotFocus(); }, Qt::QueuedConnection);
    }
    // The event is never swallowed: the line edit still receives its focus event.
    return QWidget::eventFilter(watched, event);
}
