#include "store/Pattern.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct Case {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(Pattern, MatchesAsTheLanguageSays) {
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything at all", true},
        {"*cat*", "The Cat sat", true},
        {"*cat*", "dog", false},
        {"*a?c*", "xxABCxx", true},
        {"*a?c*", "aYc", true},
        {"*a?c*", "ac", false},
        {"a?c", "abc", true},
        {"a?c", "abcd", false},
        {"abc", "ABC", true},
        {"abc", "xabc", false},
        {"a*", "abc", true},
        {"*c", "abc", true},
        {"*c", "abcd", false},
        {"a*a", "a", false},
        {"a*a", "aa", true},
        {"*[a]*", "x[A]y", true}, // brackets are plain characters
        {"*[a]*", "xay", false},
        {"*#1*", "#1 fan", true},
        {"*école*", "ÉCOLE primaire", true},
        {"*?cole*", "École", true}, // one code point, whatever its bytes
        {"?", "é", true},
        {"??", "é", false},
        {"*straße*", "STRAßE", true},
        {"*a*b*c*", "xAxxBxxC", true},
        {"*a*b*c*", "xAxxCxxB", false},
        {"*ab?", "abab", false},
        {"*ab?", "ababx", true},
        {"*??", "é", false},
        {"*é?", "aéz", true},
        {"*?b*", "ab", true},
        {"*?b*", "b", false},
        {"*??c*", "éac", true},
        {"*??c*", "ac", false},
        {"*x?y?z*", "x1y2 x1y2z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(Pattern(QString::fromUtf8(c.pattern)).matches(foldUtf8(c.text)), c.matches);
    }
}

TEST(Pattern, ManyStarsOverALongTextStayLinear) {
    const std::string text(10000, 'a');
    const Pattern pattern(QStringLiteral("*a*a*a*a*a*a*b"));
    // Leftmost matching of each piece finishes in one pass; a backtracking matcher would not.
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(pattern.matches(text));
    EXPECT_TRUE(Pattern(QStringLiteral("*a*a*a*a*a*a*b")).matches(text + "b"));
}

// Texts and pieces of a few million bytes, where any matcher that retries a piece at each place
// of the text does about 10^12 steps; a linear one finishes at once.
TEST(Pattern, AdversarialPatternsOnALongTextStayLinear) {
    const std::string as(4'000'000, 'a');
    const std::string half(2'000'000, 'a');
    std::string anyA; // "?a" repeated: every place of the text is a candidate for the tail
    for (int i = 0; i < 100'000; ++i)
        anyA += "?a";
    std::string aAny; // "a?" repeated: its first letter occurs at every place
    for (int i = 0; i < 31; ++i)
        aAny += "a?";
    const struct {
        const char* name;
        std::string pattern;
        std::string text;
        bool matches;
    } cases[] = {
        {"long literal piece, no match", "*" + half + "b*", as, false},
        {"long literal piece, match at the end", "*" + half + "b*", as + "b", true},
        {"long tail with '?'", "*" + anyA, as, true},
        {"long tail with '?', no match", "*" + anyA + "b", as, false},
        {"'?' piece whose letters are everywhere", "*" + aAny + "b*", as, false},
        {"'?' piece found at the end", "*" + aAny + "b*", as + "b", true},
        {"'?' only, longer than the text", "*?" + std::string(70, '?') + "*", std::string(70, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pattern(QString::fromStdString(c.pattern)).matches(c.text), c.matches);
    }
}

// The language by its definition, on characters: whether each prefix of the pattern matches each
// prefix of the text. Slow, and plainly right.
bool matchesByDefinition(std::u32string_view pattern, std::u32string_view text) {
    std::vector<char> row(text.size() + 1, 0); // the empty pattern matches the empty text only
    row[0] = 1;
    for (char32_t p : pattern) {
        std::vector<char> next(text.size() + 1, 0);
        for (size_t j = 0; j <= text.size(); ++j) {
            if (p == U'*')
                next[j] = row[j] || (j > 0 && next[j - 1]);
            else
                next[j] = j > 0 && row[j - 1] && (p == U'?' || p == text[j - 1]);
        }
        row = std::move(next);
    }
    return row[text.size()];
}

TEST(Pattern, AgreesWithTheDefinitionOnManySmallCases) {
    // Letters of one, two and three bytes, so that '?' spans each width; pieces longer than 64
    // characters take the automaton's many-word path.
    const std::u32string letters = U"abé\u4e2d";
    std::mt19937 random(12345);
    auto pick = [&](const std::u32string& from, size_t length) {
        std::u32string out;
        for (size_t i = 0; i < length; ++i)
            out += from[random() % from.size()];
        return out;
    };
    for (int i = 0; i < 20000; ++i) {
        const bool longOnes = i % 10 == 0;
        const std::u32string pattern = pick(letters + U"??**", random() % (longOnes ? 150 : 8));
        const std::u32string text = pick(letters, random() % (longOnes ? 200 : 12));
        const QString p = QString::fromUcs4(pattern.data(), static_cast<qsizetype>(pattern.size()));
        const QString t = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
        SCOPED_TRACE(p.toStdString() + " / " + t.toStdString());
        ASSERT_EQ(Pattern(p).matches(foldText(t)), matchesByDefinition(pattern, text));
    }
}

TEST(Pattern, FoldingIsTheSameForAsciiFastPathAndUnicode) {
    EXPECT_EQ(foldUtf8("Hello WORLD"), "hello world");
    EXPECT_EQ(foldUtf8("ÉCOLE"), foldText(u"école"));
}

} // namespace
