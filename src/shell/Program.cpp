#include "Program.h"

#include "store/StoreError.h"

#include <QDir>
#include <cstdio>

namespace {
const QString StoreFile = QStringLiteral("tags.mdb");
const QString HelpFile = QStringLiteral("QUILRY.HLP");
constexpr int HelpContents = 3;
} // namespace

Program::Program(Dependencies d)
    : m_ui(d.ui), m_clock(d.clock), m_random(d.random), m_appFolder(std::move(d.appFolder)),
      m_openStore(std::move(d.openStore)), m_names(namesConfig(), m_state, m_ui, m_appFolder),
      m_emails(emailConfig(), m_state, m_ui, m_appFolder) {}

Program::~Program() {
    if (m_store)
        m_store->removeObserver(this);
}

const std::vector<Program::Command>& Program::commandTable() {
    static const std::vector<Command> table = {
        {"Save", "mnuSaveAs", &Program::Save},
        {"Generate", "mnuGenerateTagline", &Program::GenerateTagline},
        {"Name", "mnuNames", &Program::Names},
        {"Email", "mnuEmail", &Program::Email},
        {"Random", nullptr, &Program::RememberRandomCommand},
        {"Static", nullptr, &Program::RememberStatic},
        {"Disable", nullptr, &Program::RememberDisable},
        {"Add", "mnuAddTagline", &Program::AddTagline},
        {"Delete", "mnuDeleteTagline", &Program::DeleteTagline},
        {"Update", "mnuUpdateTaglines", &Program::UpdateTaglines},
        {"Refresh", "mnuRefreshTaglines", &Program::RefreshTaglinesCommand},
        {"Find", "mnuSearchTaglines", &Program::SearchTaglines},
        {"Replace", "mnuReplace", &Program::ReplaceText},
        {"AllTags", "mnuAllTaglines", &Program::AllTaglines},
        {"AddFilter", "mnuAddFilter", &Program::AddFilter},
        {"Edit", "mnuEditFilters", &Program::EditFilters},
        {"Filter", "mnuFilter", &Program::FilterTaglines},
        {"Import", "mnuImport", &Program::Import},
        {"Compact", "mnuCompact", &Program::CompactTaglines},
        {"Delay", nullptr, &Program::ShowDelayBox},
        {"Help", "mnuHelp2", &Program::DoHelp},
        {nullptr, "mnuExport", &Program::Export},
        {nullptr, "mnuAbout", &Program::ShowAboutBox},
        {nullptr, "mnuExit", &Program::Exit},
        {nullptr, "mnuDateTime", &Program::ToggleDateTime},
        {nullptr, "mnuMinimize", &Program::ToggleMinimizeAtStartup},
        {nullptr, "mnuNetwork", &Program::ToggleNetwork},
    };
    return table;
}

void Program::toolbarClicked(const QString& key) {
    for (const Command& command : commandTable())
        if (command.toolbarKey && key == QLatin1String(command.toolbarKey))
            return guarded([&] { (this->*command.operation)(); });
}

void Program::menuClicked(const QString& item) {
    for (const Command& command : commandTable())
        if (command.menuItem && item == QLatin1String(command.menuItem))
            return guarded([&] { (this->*command.operation)(); });
}

