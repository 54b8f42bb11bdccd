#include "store/Pattern.h"

#include <gtest/gtest.h>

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

TEST(Pattern, FoldingIsTheSameForAsciiFastPathAndUnicode) {
    EXPECT_EQ(foldUtf8("Hello WORLD"), "hello world");
    EXPECT_EQ(foldUtf8("ÉCOLE"), foldText(u"école"));
}

} // namespace
