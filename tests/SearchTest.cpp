/*
 * Drives the program's Find and Replace commands through a fake UI port that feeds queued answers
 * to input boxes and records every message. Each test then checks the record set on show, the
 * window state and the file on disk. Find turns an answer into a Like pattern over the tagline
 * store; an answer the pattern parser refuses is reported as a search error, and an empty answer
 * cancels. Replace asks for the old text and then the new text, and rewrites each occurrence in
 * turn, moving the rewritten record to the end of store order. When a rewrite equals an existing
 * tagline it is merged into it with a notice, and the run ends on the whole store with a count.
 */
#include "Fixture.h"
#include "sqlite/SqliteTaglineStore.h"

#include <sqlite3.h>

namespace {

const QString Prompt = "Enter the text you wish to find.  All Taglines containing the entered text will be "
                       "displayed, regardless of case.  Wildcards (* or ?) may alse be used.";

// The whole text shown when an answer cannot become a pattern; the answer is appended after the
// two spaces, so the expected text is built per case.
QString searchError(const QString& answer) {
    return "One or more illegal characters are in the text that you are searching for.  While the most common "
           "illegal character error is the use of an apostrophe in a search pattern, there are other characters, "
           "such as wildcards (* or ?), that can be used to enhance a Tagline search.\n \nSearch pattern "
           "containing illegal character:  " +
           answer;
}

class Search : public ProgramFixture {
protected:
    // The texts of the record set on show, in order.
    QStringList shownSet() const {
        QStringList texts;
        // textAt reads by row within whatever set is on show, so the list follows the filtered set
        // and its current order.
        for (long long row = 0; row < program->store()->RecordCount(); ++row)
            texts << program->store()->textAt(row);
        return texts;
    }
    // The whole store as it is on disk, in store order.
    QStringList onDisk() const {
        // A separate store opened on the same file sees the whole table, whatever filter the
        // program's own store has on show.
        auto store = SqliteTaglineStore::open(path("tags.mdb"));
        store->Refresh();
        QStringList texts;
        for (long long row = 0; row < store->RecordCount(); ++row)
            texts << store->textAt(row);
        return texts;
    }
    QString current() const {
        // A negative AbsolutePosition means there is no current record; the marker keeps that case
        // comparable as text.
        return program->store()->AbsolutePosition() < 0 ? QStringLiteral("<none>") : program->store()->Tagline();
    }
    void search(const QString& answer) {
        // One answer is queued per Find, so each call answers exactly one input box.
        ui.inputAnswers = {answer};
        program->toolbarClicked("Find");
    }
    void replace(const QString& s, const QString& n) {
        // The two answers are consumed in the order the boxes ask: the text to replace first, then
        // the new text.
        ui.inputAnswers = {s, n};
        program->toolbarClicked("Replace");
    }
    // What another program reading the file sees now: the committed taglines, in store order.
    QStringList committed() const {
        // A read-only SQLite connection of its own sees only what has been committed, even while
        // the program waits inside a message callback; ORDER BY id gives store order.
        sqlite3* db = nullptr;
        sqlite3_open_v2(path("tags.mdb").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT Tagline FROM Taglines ORDER BY id", -1, &select, nullptr);
        QStringList texts;
        while (sqlite3_step(select) == SQLITE_ROW)
            texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        sqlite3_finalize(select);
        sqlite3_close(db);
        return texts;
    }
    // A read-write connection used to add schema objects such as triggers; an ASSERT failing here
    // returns from this helper only, not from the calling test.
    void execSql(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

// Eight taglines chosen so that letter case, * and ? each pick a different subset; the list order
// is store order.
const QStringList Store = {"Black cat", "CAT scan", "Dog's dinner", "a lazy zoo",
                           "ABC order", "aYc",      "ac only",      "zebra first"};

// Each case rebuilds the store, the UI and the program so that no search text or message carries
// over; fromSearch first puts a cat search on show to see what an error, a miss or a cancel leaves
// behind.
TEST_F(Search, PatternsNarrowTheSetOrTellWhyNot) {
    const QString none = "End of Tagline database reached";
    const QString error = "Tagline Search Error";
    // A refused pattern leaves the set as it was; a miss returns to the whole store at its first
    // record and hides the search marks while searchTotal keeps the earlier count; a new search
    // always runs over the whole store, so dinner is found from within the cat set.
    const struct {
        const char* name;
        bool fromSearch; // a search for "cat" is on show before
        QString answer;
        QStringList set;
        QString current;
        QString panel4;
        bool panel4Visible; // and AllTags visible, mnuAllTaglines enabled
        int searchTotal;
        QString messageTitle;
    } cases[] = {
        {"letter case", false, "cat", {"Black cat", "CAT scan"}, "CAT scan", "Search Total: 2 ", true, 2, {}},
        {"star", false, "a*z", {"a lazy zoo"}, "a lazy zoo", "Search Total: 1 ", true, 1, {}},
        {"question mark", false, "a?c", {"ABC order", "aYc"}, "aYc", "Search Total: 2 ", true, 2, {}},
        {"star alone", false, "*", Store, "zebra first", "Search Total: 8 ", true, 8, {}},
        {"apostrophe", false, "Dog's", Store, "CAT scan", "Searching....", false, 0, error},
        {"apostrophe over a search",
         true,
         "Dog's",
         {"Black cat", "CAT scan"},
         "CAT scan",
         "Searching....",
         true,
         2,
         error},
        {"nothing found", false, "zebu", Store, "Black cat", "Searching....", false, 0, none},
        {"nothing found over a search", true, "zebu", Store, "Black cat", "Searching....", false, 2, none},
        {"cancel", false, "", Store, "CAT scan", "", false, 0, {}},
        {"cancel over a search", true, "", {"Black cat", "CAT scan"}, "CAT scan", "Search Total: 2 ", true, 2, {}},
        {"the whole store again", true, "dinner", {"Dog's dinner"}, "Dog's dinner", "Search Total: 1 ", true, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore(Store);
        ui = FakeUiPort();
        program = newProgram(ui);
        startUp();
        if (c.fromSearch)
            search("cat");
        // Random is pressed first so the mode checks below show that every case, a cancel
        // included, leaves Static on and Random off.
        program->toolbarClicked("Random");
        // The default the box offers must be the previous search text, so it is captured before
        // the new search runs.
        const QString before = program->state().run.lastSearchText;
        ui.messages.clear();
        ui.inputDefaults.clear();
        search(c.answer);

        const MainState& s = program->state();
        EXPECT_EQ(ui.inputTitles.back(), "Search the Tagline database");
        EXPECT_EQ(ui.inputPrompts.back(), Prompt);
        EXPECT_EQ(ui.inputDefaults, QStringList{before});
        // An empty answer is a cancel and keeps the earlier text; any other answer is kept even
        // when it fails, as Dog's is.
        EXPECT_EQ(s.run.lastSearchText, c.answer.isEmpty() ? before : c.answer);
        EXPECT_EQ(shownSet(), c.set);
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(s.window.panel[4], c.panel4);
        EXPECT_EQ(s.window.panel4Visible, c.panel4Visible);
        EXPECT_EQ(s.window.toolbar.at("AllTags").visible, c.panel4Visible);
        EXPECT_FALSE(s.window.toolbar.at("AllTags").pressed);
        EXPECT_EQ(s.window.menu.at("mnuAllTaglines").enabled, c.panel4Visible);
        EXPECT_EQ(s.window.searchTotal, c.searchTotal);
        EXPECT_EQ(s.window.panel[3], "Total Taglines: 8 ") << "panel 3 keeps the whole store's count";
        EXPECT_EQ(s.run.modeText, "Static Tagline");
        EXPECT_TRUE(s.run.staticFlag && !s.run.randomFlag);
        if (c.messageTitle.isEmpty()) {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, c.messageTitle);
        // A refused pattern gives a Stop box naming the answer; a miss gives an Exclamation box
        // and leaves the record source on the bare name Query.
        if (c.messageTitle == error) {
            EXPECT_EQ(ui.messages[0].text, searchError(c.answer));
            EXPECT_EQ(ui.messages[0].style, MsgStyle::Stop);
        } else {
            EXPECT_EQ(ui.messages[0].text, "There are no Taglines containing: " + c.answer + ".");
            EXPECT_EQ(ui.messages[0].style, MsgStyle::Exclamation);
            EXPECT_EQ(program->store()->recordSource(), "Query");
        }
    }
}

TEST_F(Search, TheMenuItemSearchesAndTheNextSearchOffersTheLastText) {
    makeStore(Store);
    startUp();
    ui.inputAnswers = {"cat"};
    // The menu item runs the same command as the Find button and takes the queued answer.
    program->menuClicked("mnuSearchTaglines");
    EXPECT_EQ(program->state().window.searchTotal, 2);
    search("zebu");
    search("");
    // Each default is the text answered last: empty at first, then cat, then zebu even though zebu
    // found nothing; the final empty answer only cancels.
    EXPECT_EQ(ui.inputDefaults, QStringList({"", "cat", "zebu"}));
}

TEST_F(Search, ReplacingDogByCatRewritesEachOccurrenceInTurn) {
    makeStore({"first", "My dog and your dog", "last"});
    startUp();
    program->toolbarClicked("Random");
    replace("dog", "cat");

    EXPECT_EQ(ui.inputPrompts.mid(0, 2), QStringList({"Enter the Text to replace.", "Enter the New Text."}));
    EXPECT_EQ(ui.inputTitles.mid(0, 2), QStringList({"Replace Text in Taglines", "Replace Text in Taglines"}));
    EXPECT_EQ(ui.inputDefaults.mid(0, 2), QStringList({"", ""}));
    EXPECT_EQ(onDisk(), QStringList({"first", "last", "My cat and your cat"})) << "a rewrite goes to the end";
    ASSERT_FALSE(ui.messages.empty());
    // The count is of rewrites, not of taglines: one tagline holding dog twice gives 2.
    EXPECT_EQ(ui.messages.back().text, "Quillory has modified 2 Tagline(s).   ");
    EXPECT_EQ(ui.messages.back().style, MsgStyle::Information);
    EXPECT_EQ(ui.messages.back().title, "Tagline Text Replaced ");
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(program->store()->recordSource(), "Query");
    // The run ends on the whole store at its first record, which is first because the rewritten
    // record moved to the end.
    EXPECT_EQ(current(), "first");
    // DoUpdate turns on the Static flag beside Random, which sig.dat follows at once, and nothing recounts.
    EXPECT_TRUE(program->state().run.randomFlag && program->state().run.staticFlag);
    EXPECT_EQ(program->state().run.modeText, "Static Tagline");
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 3 ");
}

TEST_F(Search, AFirstRewriteMergesIntoAnExistingTaglineAndTheRunGoesOn) {
    makeStore({"My dog and your dog", "My cat and your dog", "Hot dog", "dog days"});
    startUp();
    QStringList seenDuringMessage;
    // The callback fires while the first message is up; only the first snapshot is kept, so it
    // shows what was committed at that moment.
    ui.onMessage = [&](const QString&) {
        if (seenDuringMessage.isEmpty())
            seenDuringMessage = committed();
    };
    replace("dog", "cat");
    EXPECT_EQ(seenDuringMessage, QStringList({"My cat and your dog", "Hot dog", "dog days"}))
        << "the merge is committed before the message waits for the user";
    // The first occurrence goes first: "My cat and your dog" exists, so the first record merges
    // into it; that record is then rewritten on its own.
    EXPECT_EQ(onDisk(), QStringList({"My cat and your cat", "Hot cat", "cat days"}));
    // Two messages: the duplicate notice for the merge, then the final count.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, AddedTwice);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::Ok);
    EXPECT_EQ(ui.messages[1].text, "Quillory has modified 4 Tagline(s).   ") << "the merged rewrite counts too";
    EXPECT_EQ(program->state().window.panel[3], "Total Taglines: 4 ") << "no recount";
    // The merged record is gone, so 4 records become 3, while panel 3 still shows the count from
    // before the run.
    EXPECT_EQ(program->store()->RecordCount(), 3);
}

TEST_F(Search, RewritesEndWhenTheyCouldOtherwiseRepeatForever) {
    // Worked count for overlap: aaaa becomes aaa, aa, then a (3 rewrites) and baaab becomes baab
    // then bab (2), total 5; double spaces take 1 and then 3 steps for the four spaces, total 4;
    // only exact-case text is replaced, and * and ? are matched literally.
    const struct {
        const char* name;
        QStringList taglines;
        QString s, n;
        QStringList after;
        int count;
    } cases[] = {
        {"the new text holds the old",
         {"My dog and your dog", "cat"},
         "dog",
         "hotdog",
         {"cat", "My hotdog and your hotdog"},
         2},
        {"the new text holds the old in another case", {"a dog"}, "dog", "DOG", {"a DOG"}, 1},
        {"only in another letter case", {"DOG days", "a dog", "Dog"}, "dog", "cat", {"DOG days", "Dog", "a cat"}, 1},
        {"star", {"dig dug", "a d*g here"}, "d*g", "x", {"dig dug", "a x here"}, 1},
        {"question mark", {"dog", "d?g"}, "d?g", "cat", {"dog", "cat"}, 1},
        // A shorter new text is sought again in each rewrite, as a fresh find would: each rewrite
        // shortens the tagline, so the run ends, and what a rewrite forms is replaced too.
        {"places that overlap", {"aaaa", "baaab"}, "aa", "a", {"bab", "a"}, 5},
        // A longer new text is sought again too, where a rewrite forms the old text with the text
        // around it; what the new texts alone form is left, or this run would never end.
        {"formed anew", {"Wow!!!", "a dog"}, "!!", "! !", {"a dog", "Wow! ! !"}, 2},
        {"formed anew at the end", {"xaaa"}, "aa", "aba", {"xababa"}, 2},
        {"formed by new texts alone, without end", {"abb"}, "ab", "bbaa", {"bbabbaa"}, 2},
        {"spaces squeezed", {"double  spaced    text"}, "  ", " ", {"double spaced text"}, 4},
        // The store keeps a lone surrogate as U+FFFD; the rewritten record is still recognised.
        {"a lone surrogate",
         {"xa", "other"},
         "a",
         QStringLiteral("a") + QChar(0xD800),
         {"other", QStringLiteral("xa") + QChar(0xFFFD)},
         1},
    };
    // Each case starts from its own store, UI and program, so the count checked is that run's
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore(c.taglines);
        ui = FakeUiPort();
        program = newProgram(ui);
        startUp();
        replace(c.s, c.n);
        EXPECT_EQ(onDisk(), c.after);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, QStringLiteral("Quillory has modified %1 Tagline(s).   ").arg(c.count));
    }
}

TEST_F(Search, AWholeStoreShownDuringTheDuplicateMessageStillEndsTheRun) {
    // A timer tick's recovery may set the whole store on show while DoUpdate's message is up.
    makeStore({"Dog one", "a dog", "a hotdog", "b dog dog", "zz"});
    startUp();
    // The callback clears itself first, so only the duplicate notice resets the record source to
    // the whole store; for the count of 4, a dog merges into a hotdog (1), that record becomes a
    // hothotdog (1), and b dog dog takes 2.
    ui.onMessage = [this](const QString&) {
        ui.onMessage = nullptr;
        program->store()->setRecordSource("Query");
        program->store()->Refresh();
    };
    replace("dog", "hotdog");
    EXPECT_EQ(onDisk(), QStringList({"Dog one", "zz", "a hothotdog", "b hotdog hotdog"}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, AddedTwice);
    EXPECT_EQ(ui.messages[1].text, "Quillory has modified 4 Tagline(s).   ");
}

TEST_F(Search, ReplacingWhileASearchShowsEndsOnTheWholeStoreAndLeavesTheSearchMarks) {
    makeStore({"one dog", "two cats", "three dogs"});
    startUp();
    search("dog");
    replace("dog", "wolf");
    const MainState& s = program->state();
    // With a dog search on show, Replace ends on the whole store, yet the search marks and the
    // total of 2 stay as they were.
    EXPECT_EQ(program->store()->recordSource(), "Query");
    EXPECT_EQ(shownSet(), QStringList({"two cats", "one wolf", "three wolfs"}));
    EXPECT_EQ(current(), "two cats");
    EXPECT_TRUE(s.window.toolbar.at("AllTags").visible);
    EXPECT_TRUE(s.window.menu.at("mnuAllTaglines").enabled);
    EXPECT_TRUE(s.window.panel4Visible);
    EXPECT_EQ(s.window.panel[4], "Search Total: 2 ");
}

TEST_F(Search, ReplaceFailuresEndOnTheWholeStoreAndTellWhatHappened) {
    // A malformed text: the search error names it and nothing changes.
    makeStore({"it's a dog", "cat", "dog"});
    startUp();
    search("dog");
    // The apostrophe makes the old text unparsable as a pattern, so the search error comes before
    // any write and the earlier dog search gives way to the whole store.
    replace("it's", "it is");
    EXPECT_EQ(onDisk(), QStringList({"it's a dog", "cat", "dog"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, searchError("it's"));
    EXPECT_EQ(ui.messages[0].title, "Tagline Search Error");
    EXPECT_EQ(program->store()->recordSource(), "Query");
    EXPECT_EQ(shownSet(), QStringList({"it's a dog", "cat", "dog"}));

    // The last record of the set merges away: the set is empty and the run ends cleanly.
    makeStore({"a cat", "a dog"});
    ui = FakeUiPort();
    program = newProgram(ui);
    startUp();
    // a dog becomes a cat, which already exists, so it merges and the set it was rewriting becomes
    // empty.
    replace("dog", "cat");
    EXPECT_EQ(onDisk(), QStringList({"a cat"}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, AddedTwice);
    EXPECT_EQ(ui.messages[1].text, "Quillory has modified 1 Tagline(s).   ");
    // With the rewritten set empty, the whole store shows its one remaining record.
    EXPECT_EQ(current(), "a cat");

    EXPECT_EQ(current(), "a cat");
}

TEST_F(Search, AWriteRefusedMidwayUndoesItsGroupAndKeepsWhatWasCommitted) {
    // The merge of "x dog" is committed before its message; the rewrite of "b dog" shares a group
    // with the refused write and is undone with it, so no tagline is lost or half rewritten.
    const char* const refusals[] = {
        "CREATE TRIGGER refuse BEFORE DELETE ON Taglines WHEN old.Tagline = 'c dog' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END",
        "CREATE TRIGGER refuse BEFORE INSERT ON Taglines WHEN new.Tagline = 'c cat' "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END",
    };
    for (const char* refusal : refusals) {
        SCOPED_TRACE(refusal);
        makeStore({"x cat", "x dog", "b dog", "c dog"});
        execSql(refusal);
        ui = FakeUiPort();
        program = newProgram(ui);
        startUp();
        replace("dog", "cat");
        // The merge of x dog into x cat stays committed, while b dog and c dog are back as they
        // were, whichever step was refused.
        EXPECT_EQ(onDisk(), QStringList({"x cat", "b dog", "c dog"}));
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, AddedTwice);
        EXPECT_EQ(ui.messages[1].style, MsgStyle::Exclamation);
        EXPECT_EQ(ui.messages[1].title, "Replace Text in Taglines");
        EXPECT_TRUE(ui.messages[1].text.contains("the disk is full"));
        // The count in the failure message covers only the committed merge.
        EXPECT_TRUE(ui.messages[1].text.contains("1 Tagline(s) were modified"));
        EXPECT_EQ(program->store()->recordSource(), "Query");
        EXPECT_EQ(shownSet(), QStringList({"x cat", "b dog", "c dog"}));
    }
}

TEST_F(Search, AnEmptyAnswerEndsReplaceBeforeAnythingChanges) {
    startUp();
    // With no answers the first box is cancelled, and with one answer the second box is; either
    // way one box more is asked than there were answers.
    for (const QStringList& answers : {QStringList{}, QStringList{"first"}}) {
        SCOPED_TRACE(answers.join(",").toStdString());
        ui.inputPrompts.clear();
        ui.inputAnswers.assign(answers.begin(), answers.end());
        program->menuClicked("mnuReplace");
        EXPECT_EQ(ui.inputPrompts.size(), answers.size() + 1);
        // These three texts are what the store holds when startUp runs without makeStore.
        EXPECT_EQ(onDisk(), QStringList({"first", "second", "third"}));
        EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace
