#pragma once

#include <QWidget>

struct CompactWindowState;
class QLabel;

// frmCompact: shows how a compaction goes. It has no controls and cannot be closed by the user;
// the program closes it once the main window is back.
class CompactView : public QWidget {
public:
    explicit CompactView(const CompactWindowState& state);
    void render();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const CompactWindowState& m_state;
    QLabel* m_elapsed;
    QLabel* m_time;
    QLabel* m_original;
    QLabel* m_new;
    QLabel* m_savings;
};
