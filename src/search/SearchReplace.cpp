#include "SearchReplace.h"

#include "base/MainState.h"
#include "base/StoreError.h"
#include "base/TextFile.h"
#include "base/UiPort.h"
#include "editing/Editing.h"
#include "session/StoreSession.h"
#include "signature/TaglineModes.h"
#include "store/TaglineStore.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString ReplaceTitle = QStringLiteral("Replace Text in Taglines");

// The user's text goes into the query unchanged; the store's own parser reads it back out, so an
// apostrophe makes the query malformed (3075) and nothing of it ever reaches the engine as SQL.
QString searchQuery(const QString& text) {
    return QStringLiteral("SELECT * FROM Query ") + QStringLiteral(" WHERE ") + QStringLiteral("Tagline Like '*") +
           text + QStringLiteral("*'");
}

// The first place where s stands in t letter for letter and covers a character marked in `original`,
// or -1.
qsizetype firstPlaceHolding(const QString& s, const QString& t, const std::vector<bool>& original) {
    for (qsizetype at = t.indexOf(s, 0, Qt::CaseSensitive); at >= 0; at = t.indexOf(s, at + 1, Qt::CaseSensitive))
        if (std::any_of(original.begin() + at, original.begin() + at + s.size(), [](bool own) { return own; }))
            return at;
    return -1;
}

} // namespace

void SearchReplace::SearchTaglines() {
    m_modes.RememberStatic();
    const QString answer = m_ui.inputBox(
        QStringLiteral("Enter the text you wish to find.  All Taglines containing the entered text will be displayed, "
                       "regardless of case.  Wildcards (* or ?) may alse be used."),
        QStringLiteral("Search the Tagline database"), m_state.run.lastSearchText);
    if (answer.isEmpty())
        return;
    WindowState& window = m_state.window;
    window.panel[4] = QStringLiteral("Searching....");
    m_state.run.lastSearchText = answer;
    TaglineStore& store = m_session.requireStore();
    try {
        store.setRecordSource(searchQuery(answer));
        store.Refresh();
        m_ui.yield();
        if (store.RecordCount() == 0) {
            m_editing.AllTaglines();
            m_ui.messageBox(QStringLiteral("There are no Taglines containing: ") + answer + QStringLiteral("."),
                            MsgStyle::Exclamation, QStringLiteral("End of Tagline database reached"));
            return;
        }
        ToolButtonState& allTags = m_state.button(QStringLiteral("AllTags"));
        allTags.visible = true;
        allTags.pressed = false;
        m_state.item(QStringLiteral("mnuAllTaglines")).enabled = true;
        store.MoveLast();
        window.searchTotal = static_cast<int>(store.RecordCount());
        window.panel4Visible = true;
        window.panel[4] = QStringLiteral("Search Total: %1 ").arg(window.searchTotal);
    } catch (const StoreError& error) {
        if (error.number() != ErrorNo::Malformed)
            throw;
        showSearchError(answer);
    }
}

void SearchReplace::showSearchError(const QString& pattern) {
    m_ui.messageBox(
        QStringLiteral("One or more illegal characters are in the text that you are searching for.  While the most "
                       "common illegal character error is the use of an apostrophe in a search pattern, there are "
                       "other characters, such as wildcards (* or ?), that can be used to enhance a Tagline search.") +
            QStringLiteral("\n \n") + QStringLiteral("Search pattern containing illegal character:  ") + pattern,
        MsgStyle::Stop, QStringLiteral("Tagline Search Error"));
}

