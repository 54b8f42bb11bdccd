#pragma once

#include <QMainWindow>
#include <functional>
#include <map>

class Program;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class RecordSetModel;
class TaglineGrid;

// frmMain: draws the program's state and forwards every user event to the program.
class MainView : public QMainWindow {
    Q_OBJECT
public:
    explicit MainView(Program& program);
    ~MainView() override;

    // Brings every control in line with the program's state, at once.
    void render();
    // One render when the event loop next turns, however many changes come before it.
    void requestRender();
    void attachStore();
    QWidget* control(const QString& name) const;

    // Asked before every closing; a closing it refuses is the asker's to redo later.
    std::function<bool()> mayClose;

signals:
    // The window has run its closing steps and goes.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* client);
    void buildMenus();
    void buildStoreViews(QWidget* client);
    void buildStatusBar(QWidget* client);
    void fitNamePanels();

    Program& m_program;
    QToolBar* m_toolbar = nullptr;
    std::map<QString, QAction*> m_buttons;
    std::map<QString, QAction*> m_menuItems;
    QComboBox* m_delayBox = nullptr;
    TaglineGrid* m_grid = nullptr;
    RecordSetModel* m_model = nullptr;
    QLineEdit* m_tagline = nullptr;
    QLabel* m_panels[5] = {};
    bool m_rendering = false;
    bool m_renderDue = false;
    bool m_drawnNoticeDue = false;
};
