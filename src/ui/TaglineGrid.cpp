#include "TaglineGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

TaglineGrid::TaglineGrid(RowChooser choose, QWidget* parent) : QTableView(parent), m_choose(std::move(choose)) {
    setTabKeyNavigation(false);
}

long long TaglineGrid::records() const {
    return model() ? std::max(0, model()->rowCount() - 1) : 0;
}

void TaglineGrid::choose(long long row) {
    if (row < 0 || row >= records())
        return;
    if (row != m_current)
        m_current = m_choose(row);
    // Off the row for adding, which the render leaves as it is, to the logic's row, moved or not.
    if (onRowForAdding() && m_current >= 0)
        showRow(m_current);
}

bool TaglineGrid::onRowForAdding() const {
    const QModelIndex shown = currentIndex();
    return shown.isValid() && shown.row() >= records();
}

void TaglineGrid::showRow(long long row) {
    const QModelIndex at = model()->index(static_cast<int>(row), 0);
    setCurrentIndex(at);
    scrollTo(at);
}

void TaglineGrid::showCurrent(long long row) {
    const bool moved = row != m_current;
    m_current = row;
    const QModelIndex shown = currentIndex();
    // A click on the row for adding leaves the logic where it was; that row stays the one the user
    // types into until the logic moves.
    if (!moved && onRowForAdding())
        return;
    if (row < 0) {
        if (shown.isValid())
            selectionModel()->clear();
        return;
    }
    if (shown.row() != row)
        showRow(row);
}

void TaglineGrid::keyPressEvent(QKeyEvent* event) {
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const long long page = std::max(1, viewport()->height() / rowHeight - 1);
    // The keys move from the row the user is on: the row for adding, below every record, once clicked.
    const long long from = onRowForAdding() ? records() : m_current;
    long long target;
    switch (event->key()) {
    case Qt::Key_Up:
        target = from - 1;
        break;
    case Qt::Key_Down:
        target = from + 1;
        break;
    case Qt::Key_PageUp:
        target = std::max(0LL, from - page);
        break;
    case Qt::Key_PageDown:
        target = std::max(from, std::min(records() - 1, from + page));
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = std::max(from, records() - 1);
        break;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    choose(target);
    event->accept();
}

void TaglineGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            choose(at.row());
    }
    QTableView::mousePressEvent(event);
}

void TaglineGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            choose(at.row());
    }
    QTableView::mouseMoveEvent(event);
}
