#pragma once

#include <QWidget>

class Importer;
class QLabel;
class QProgressBar;
class QPushButton;

// frmImport: the counts and the progress of a running import. Cancel and the close box reach the
// importer, which stops after the line in hand.
class ImportView : public QWidget {
public:
    explicit ImportView(Importer& importer);
    void render();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Importer& m_importer;
    QLabel* m_new;
    QLabel* m_dupes;
    QLabel* m_filtered;
    QLabel* m_total;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
