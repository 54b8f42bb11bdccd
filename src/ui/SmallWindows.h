#pragma once

#include <QDialog>
#include <QFrame>
#include <QWidget>

class QTextBrowser;

// The splash shown while the main window loads.
class SplashView : public QFrame {
public:
    SplashView();
    // Whether it has been drawn at least once since it was shown.
    bool painted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_painted = false;
};

// Names the licence's full text where this copy has it: installed, a portable copy's own, or else
// the file that came with Quillory.
class AboutView : public QDialog {
public:
    AboutView();
};

// Shows the program's help file; it reports a missing file itself.
class HelpView : public QWidget {
public:
    HelpView();
    // Returns why the file could not be shown, or nothing. The help names the data folder in use and
    // itself where it says @DATA_FOLDER@ and @HELP_FILE@.
    QString showFile(const QString& path, const QString& dataFolder);

private:
    QTextBrowser* m_browser;
};
