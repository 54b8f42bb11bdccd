/*
 * Keeps one list file (names or e-mail addresses) in memory as entries sorted without regard to
 * case, edits it from its window, and writes it back. Load reads and sorts the file and resets the
 * text, the selection and the button flags. Add, Choose, Remove and Clear keep the entries sorted
 * and the selection and the Remove flag in step, and each bumps the Change serial so a view can
 * redraw just the row touched. Exit and saveBeforeMainCloses both write through save, and setPanel
 * runs the panelSet callback after each change to the status panel.
 */
#include "ListManager.h"

#include "base/DataFiles.h"
#include "base/MainState.h"
#include "base/TextFile.h"

#include <QCollator>
#include <QDir>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

// Built once on first call and kept for the program's life, so the reference that ListManager
// holds in m_config stays valid; the names list sets panel 1.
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

// Same as namesConfig but for e-mail addresses, which set panel 2.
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

namespace {

// An entry's place in the order: the collator's sort key, made once, compares in a few byte
// comparisons where the collator compares characters each time. A collator without a language (the
// C locale) gives keys that tell letter cases apart; its order without regard to case is then that of
// the case-folded texts.
class OrderKey {
public:
    // keysIgnoreCase is computed once per process, so every OrderKey takes the same branch and
    // operator< can dereference other.m_collated whenever m_collated is set.
    explicit OrderKey(const QString& text) {
        if (keysIgnoreCase())
            m_collated.emplace(collator().sortKey(text));
        else
            m_folded = text.toCaseFolded();
    }
    bool operator<(const OrderKey& other) const {
        return m_collated ? m_collated->compare(*other.m_collated) < 0 : m_folded < other.m_folded;
    }

private:
    static const QCollator& collator() {
        static const QCollator c = [] {
            QCollator made;
            made.setCaseSensitivity(Qt::CaseInsensitive);
            return made;
        }();
        return c;
    }
    // True only when "a" and "A" give equal keys and "a" sorts before "b"; a collator whose keys
    // tell cases apart fails the first test, and the folded texts are used instead.
    static bool keysIgnoreCase() {
        static const bool ignore =
            collator().sortKey(QStringLiteral("a")).compare(collator().sortKey(QStringLiteral("A"))) == 0 &&
            collator().sortKey(QStringLiteral("a")).compare(collator().sortKey(QStringLiteral("b"))) < 0;
        return ignore;
    }

    std::optional<QCollatorSortKey> m_collated;
    QString m_folded;
};

} // namespace

// entries must already be in OrderKey order; an OrderKey is built for each entry compared. For
// example, {"alice", "Bob", "bob"} with "BOB" gives 3, after both equal entries.
qsizetype ListManager::sortedPlace(const QStringList& entries, const QString& entry) {
    const OrderKey key(entry);
    const auto at = std::upper_bound(entries.begin(), entries.end(), key,
                                     [](const OrderKey& a, const QString& b) { return a < OrderKey(b); });
    return at - entries.begin();
}

// Each key is made once per line and indices are sorted stably, so equal lines keep their input
// order, exactly as inserting each one at its sortedPlace would.
QStringList ListManager::sorted(const QStringList& lines) {
    std::vector<OrderKey> keys;
    keys.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        keys.emplace_back(line);
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QStringList entries;
    entries.reserve(lines.size());
    for (const qsizetype i : order)
        entries << lines[i];
    return entries;
}

QString ListManager::filePath() const {
    return QDir(m_appFolder).filePath(m_config.fileName);
}

// A reference into MainState, so assigning through it changes the shown panel text directly.
QString& ListManager::panel() {
    return m_state.panel(m_config.panel);
}

void ListManager::setPanel(const QString& text) {
    panel() = text;
    if (m_panelSet)
        m_panelSet();
}

// beforeOpen is called without a check, unlike panelSet, so it must be set; an already open window
// is not reloaded, which keeps its unsaved edits.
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
    // A missing file is created holding one empty line and then read again; if it cannot be
    // created, the list starts from what the failed read returned.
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
    // Only a file that exists but fails to read sets this, and save then skips the write.
    m_fileUnread = file.exists && !file.ok;
    if (m_fileUnread)
        m_ui.messageBox(QStringLiteral("%1 was not read from %2: %3\n\nThe file is left as it is: nothing in this "
                                       "window is saved to it.")
                            .arg(m_config.what, filePath(), file.error),
                        MsgStyle::Exclamation, m_config.caption);
    m_entries = sorted(file.lines);
    changed(Change::Reset);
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
    // Inserting at sortedPlace keeps m_entries sorted without resorting, and Inserted with that
    // row lets the view add a single row.
    const qsizetype place = sortedPlace(m_entries, entry);
    m_entries.insert(place, entry);
    changed(Change::Inserted, place);
    m_selected = -1;
    m_removeEnabled = false; // nothing is selected for it to remove
    textChanged(QString());
    m_ui.setFocus(m_config.textBoxName);
}

void ListManager::Choose(int index) {
    // Any index outside the entries counts as no selection, so a stale index from the view cannot
    // reach m_entries.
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
        // If the removed entry is the one the panel shows, the panel falls back to notChosen so
        // that it never names an entry the list no longer has.
        if (hasPanel() && m_entries[m_selected] == panel())
            setPanel(m_config.notChosen);
        m_entries.removeAt(m_selected);
        // Recorded before m_selected is reset, because the change needs the removed row.
        changed(Change::Removed, m_selected);
        m_selected = -1;
    } else {
        m_ui.beep();
    }
    m_removeEnabled = m_selected >= 0;
}

void ListManager::Clear() {
    m_entries.clear();
    changed(Change::Reset);
    m_selected = -1;
    m_removeEnabled = false;
    if (hasPanel())
        setPanel(m_config.notChosen);
}

std::optional<QString> ListManager::save() {
    QString why;
    // An unread file is left untouched, yet the call still reports success, so Exit closes the
    // window.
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

// True when the save worked or the user answered OK to closing anyway; a failed save shows its
// reason in that prompt.
bool ListManager::saveBeforeMainCloses() {
    const std::optional<QString> why = save();
    return !why || m_ui.messageBox(QStringLiteral("%1 was not saved to %2: %3\n\nOK closes Quillory and gives the "
                                                  "changes up; Cancel keeps it open, and the list's Exit tries again.")
                                       .arg(m_config.what, filePath(), *why),
                                   MsgStyle::ExclamationOkCancelDefaultCancel, m_config.caption) == MsgStyle::AnswerOk;
}
