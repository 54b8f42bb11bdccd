// Imports that a store's refusal or a full disk stops: what was imported stays, and the user is told.
#include "FaultyVfs.h"
#include "ImportFixture.h"

namespace {

// Each case refuses the third save with the given error number. The last case also has the store
// lose its open group, so fewer than the two lines before the refusal may survive, and the checks
// then tie the stored lines to whatever the progress counts as added.
TEST_F(ImportWithRefusals, FailedWriteStopsTheImportAndSaysHowManyWereImported) {
    const struct {
        int number;
        bool dropsGroup;
    } cases[] = {
        {ErrorNo::WriteFailed, false},
        {ErrorNo::Locked, false},
        {ErrorNo::Cancelled, false},
        {ErrorNo::WriteFailed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(c.number).arg(c.dropsGroup ? ", group lost" : "").toStdString());
        makeStore({"first"});
        FakeUiPort port;
        RefusingStore* store = nullptr;
        auto p = programOverRefusingStore(port, &store);
        p->StartUp();
        // The counter is reset after StartUp so that refuseSaveAt counts only the saves the import
        // makes from here on.
        store->saves = 0;
        store->refuseSaveAt = 3;
        store->saveError = c.number;
        store->dropsGroup = c.dropsGroup;
        importBytes(crlf({"l1", "l2", "l3", "l4"}), port, *p);

        // The first message is the confirmation. The second reports the failure and must name the
        // store file, give the disk-full text and end with the added count.
        ASSERT_EQ(port.messages.size(), 2u);
        const FakeUiPort::Message& told = port.messages[1];
        EXPECT_EQ(told.style, MsgStyle::Exclamation);
        EXPECT_TRUE(told.text.contains(path("tags.mdb"))) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains("database or disk is full")) << told.text.toStdString();
        const int added = p->importer().progress().added;
        EXPECT_TRUE(told.text.endsWith(QStringLiteral(": %1").arg(added))) << told.text.toStdString();
        EXPECT_EQ(p->importer().progress().total, 3) << "no line after the refused one is read";
        // mid(0, 1 + added) keeps "first" plus as many imported lines as were counted. With added
        // 2 the list is first, l1, l2; with added 0 it is only first.
        EXPECT_EQ(stored(*p), QStringList({"first", "l1", "l2"}).mid(0, 1 + added))
            << "the lines counted as new, and no other, are in the store";
        // A lost group can take earlier lines with it, so the exact count of two is checked only
        // when the group stays.
        if (!c.dropsGroup) {
            EXPECT_EQ(added, 2) << "the lines before the refused one stay";
        }
        EXPECT_EQ(p->state().panel(3), QStringLiteral("Total Taglines: %1 ").arg(1 + added));
        expectEndedCleanly(port, *p);
    }
}

// The store opens through FaultyVfs so that the yield hook can make the disk full once two lines
// have been read. The fault is cleared after the import so that the file can be reopened below.
TEST_F(Import, FullDiskStopsTheImportAndCountsOnlyWhatReachedTheStore) {
    makeStore({"first"});
    FakeUiPort port;
    auto p = std::make_unique<Program>(Program::Dependencies{
        port, clock, random, dir.path(), [](const QString& file) -> std::unique_ptr<TaglineStore> {
            return SqliteTaglineStore::open(file, FaultyVfs::name());
        }});
    p->StartUp();
    port.onYield = [&] {
        if (p->importer().progress().total == 2)
            FaultyVfs::set(FaultyVfs::Fault::DiskFull);
    };
    importBytes(crlf({"l1", "l2", "l3", "l4"}), port, *p);
    FaultyVfs::set(FaultyVfs::Fault::None);

    ASSERT_EQ(port.messages.size(), 2u);
    const FakeUiPort::Message& told = port.messages[1];
    EXPECT_EQ(told.style, MsgStyle::Exclamation);
    EXPECT_TRUE(told.text.contains(path("tags.mdb"))) << told.text.toStdString();
    const int added = p->importer().progress().added;
    EXPECT_TRUE(told.text.endsWith(QStringLiteral(": %1").arg(added))) << told.text.toStdString();
    EXPECT_LT(added, 4) << "the disk took nothing after the second line";
    // The program is released before the file is reopened, so the count comes from what reached
    // the file and not from the program's open store.
    p.reset();
    auto reopened = SqliteTaglineStore::open(path("tags.mdb"));
    reopened->Refresh();
    EXPECT_EQ(reopened->RecordCount(), 1 + added) << "every line counted as new is in the file, and no other";
}

// The second AddNew is refused. The test expects that line stored as the fixed text shown, the
// added count still to include it, and no message beyond the confirmation.
TEST_F(ImportWithRefusals, LineWhoseRecordTheStoreCancelsIsReplacedByTheStandInText) {
    makeStore({"first"});
    FakeUiPort port;
    RefusingStore* store = nullptr;
    auto p = programOverRefusingStore(port, &store);
    p->StartUp();
    store->addNews = 0;
    store->refuseAddNewAt = 2;
    importBytes(crlf({"l1", "l2", "l3"}), port, *p);
    EXPECT_EQ(stored(*p), QStringList({"first", "l1", "Quillory: Hand-crafted using only the finest code.", "l3"}));
    EXPECT_EQ(p->importer().progress().added, 3);
    EXPECT_EQ(port.messages.size(), 1u);
}

} // namespace
