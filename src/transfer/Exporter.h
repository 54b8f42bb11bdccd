#pragma once

#include <QString>

class AppFolder;
class StoreSession;
class UiPort;

// Export Taglines: the record set on show, one tagline a line, into Taglines.txt in the program folder.
class Exporter {
public:
    Exporter(UiPort& ui, StoreSession& session, const AppFolder& appFolder)
        : m_ui(ui), m_session(session), m_appFolder(appFolder) {}

    void Export();

private:
    UiPort& m_ui;
    StoreSession& m_session;
    const AppFolder& m_appFolder;
};
