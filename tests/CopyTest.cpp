// The store's copy in memory: packed ids, texts laid end to end, and the matcher that skips folding.
#include "sqlite/CopiedTexts.h"
#include "sqlite/TextMatcher.h"
#include "store/PackedIds.h"
#include "store/Pattern.h"

#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Ids that cross from one high half to the next, below zero and far above 2^32, with gaps of every size.
std::vector<RecordId> spreadIds(std::mt19937_64& random, size_t count) {
    std::vector<RecordId> ids;
    RecordId id = -(RecordId{1} << 33) - 5;
    const RecordId steps[] = {
        1, 2, 7, 1000, RecordId{1} << 31, RecordId{1} << 32, (RecordId{1} << 32) + 3, RecordId{1} << 40};
    for (size_t i = 0; i < count; ++i) {
        id += random() % 4 == 0 ? steps[random() % std::size(steps)] : 1;
        ids.push_back(id);
    }
    return ids;
}

TEST(PackedIds, HoldsAnyAscendingIdsAsAPlainListWould) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 20; ++round) {
        const std::vector<RecordId> ids = spreadIds(random, random() % 300);
        PackedIds packed;
        for (const RecordId id : ids)
            packed.push_back(id);
        ASSERT_EQ(packed.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(packed[i], ids[i]);
        for (size_t i = 0; i < ids.size(); ++i) {
            for (const RecordId probe : {ids[i], ids[i] - 1, ids[i] + 1}) {
                const auto expected =
                    static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), probe) - ids.begin());
                ASSERT_EQ(packed.lowerBound(probe), expected) << probe;
                ASSERT_EQ(packed.find(probe).has_value(), std::binary_search(ids.begin(), ids.end(), probe));
            }
        }
        const size_t from = ids.empty() ? 0 : random() % ids.size();
        std::vector<RecordId> walked;
        packed.forEachFrom(from, [&](size_t index, RecordId id) {
            EXPECT_EQ(index, from + walked.size());
            walked.push_back(id);
            return true;
        });
        EXPECT_EQ(walked, std::vector<RecordId>(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.end()));

        std::vector<RecordId> kept;
        for (size_t i = 0; i < ids.size(); ++i)
            if (i % 3 != 1)
                kept.push_back(ids[i]);
        packed.keepIf([](size_t index) { return index % 3 != 1; });
        ASSERT_EQ(packed.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            ASSERT_EQ(packed[i], kept[i]);
        if (!kept.empty())
            EXPECT_EQ(packed.lowerBound(kept.back()), kept.size() - 1);
    }
}

