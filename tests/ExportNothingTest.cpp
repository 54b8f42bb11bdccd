// Export with no tagline to write: the earlier Taglines.txt stays, and the message says so.
#include "Fixture.h"

#include <QDir>
#include <sqlite3.h>

namespace {

using ExportNothing = ProgramFixture;

TEST_F(ExportNothing, ExportOfAnEmptySetKeepsTheEarlierFileAndSaysSo) {
    const struct {
        const char* name;
        std::function<void()> empty;
    } cases[] = {
        {"a search that found nothing",
         [&] {
             program->store()->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*nothing like it*'");
             program->store()->Refresh();
         }},
        // The set on show still holds their ids; only the texts, brought up to the file, are gone.
        {"another copy deleted every tagline on show",
         [&] {
             program->store()->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*i*'");
             program->store()->Refresh();
             sqlite3* other = nullptr;
             ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "DELETE FROM Taglines WHERE Tagline LIKE '%i%'", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first", "second", "third"});
        ui = FakeUiPort();
        program = newProgram(ui);
        startUp();
        writeFile("Taglines.txt", "an earlier export\r\n");
        c.empty();
        program->menuClicked("mnuExport");
        EXPECT_EQ(readFile("Taglines.txt"), QByteArray("an earlier export\r\n"));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.contains("nothing was exported")) << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].style, MsgStyle::Information);
        EXPECT_EQ(ui.messages[0].title, "Quillory Tagline Export");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("Taglines.txt."), QStringList())
            << "no half-written copy is left behind";
    }
}

} // namespace
