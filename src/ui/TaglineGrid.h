#pragma once

#include <QTableView>
#include <functional>

// DBGrid1: the record set, with the logic's current record as its current row. The grid never picks a
// current row of its own: a click, a drag, an arrow or a Page key asks the logic for a row, and the
// next render shows where the logic went. Tab leaves the grid.
class TaglineGrid : public QTableView {
public:
    // Asks the logic to make the record at `row` current; returns the logic's current row afterwards
    // (-1 for none).
    using RowChooser = std::function<long long(long long row)>;

    TaglineGrid(RowChooser choose, QWidget* parent);

    // Shows `row` (-1 for none) as the current row and scrolls to it; the render's once-per-turn step.
    void showCurrent(long long row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Qt's own keyboard moves (and the first row it would pick when the grid takes the focus) are
    // replaced by asking the logic, so they go nowhere.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }

private:
    void choose(long long row);
    bool onRowForAdding() const;
    void showRow(long long row);
    // The rows that hold records; the model's last row is the one for adding.
    long long records() const;

    RowChooser m_choose;
    long long m_current = -1; // where the logic's current record is, as last shown or chosen
};