void SearchReplace::ReplaceText() {
    // Both texts become parts of one-line taglines; a pasted line break is a space, as the store keeps it.
    const QString s = TextFile::oneLine(m_ui.inputBox(QStringLiteral("Enter the Text to replace."), ReplaceTitle));
    if (s.isEmpty())
        return;
    const QString n = TextFile::oneLine(m_ui.inputBox(QStringLiteral("Enter the New Text."), ReplaceTitle));
    if (n.isEmpty())
        return;
    TaglineStore& store = m_session.requireStore();
    m_running = true;
    const std::unique_ptr<bool, void (*)(bool*)> running(&m_running, [](bool* flag) { *flag = false; });
    int count = 0;
    int kept = 0;
    try {
        store.setRecordSource(searchQuery(s));
        store.Refresh();
        rewriteMatches(store, s, n, count, kept);
    } catch (const StoreError& error) {
        // Whatever stopped the run, the whole store is on show again afterwards.
        store.setRecordSource(QStringLiteral("Query"));
        if (error.number() == ErrorNo::Malformed)
            showSearchError(s);
        else
            m_ui.messageBox(QStringLiteral("Replacing stopped: %1\n%2 Tagline(s) were modified; the rest are "
                                           "as they were.")
                                .arg(error.text())
                                .arg(kept),
                            MsgStyle::Exclamation, ReplaceTitle);
        store.Refresh();
        return;
    }
    store.setRecordSource(QStringLiteral("Query"));
    store.Refresh();
    m_ui.yield();
    m_ui.messageBox(QStringLiteral("Quillory has modified %1 Tagline(s).   ").arg(count), MsgStyle::Information,
                    QStringLiteral("Tagline Text Replaced "));
}

// Each rewrite deletes the record and stores its text with one occurrence of s replaced, so the new
// record joins the set at its end and is met again further on in the walk, where the first place of s
// is sought again, as a fresh find would: an occurrence that a rewrite forms with the text around it
// ("!!" in "Wow! !!" after "Wow!!!" with "!!" by "! !") is replaced too. A place is taken only when it
// holds at least one character the tagline had when the walk first met it; each rewrite replaces that
// character for good, so a tagline is rewritten at most once per character and the run always ends. A
// text made only of what the new text brought in is never taken up: n holding s, or pieces of n that
// would go on forming s without end. Neither is s found only in another letter case, nor a wildcard
// that made the record match. Records are told apart by their texts as the store keeps them (unique),
// not by their places: a timer tick during DoUpdate's message may show the whole store in the set,
// which only lengthens the walk, since a record that holds s letter for letter also matches it as a
// pattern.
//
// The writes are grouped: a delete and the text that replaces it always commit together, a group
// at least every 100 ms and before DoUpdate's message. A failure rolls back the group it struck;
// `kept` counts the rewrites committed before it.
void SearchReplace::rewriteMatches(TaglineStore& store, const QString& s, const QString& n, int& count, int& kept) {
    // Which characters of each text this run stored are still the tagline's own, keyed by that text
    // (texts are unique).
    QHash<QString, std::vector<bool>> own;
    Transaction group(store);
    long long row = 0;
    while (row < store.RecordCount()) {
        store.setAbsolutePosition(row);
        const QString t = store.Tagline();
        const auto stored = own.find(t);
        const bool met = stored != own.end();
        const qsizetype at = met ? firstPlaceHolding(s, t, *stored) : t.indexOf(s, 0, Qt::CaseSensitive);
        if (at < 0) {
            ++row;
            continue;
        }
        std::vector<bool> original = met ? std::move(*stored) : std::vector<bool>(size_t(t.size()), true);
        if (met)
            own.erase(stored);
        store.Delete();
        store.AddNew();
        const QString rewritten = t.left(at) + n + t.mid(at + s.size());
        m_session.giveTaglineFocus();
        store.setFieldText(rewritten);
        ++count;
        if (m_editing.DoUpdate(true)) {
            const auto from = original.begin() + at;
            original.insert(original.erase(from, from + s.size()), size_t(n.size()), false);
            // The store leaves out byte-order marks that would start the text, and changes nothing else
            // in a rewrite of a stored text by one-line texts.
            const QString asStored = TextFile::storable(rewritten);
            original.erase(original.begin(), original.begin() + (rewritten.size() - asStored.size()));
            own[asStored] = std::move(original);
            if (group.commitIfDue())
                kept = count;
        } else {
            group.commit(); // a refusal's message has committed the group already
            kept = count;
        }
    }
    group.commit();
    kept = count;
}