void Program::guarded(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const StoreError& error) {
        // An error no operation handled: the program goes on, as the command's own steps allow.
        std::fprintf(stderr, "quillory: %d %s\n", error.number(), qPrintable(error.text()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillory: %s\n", error.what());
    }
    m_ui.setMousePointer(Pointer::Default);
}

void Program::storeEvent(const std::function<void(TaglineStore&)>& action) {
    guarded([&] {
        if (!m_store)
            return;
        try {
            action(*m_store);
        } catch (const StoreError& error) {
            showDataError(error);
        }
    });
}

void Program::showDataError(const StoreError& error) {
    m_ui.setMousePointer(Pointer::Default);
    m_ui.messageBox(QStringLiteral("Data error event hit err:") + error.text(), MsgStyle::Ok);
}

void Program::storeBusy() {
    m_ui.setMousePointer(Pointer::Hourglass);
}

void Program::currentChanged() {
    m_ui.setMousePointer(Pointer::Default);
}

void Program::taglineEdited(const QString& text) {
    if (m_store)
        m_store->setFieldText(text);
}

void Program::taglineGotFocus() {
    m_state.run.delayValue = m_state.window.delayBoxText;
    m_state.window.delayBoxVisible = false;
}

void Program::giveTaglineFocus() {
    m_ui.setFocus(QStringLiteral("txtTagline"));
    taglineGotFocus();
}

void Program::timerTick() {
    guarded([this] { Timer1Tick(); });
}

void Program::makeAppFolderCurrent() {
    QDir::setCurrent(m_appFolder);
}

void Program::openStore() {
    if (m_store)
        m_store->removeObserver(this);
    m_store.reset();
    try {
        m_store = m_openStore(StoreFile);
        m_store->addObserver(this);
        m_store->Refresh();
    } catch (const StoreError& error) {
        showDataError(error);
    }
}

void Program::StartUp() {
    makeAppFolderCurrent();
    m_ui.showWindow(Window::Splash);
    m_ui.yield();
    LoadMainWindow();
    m_ui.yield();
    m_ui.closeWindow(Window::Splash);
    m_ui.showWindow(Window::Main);
}

void Program::LoadMainWindow() {
    m_state.window = WindowState();
    m_closing = false;
    try {
        m_random.seed(static_cast<quint64>(m_clock.now().toMSecsSinceEpoch()));
        makeAppFolderCurrent();
        openStore();
        ReadSettings();
        m_ui.yield();
        m_ui.closeWindow(Window::Splash);
        m_ui.yield();
        try {
            ApplyTaglineMode();
        } catch (const StoreError& error) {
            tellIfPickFailed(error);
            throw;
        }
        m_ui.yield();
        RefreshTaglines();
        m_ui.yield();
    } catch (const std::exception&) {
        // A bad settings line or a failed step ends the loading quietly; the window still shows.
    }
    m_ui.render();
}

void Program::Exit() {
    m_ui.closeWindow(Window::Main);
}

void Program::MainWindowClosing() {
    if (m_closing)
        return;
    m_closing = true;
    guarded([this] { TheEnd(); });
    if (m_store)
        m_store->removeObserver(this);
    m_store.reset();
    for (Window window : {Window::About, Window::Names, Window::Email, Window::Filters})
        m_ui.closeWindow(window);
}

void Program::TheEnd() {
    std::optional<QString> fourth;
    bool noRecord = false;
    if (!m_state.run.disableFlag) {
        fourth = currentTagline();
        if (!fourth) {
            fourth = QStringLiteral("Quillory: Handcrafted with only the finest source code.");
            noRecord = true;
        }
    }
    WriteSignatureFile(fourth);
    if (noRecord)
        return;
    TotalRecords();
    WriteSettings();
}

void Program::openList(ListManager& list) {
    RememberStatic();
    if (m_ui.isWindowOpen(list.config().window))
        return m_ui.showWindow(list.config().window);
    list.Load();
    m_ui.showWindow(list.config().window);
}

void Program::Names() {
    openList(m_names);
}

void Program::Email() {
    openList(m_emails);
}

void Program::DoHelp() {
    makeAppFolderCurrent();
    m_ui.showHelp(HelpFile, HelpContents);
}

void Program::ShowAboutBox() {
    m_ui.showWindow(Window::About);
}

void Program::SelectAllText() {
    m_ui.selectAllOfFocused();
}

std::optional<QString> Program::currentTagline() const {
    if (!m_store)
        return std::nullopt;
    try {
        return m_store->Tagline();
    } catch (const StoreError& error) {
        if (error.number() == ErrorNo::NoCurrentRecord)
            return std::nullopt;
        throw;
    }
}

QString Program::totalText(const QString& count) {
    return Text::TotalPrefix + count + QLatin1Char(' ');
}

QString Program::numberForm(long long value) {
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(value < 0 ? -value : value) +
           QLatin1Char(' ');
}

long long Program::leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toLongLong();
}
