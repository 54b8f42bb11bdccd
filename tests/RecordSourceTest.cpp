/*
 * Checks the parser that turns a record source into an optional Like pattern. The bare name Query
 * gives no pattern, meaning the whole store, and the one SELECT form gives the quoted text with
 * doubled apostrophes undone. Every other input must throw a StoreError numbered Malformed,
 * including text after the closing quote, a lone apostrophe or an empty string. parseCriterion
 * does the same for the WHERE clause alone.
 */
#include "store/RecordSource.h"
#include "base/StoreError.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordSource, AcceptsTheTwoForms) {
    // Letter case and surrounding spaces around the bare name are ignored, and no pattern stands
    // for the whole store.
    EXPECT_FALSE(parseRecordSource("Query").pattern);
    EXPECT_FALSE(parseRecordSource("  query ").pattern);
    // Text that reads as SQL, or that holds a doubled apostrophe, comes back only as pattern text
    // inside the quotes.
    const struct {
        const char* source;
        const char* pattern;
    } cases[] = {
        {"SELECT * FROM Query  WHERE Tagline Like '*cat*'", "*cat*"},
        {"select * from Query where tagline like '*a?c*'", "*a?c*"},
        {"SELECT * FROM Query  WHERE Tagline Like '*it''s*'", "*it's*"},
        {"SELECT * FROM Query  WHERE Tagline Like ''", ""},
        {"SELECT * FROM Query  WHERE Tagline Like '*;DROP TABLE Taglines;--*'", "*;DROP TABLE Taglines;--*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // value_or puts in a marker when there is no pattern, so a form wrongly read as the bare
        // name fails here; for example, the empty '' case must give "" and not "<whole>".
        EXPECT_EQ(parseRecordSource(c.source).pattern.value_or("<whole>"), QString::fromUtf8(c.pattern));
    }
}

TEST(RecordSource, RefusesAnythingElseWith3075) {
    const char* malformed[] = {
        "SELECT * FROM Query  WHERE Tagline Like '*it's*'",         // an apostrophe ends the text early
        "SELECT * FROM Query  WHERE Tagline Like '*cat*",           // no closing quote
        "SELECT * FROM Query  WHERE Tagline Like '*x' OR 'a'='a*'", // text after the quote
        "SELECT * FROM Query  WHERE Tagline = 'x'",
        "SELECT * FROM Taglines",
        "Query; DELETE FROM Taglines",
        "Queryx",
        "",
    };
    for (const char* source : malformed) {
        SCOPED_TRACE(source);
        try {
            parseRecordSource(source);
            // Reached only when nothing was thrown; a throw of any other type escapes the catch
            // and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.number(), ErrorNo::Malformed);
        }
    }
}

TEST(RecordSource, CriterionAloneForFindFirst) {
    EXPECT_EQ(parseCriterion("Tagline Like '*cat*'"), "*cat*");
    EXPECT_THROW(parseCriterion("Tagline Like '*it's*'"), StoreError);
    EXPECT_THROW(parseCriterion("SELECT * FROM Query  WHERE Tagline Like '*cat*'"), StoreError);
}

} // namespace
