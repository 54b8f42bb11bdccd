// What becomes a one-line value (a tagline, a filter, a list entry, a settings value) from any source.
#include "Fixture.h"

#include <sqlite3.h>

namespace {

using OneLineValues = ProgramFixture;

// A NUL or an escape from a paste or a file would reach every mail through the signature: no control
// character is stored in a tagline, a filter or a list entry, nor written into the signature, even
// from a tagline stored so by an earlier build.
TEST_F(OneLineValues, NoControlCharacterReachesATaglineAFilterAListEntryOrTheSignature) {
    const QString nul(QChar(0));
    makeStore({"xx", "older", "edit me"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("tags.mdb").toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "UPDATE Taglines SET Tagline = 'ol' || char(0) || 'der' || char(27) WHERE Tagline = 'older'",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    startUp();
    ui.inputAnswers = {"add" + nul + "ed\x07"};
    program->toolbarClicked("Add");
    ui.inputAnswers = {"xx", "new" + nul + "\ttext"};
    program->toolbarClicked("Replace");
    ui.inputAnswers = {"fil" + nul + "ter\x1B"};
    program->toolbarClicked("AddFilter");
    program->Names();
    program->names().textChanged("Ann" + nul + "\x1B[2J");
    program->names().Add();
    program->names().Choose(program->names().entries().indexOf("Ann[2J"));
    program->names().Exit();
    program->toolbarClicked("Static");
    program->store()->setAbsolutePosition(1);
    ASSERT_EQ(program->store()->Tagline(), "edit me");
    program->taglineGotFocus();
    program->taglineEdited("typed" + nul + "\x01");
    program->toolbarClicked("Update");

    QStringList stored;
    program->store()->forEachText([&](std::string_view text) { stored << QString::fromUtf8(text); });
    stored.sort();
    EXPECT_EQ(stored, QStringList({"added", "new text", QString::fromLatin1("ol\0der\x1B", 7), "typed"}));
    EXPECT_EQ(readFile("filters.dat"), crlf({"filter", ""}));
    EXPECT_EQ(readFile("Names.dat"), crlf({"", "Ann[2J"}));
    EXPECT_EQ(program->state().panel(1), "Ann[2J");

    program->store()->setAbsolutePosition(0);
    ASSERT_EQ(program->store()->Tagline().size(), 7) << "the earlier build's tagline is current";
    program->toolbarClicked("Generate");
    EXPECT_EQ(readFile("SIGNATURE.SIG"), lf({"", "Ann[2J     ", "Your E-mail Address", "older"}));
}

} // namespace