// Random writes against a plain map: the copy must hold exactly the live records, in order, with their
// latest texts, through the squeezes that dead entries and old texts bring on, and texts whose length
// takes one, two or three bytes.
TEST(CopiedTexts, FollowsEveryWriteAsAMapWould) {
    std::mt19937 random(11);
    const std::string pieces[] = {
        "a", "Zebu ", "é", "\u212a", "0123456789", std::string(130, 'x'), std::string(17000, 'y')};
    auto text = [&] {
        std::string t;
        for (int n = random() % 4; n >= 0; --n)
            t += pieces[random() % (random() % 10 == 0 ? std::size(pieces) : std::size(pieces) - 2)];
        return t;
    };
    CopiedTexts copy(true);
    std::map<RecordId, std::string> expected;
    RecordId next = 1;
    for (int step = 0; step < 6000; ++step) {
        const int what = random() % 10;
        if (what < 4 || expected.empty()) {
            next += random() % 3 == 0 ? (RecordId{1} << 32) : 1;
            const std::string t = text();
            copy.append(next, t);
            expected[next] = t;
        } else {
            auto at = expected.begin();
            std::advance(at, random() % expected.size());
            if (what < 7) {
                copy.remove(at->first);
                expected.erase(at);
            } else {
                at->second = text();
                ASSERT_TRUE(copy.put(at->first, at->second));
            }
        }
        if (step % 500 != 0 && step < 5990)
            continue;
        std::map<RecordId, std::string> held;
        copy.ids().forEachFrom(0, [&](size_t index, RecordId id) {
            if (copy.live(index)) {
                held[id] = std::string(copy.text(index));
                const std::string& t = held[id];
                EXPECT_EQ(copy.ascii(index), std::all_of(t.begin(), t.end(), [](char c) { return c >= 0; }));
            }
            return true;
        });
        ASSERT_EQ(held, expected) << "after step " << step;
        ASSERT_EQ(copy.liveCount(), expected.size());
    }
    // An id below the highest that the copy never held cannot be placed.
    EXPECT_FALSE(copy.put(expected.begin()->first - 1, "x"));
}

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whatever the pattern and the text, the matcher answers as the pattern does on the folded text. The
// characters are picked for the shortcuts' edges: capitals, bytes that differ from a letter only in
// the case bit ('@' and '`', '[' and '{'), letters that fold from beyond ASCII (the Kelvin sign to
// "k", the long s to "s"), and texts long enough to cross the sixteen-byte steps.
TEST(TextMatcher, AgreesWithThePatternOnTheFoldedText) {
    const std::vector<std::string> chars = {"a", "A", "k", "K", "@",      "`",      "[", "{",
                                            " ", "s", "é", "É", "\u212a", "\u017f", "z"};
    std::mt19937 random(3);
    const size_t asciiChars = 10; // the first ten
    auto pick = [&](size_t length, bool wild, bool ascii) {
        std::string out;
        const size_t choices = ascii ? asciiChars : chars.size();
        for (size_t i = 0; i < length; ++i) {
            const unsigned r = random() % (choices + (wild ? 3 : 0));
            out += r < choices ? chars[r] : (r == choices ? "?" : "*");
        }
        return out;
    };
    for (int i = 0; i < 30000; ++i) {
        const std::string p = pick(random() % 6, true, i % 3 != 0);
        const std::string t = pick(random() % 40, false, i % 2 == 0);
        const Pattern pattern(QString::fromStdString(p));
        TextMatcher matcher(pattern);
        SCOPED_TRACE(p + " / " + t);
        ASSERT_EQ(matcher.matches(t, isAscii(t)), pattern.matches(foldUtf8(t)));
    }
}

// The scan of texts laid end to end finds what matching each text alone finds: a literal may run from
// one text into the lengths and text after it, edits move texts out of order, deletions leave dead ones.
TEST(TextMatcher, ScanningTheCopyFindsWhatEachTextMatches) {
    const std::vector<std::string> words = {"cat", "Cat", "ca", "t", "dog", " ", "é", "\u212a", "KAT", "c", "x"};
    std::mt19937 random(5);
    CopiedTexts copy(true);
    // Laid end to end these read "aaat", 32 (a space) and "cxx...": "t c" is in the copy, in no text.
    copy.append(1, "aaat");
    copy.append(2, "c" + std::string(31, 'x'));
    for (RecordId id = 3; id <= 400; ++id) {
        std::string t;
        for (int n = random() % 12; n >= 0; --n)
            t += words[random() % words.size()];
        copy.append(id, t);
    }
    const auto scansAgree = [&](const char* when) {
        for (const char* p : {"*t c*", "*T C*x", "*cat*", "*CAT*", "*tc*", "*c*t*", "*ca?*", "cat*", "*k*", "*kat*",
                              "*é*", "*", "c?t"}) {
            const Pattern pattern{QString::fromUtf8(p)};
            TextMatcher matcher(pattern);
            std::vector<size_t> expected;
            for (size_t i = 0; i < copy.entries(); ++i)
                if (copy.live(i) && matcher.matches(copy.text(i), copy.ascii(i)))
                    expected.push_back(i);
            for (const size_t from : {size_t{0}, size_t{37}}) {
                for (const size_t to : {copy.entries(), copy.entries() - 50}) {
                    std::vector<size_t> scanned;
                    matcher.scan(copy, from, to, [&](size_t i) { scanned.push_back(i); });
                    std::vector<size_t> want;
                    std::copy_if(expected.begin(), expected.end(), std::back_inserter(want),
                                 [&](size_t i) { return i >= from && i < to; });
                    EXPECT_EQ(scanned, want) << p << " " << when << " from " << from << " to " << to;
                }
            }
        }
    };
    scansAgree("as read");
    for (int edit = 0; edit < 60; ++edit) {
        const RecordId id = 1 + random() % 400;
        if (edit % 3 == 0)
            copy.remove(id);
        else
            copy.put(id, words[random() % words.size()] + "cat" + words[random() % words.size()]);
    }
    scansAgree("after edits");
}

} // namespace
