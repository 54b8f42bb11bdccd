#pragma once

#include "CompactView.h"
#include "FilteringView.h"
#include "ImportView.h"
#include "ListManagerView.h"
#include "MainView.h"
#include "QtDialogs.h"
#include "SmallWindows.h"
#include "base/UiPort.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class Program;

// The real desktop behind the logic's port: Qt dialogs, windows and the main window's timer.
class QtUiPort : public UiPort {
public:
    QtUiPort();
    ~QtUiPort() override;
    void setProgram(Program* program) { m_program = program; }
    MainView* mainView() const { return m_main; }
    // One tick of the main window's timer, as the timer delivers it.
    void tick();
    // Another start asked for this program: its window comes forward.
    void comeForward();
    // Closes the main window as File > Exit does; a box waiting for an answer is cancelled first.
    void closeAsExit();

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> saveFileDialog(const FileDialogRequest& request) override;
    std::optional<QString> openFileDialog(const FileDialogRequest& request) override;
    void yield() override;
    void beep() override;
    void setMousePointer(int pointer) override;
    void showHelp(const QString& file, int command) override;
    void setTimerInterval(int milliseconds) override;
    void showWindow(Window window) override;
    void closeWindow(Window window) override;
    bool isWindowOpen(Window window) const override;
    void keepMainWindowForReload() override;
    void setWindowMinimized(Window window, bool minimized) override;
    void setFocus(const QString& control) override;
    void selectAllOfFocused() override;
    void render() override;

private:
    void applyPointer();
    static void waitUntilPainted(const QPointer<SplashView>& splash);
    MainView* ensureMain();
    QPointer<ListManagerView>& listView(Window window);
    ListManager& listManager(Window window);

    Program* m_program = nullptr;
    QPointer<MainView> m_main;
    bool m_mainShown = false;
    QPointer<SplashView> m_splash;
    QPointer<AboutView> m_about;
    QPointer<HelpView> m_help;
    QPointer<ListManagerView> m_names;
    QPointer<ListManagerView> m_emails;
    QPointer<CompactView> m_compact;
    QPointer<ListManagerView> m_filters;
    QPointer<FilteringView> m_filtering;
    QTimer m_timer;
    bool m_hourglass = false;     // the pointer on the screen
    bool m_wantHourglass = false; // the pointer last asked for
    QTimer m_pointerTimer;
    int m_yieldDepth = 0;
    // The last control setFocus found, and where it looked.
    QPointer<QWidget> m_focusWindow;
    QString m_focusName;
    QPointer<QWidget> m_focusFound;
    QPointer<ImportView> m_import;
    QElapsedTimer m_drawn; // since yield last drew the views
    QtDialogs m_dialogs;
};
