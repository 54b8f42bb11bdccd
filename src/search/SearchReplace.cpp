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
#include <vector>

namespace {

const QString ReplaceTitle = QStringLiteral("Replace Text in Taglines");

// The user's text goes into the query unchanged; the store's own parser reads it back out, so an
// apostrophe makes the query malformed (3075) and nothing of it ever reaches the engine as SQL.
QString searchQuery(const QString& text) {
    return QStringLiteral("SELECT * FROM Query ") + QStringLiteral(" WHERE ") + QStringLiteral("Tagline Like '*") +
           text + QStringLiteral("*'");
}

// Where s stands in t letter for letter, left to right, each place after the end of the one before.
std::vector<qsizetype> placesOf(const QString& s, const QString& t) {
    std::vector<qsizetype> places;
    for (qsizetype at = t.indexOf(s, 0, Qt::CaseSensitive); at >= 0;
         at = t.indexOf(s, at + s.size(), Qt::CaseSensitive))
        places.push_back(at);
    return places;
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
// record joins the set at its end and is met again further on in the walk. Where n is shorter than s
// the rewritten text is searched again, as a fresh find would: every rewrite shortens the tagline, so
// the run ends, and an occurrence that a rewrite forms is replaced too. Otherwise a record is rewritten
// only at the places s held in it when the walk first met it: a text that n brought in, s found only
// in another letter case, or a wildcard that made the record match are never taken up, so the run
// always ends. Records are told apart by their texts as the store keeps them (unique), not by their
// places: a timer tick during DoUpdate's message may show the whole store in the set, which only
// lengthens the walk, since a record that holds s letter for letter also matches it as a pattern.
//
// The writes are grouped: a delete and the text that replaces it always commit together, a group
// at least every 100 ms and before DoUpdate's message. A failure rolls back the group it struck;
// `kept` counts the rewrites committed before it.
void SearchReplace::rewriteMatches(TaglineStore& store, const QString& s, const QString& n, int& count, int& kept) {
    // The places still due in each text this run stored, keyed by that text (texts are unique).
    QHash<QString, std::vector<qsizetype>> due;
    const qsizetype shift = n.size() - s.size();
    Transaction group(store);
    long long row = 0;
    while (row < store.RecordCount()) {
        store.setAbsolutePosition(row);
        const QString t = store.Tagline();
        const auto stored = due.find(t);
        std::vector<qsizetype> places = stored != due.end() ? *stored : placesOf(s, t);
        if (places.empty()) {
            ++row;
            continue;
        }
        if (stored != due.end())
            due.erase(stored);
        store.Delete();
        store.AddNew();
        const qsizetype at = places.front();
        const QString rewritten = t.left(at) + n + t.mid(at + s.size());
        m_session.giveTaglineFocus();
        store.setFieldText(rewritten);
        ++count;
        if (m_editing.DoUpdate(true)) {
            const QString stored = TextFile::storable(rewritten);
            if (shift < 0) {
                places = placesOf(s, stored);
            } else {
                places.erase(places.begin());
                for (qsizetype& place : places)
                    place += shift;
            }
            due[stored] = std::move(places);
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
