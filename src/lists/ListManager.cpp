#include "ListManager.h"

#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/TextFile.h"

#include <QCollator>
#include <QDir>
#include <algorithm>

const ListConfig& namesConfig() {
    static const ListConfig config{Window::Names,
                                   QStringLiteral("frmNames"),
                                   QStringLiteral("Names Manager"),
                                   QStringLiteral("txtName"),
                                   QStringLiteral("Enter a name here"),
                                   QStringLiteral("lstName"),
                                   DataFiles::Names,
                                   1,
                                   QStringLiteral("Name Not Chosen "),
                                   QStringLiteral("The list of names")};
    return config;
}

const ListConfig& emailConfig() {
    static const ListConfig config{Window::Email,
                                   QStringLiteral("frmEmail"),
                                   QStringLiteral("E-mail Addresses Manager"),
                                   QStringLiteral("txtEmail"),
                                   QStringLiteral("Enter a  new E-mail Address here"),
                                   QStringLiteral("lstEmail"),
                                   DataFiles::Emails,
                                   2,
                                   QStringLiteral("Email Address Not Chosen "),
                                   QStringLiteral("The list of e-mail addresses")};
    return config;
}

ListManager::ListManager(const ListConfig& config, MainState& state, UiPort& ui, const QString& appFolder,
                         std::function<void()> beforeOpen, std::function<void()> panelSet)
    : m_config(config), m_state(state), m_ui(ui), m_appFolder(appFolder), m_beforeOpen(std::move(beforeOpen)),
      m_panelSet(std::move(panelSet)) {}

qsizetype ListManager::sortedPlace(const QStringList& entries, const QString& entry) {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry,
                                     [](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return at - entries.begin();
}

QString ListManager::filePath() const {
    return QDir(m_appFolder).filePath(m_config.fileName);
}

QString& ListManager::panel() {
    return m_state.panel(m_config.panel);
}

void ListManager::setPanel(const QString& text) {
    panel() = text;
    if (m_panelSet)
        m_panelSet();
}

void ListManager::Open() {
    m_beforeOpen();
    if (!m_ui.isWindowOpen(m_config.window))
        Load();
    m_ui.showWindow(m_config.window);
}

void ListManager::Load() {
    m_entries.clear();
    m_selected = -1;
    m_text = m_config.initialText;
    m_addEnabled = true;
    m_removeEnabled = true;
    TextFile::ReadResult file = TextFile::read(filePath());
    if (!file.exists) {
        QString why;
        if (TextFile::write(filePath(), {QString()}, &why))
            file = TextFile::read(filePath());
        else
            m_ui.messageBox(QStringLiteral("%1 could not be made at %2: %3\n\nExit tries again to save what this "
                                           "window holds.")
                                .arg(m_config.what, filePath(), why),
                            MsgStyle::Exclamation, m_config.caption);
    }
    m_fileUnread = file.exists && !file.ok;
    if (m_fileUnread)
        m_ui.messageBox(QStringLiteral("%1 was not read from %2: %3\n\nThe file is left as it is: nothing in this "
                                       "window is saved to it.")
                            .arg(m_config.what, filePath(), file.error),
                        MsgStyle::Exclamation, m_config.caption);
    for (const QString& line : file.lines)
        m_entries.insert(sortedPlace(m_entries, line), line);
}

void ListManager::textChanged(const QString& text) {
    m_text = text;
    m_addEnabled = !text.isEmpty();
}

void ListManager::textGotFocus() {
    m_ui.selectAllOfFocused();
}

void ListManager::Add() {
    // Pasted text may hold line breaks; an entry is one line of the list file and of sig.dat.
    const QString entry = TextFile::oneLine(m_text);
    m_entries.insert(sortedPlace(m_entries, entry), entry);
    m_selected = -1;
    m_removeEnabled = false; // nothing is selected for it to remove
    textChanged(QString());
    m_ui.setFocus(m_config.textBoxName);
}

void ListManager::Choose(int index) {
    m_selected = index >= 0 && index < m_entries.size() ? index : -1;
    m_removeEnabled = m_selected >= 0;
    if (!hasPanel())
        return;
    if (m_selected >= 0)
        setPanel(m_entries[m_selected]);
    else
        m_ui.beep();
}

void ListManager::Remove() {
    if (m_selected >= 0) {
        if (hasPanel() && m_entries[m_selected] == panel())
            setPanel(m_config.notChosen);
        m_entries.removeAt(m_selected);
        m_selected = -1;
    } else {
        m_ui.beep();
    }
    m_removeEnabled = m_selected >= 0;
}

void ListManager::Clear() {
    m_entries.clear();
    m_selected = -1;
    m_removeEnabled = false;
    if (hasPanel())
        setPanel(m_config.notChosen);
}

std::optional<QString> ListManager::save() {
    QString why;
    if (!m_fileUnread && !TextFile::write(filePath(), m_entries, &why))
        return why;
    if (hasPanel() && m_entries.isEmpty())
        setPanel(m_config.notChosen);
    return std::nullopt;
}

void ListManager::Exit() {
    if (const std::optional<QString> why = save()) {
        m_ui.messageBox(QStringLiteral("%1 was not saved to %2: %3\n\nThe window stays open with the list, and Exit "
                                       "tries again; closing it otherwise gives the changes up.")
                            .arg(m_config.what, filePath(), *why),
                        MsgStyle::Exclamation, m_config.caption);
        return;
    }
    m_ui.closeWindow(m_config.window);
}

bool ListManager::saveBeforeMainCloses() {
    const std::optional<QString> why = save();
    return !why || m_ui.messageBox(QStringLiteral("%1 was not saved to %2: %3\n\nOK closes Quillory and gives the "
                                                  "changes up; Cancel keeps it open, and the list's Exit tries again.")
                                       .arg(m_config.what, filePath(), *why),
                                   MsgStyle::ExclamationOkCancelDefaultCancel, m_config.caption) == MsgStyle::AnswerOk;
}
