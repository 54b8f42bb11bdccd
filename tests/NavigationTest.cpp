#include "session/Navigation.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Navigation::Step;

// A record set of `size` taglines with the record at `from` current (-1: none, as after deleting the
// first record).
std::unique_ptr<SqliteTaglineStore> storeAt(const QTemporaryDir& dir, int size, long long from) {
    QStringList taglines;
    for (int i = 0; i < size; ++i)
        taglines << QStringLiteral("t%1").arg(i);
    const QString file = dir.filePath(QStringLiteral("tags%1.mdb").arg(size));
    if (!QFile::exists(file))
        SqliteTaglineStore::create(file, taglines);
    auto store = SqliteTaglineStore::open(file);
    store->Refresh();
    if (from >= 0) {
        store->setAbsolutePosition(from);
    } else if (size > 0) {
        store->MoveFirst();
        store->MovePrevious();
    }
    return store;
}

} // namespace

// The navigator holds the ends of the set, steps out of "no current record" to the nearest end, and
// finds nothing to do in an empty set: none of it is an error.
TEST(NavigationTest, StepsHoldTheEndsAndNeverFail) {
    struct Case {
        int size;
        long long from;
        Step step;
        long long to;
    };
    const Case cases[] = {
        {5, 2, Step::Next, 3},     {5, 2, Step::Previous, 1}, {5, 2, Step::First, 0},   {5, 2, Step::Last, 4},
        {5, 0, Step::Previous, 0}, {5, 0, Step::Next, 1},     {5, 4, Step::Next, 4},    {5, 4, Step::Previous, 3},
        {1, 0, Step::Next, 0},     {1, 0, Step::Previous, 0}, {1, 0, Step::Last, 0},    {5, -1, Step::Previous, 0},
        {5, -1, Step::Next, 0},    {0, -1, Step::Next, -1},   {0, -1, Step::First, -1}, {0, -1, Step::Last, -1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        auto store = storeAt(dir, c.size, c.from);
        EXPECT_NO_THROW(Navigation::step(*store, c.step)) << c.size << " " << c.from;
        EXPECT_EQ(store->AbsolutePosition(), c.to) << c.size << " from " << c.from << " step " << int(c.step);
    }
}

// A row the grid asks for moves the store only when it holds another record than the current one.
TEST(NavigationTest, TheGridMovesTheStoreOnlyToAnotherRecord) {
    struct Case {
        int size;
        long long from;
        long long row;
        bool moves;
    };
    const Case cases[] = {
        {5, 2, 3, true},   {5, 2, 2, false}, {5, 2, 0, true},  {5, 2, 5, false}, // 5: the row for adding
        {5, 2, -1, false}, {5, -1, 0, true}, {1, 0, 0, false}, {0, -1, 0, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        auto store = storeAt(dir, c.size, c.from);
        EXPECT_EQ(Navigation::goToRow(*store, c.row), c.moves) << c.size << " " << c.from << " " << c.row;
        EXPECT_EQ(store->AbsolutePosition(), c.moves ? c.row : c.from) << c.size << " " << c.from << " " << c.row;
    }
}
