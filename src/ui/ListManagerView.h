#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class ListManager;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// frmNames, frmEmail and frmFilters: one view over a ListManager, laid out by the manager's kind.
class ListManagerView : public QWidget {
public:
    // `changed` runs after every event, so that the main window shows a new choice at once.
    ListManagerView(ListManager& manager, std::function<void()> changed);
    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void after();

    ListManager& m_manager;
    std::function<void()> m_changed;
    QLineEdit* m_text;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_clear;
    QPushButton* m_exit;
    QLabel* m_count = nullptr; // the filter list's count of entries
    bool m_rendering = false;
    std::optional<quint64> m_shownSerial; // the manager's change that the list shows
};
