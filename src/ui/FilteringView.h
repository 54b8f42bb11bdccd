#pragma once

#include <QFont>
#include <QWidget>

class Purge;
class QLabel;
class QProgressBar;

// frmFilterHide: the count of taglines filtered out, the run's progress and its Cancel button. It has
// no close box; a close request from the desktop counts as Cancel, and only the logic closes it.
class FilteringView : public QWidget {
public:
    explicit FilteringView(Purge& purge);
    void render();
    // The logic's closing, the only one the window accepts.
    void finish();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    Purge& m_purge;
    QLabel* m_count;
    QFont m_countFont;
    QProgressBar* m_progress;
    bool m_finished = false;
};
