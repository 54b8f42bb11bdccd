#include "store/PatternSet.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::vector<std::uint32_t> matchesOf(const PatternSet& set, const QString& text) {
    PatternSet::Matches matches;
    set.match(foldText(text), matches);
    return matches.indices();
}

TEST(PatternSet, TellsWhichPatternsMatchOneText) {
    const PatternSet set({
        "*cat dog*", // 0: a run between stars
        "*DOG*",     // 1
        "*",         // 2: no run at all
        "*?*",       // 3
        "*a*",       // 4: a run of one byte
        "",          // 5: only the empty text
        "c?t",       // 6: anchored at both ends
        "*é*",       // 7: a run of one character in two bytes
        "*ab*c*",    // 8: the run is found, the rest still to be checked
        "ab*",       // 9
        "*straße*",  // 10
        "*ca*",      // 11: shares its first two bytes with pattern 0
    });
    const struct {
        const char* text;
        std::vector<std::uint32_t> matched;
    } cases[] = {
        {"The CAT DOG", {0, 1, 2, 3, 4, 11}},
        {"", {2, 5}},
        {"cat", {2, 3, 4, 6, 11}},
        {"ca", {2, 3, 4, 11}},
        {"ÉCOLE", {2, 3, 7}},
        {"xab", {2, 3, 4}},
        {"abxc", {2, 3, 4, 8, 9}},
        {"cab", {2, 3, 4, 11}},
        {"STRASSE", {2, 3, 4}},
        {"STRAßE", {2, 3, 4, 10}},
        {"dog dog dog", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(matchesOf(set, QString::fromUtf8(c.text)), c.matched);
    }
}

TEST(PatternSet, AnEmptySetMatchesNothing) {
    EXPECT_TRUE(matchesOf(PatternSet({}), "anything").empty());
}

// Patterns and texts drawn from a few letters, in both cases and of one to three bytes, so that runs
// are often found, often only in part, and "?" spans every width; sets of more than 64 patterns too.
TEST(PatternSet, AgreesWithPatternOnManyGeneratedSetsAndTexts) {
    const std::u32string letters = U"abAB é\u00c9\u4e2d";
    std::mt19937 random(2024);
    auto pick = [&](const std::u32string& from, size_t length) {
        std::u32string out;
        for (size_t i = 0; i < length; ++i)
            out += from[random() % from.size()];
        return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
    };
    for (int round = 0; round < 300; ++round) {
        QStringList sources;
        const size_t count = round % 10 == 0 ? 70 + random() % 60 : 1 + random() % 12;
        for (size_t i = 0; i < count; ++i) {
            // Half of them in the form a filter search takes, the rest anything at all.
            sources << (random() % 2 ? "*" + pick(letters + U"?", random() % 5) + "*"
                                     : pick(letters + U"??**", random() % 9));
        }
        std::vector<Pattern> each;
        for (const QString& source : sources)
            each.emplace_back(source);
        const PatternSet set(sources);
        ASSERT_EQ(set.size(), static_cast<size_t>(sources.size()));
        PatternSet::Matches matches;
        for (int t = 0; t < 100; ++t) {
            const std::string text = foldText(pick(letters, random() % 16));
            set.match(text, matches);
            std::vector<std::uint32_t> expected;
            for (size_t i = 0; i < each.size(); ++i)
                if (each[i].matches(text))
                    expected.push_back(static_cast<std::uint32_t>(i));
            SCOPED_TRACE(sources.join(" | ").toStdString() + " / " + text);
            ASSERT_EQ(matches.indices(), expected);
        }
    }
}

} // namespace
