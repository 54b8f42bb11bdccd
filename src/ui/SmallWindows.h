#pragma once

#include <QDialog>
#include <QWidget>

class QTextBrowser;

// The splash shown while the main window loads.
class SplashView : public QWidget {
public:
    SplashView();
};

class AboutView : public QDialog {
public:
    AboutView();
};

// Shows the program's help file; it reports a missing file itself.
class HelpView : public QWidget {
public:
    HelpView();
    void showFile(const QString& path);

private:
    QTextBrowser* m_browser;
};
