#include "FaultyVfs.h"
#include "Fixture.h"
#include "base/StoreError.h"
#include "sqlite/SqliteTaglineStore.h"

#include <QFile>

namespace {

const QString Title = "Import A Text Tagline File";
const QString Confirm =
    "  Importing a text-based Tagline file can be a lengthy process.  The size of the text file, your computer "
    "system, and the current size of the Tagline database all determine the time needed to import a text file.  "
    "Quillory also needs time to weed out duplicate Taglines during this operation.  A display bar will display the "
    "operations progress.  Do you want to continue now ? ";
const QString TooLarge = "The text file that you wish to Import is too large to be reliably Imported into the "
                         "database.\nIt is suggested that you divide the text file into two or more text files.";

// A store that refuses chosen calls, as a full disk or a busy engine would.
class RefusingStore : public TaglineStore {
public:
    explicit RefusingStore(std::unique_ptr<TaglineStore> inner) : m(std::move(inner)) {}
    int refuseSaveAt = 0;    // the nth SaveRecord fails...
    int saveError = 0;       // ...with this number
    bool dropsGroup = false; // ...and the engine gives up the group's uncommitted writes
    int refuseAddNewAt = 0;  // the nth AddNew fails with 3426
    int saves = 0, addNews = 0;

    void setRecordSource(const QString& s) override { m->setRecordSource(s); }
    QString recordSource() const override { return m->recordSource(); }
    void Refresh() override { m->Refresh(); }
    void MoveFirst() override { m->MoveFirst(); }
    void MoveLast() override { m->MoveLast(); }
    void MoveNext() override { m->MoveNext(); }
    void MovePrevious() override { m->MovePrevious(); }
    long long AbsolutePosition() const override { return m->AbsolutePosition(); }
    void setAbsolutePosition(long long p) override { m->setAbsolutePosition(p); }
    long long RecordCount() const override { return m->RecordCount(); }
    void AddNew() override {
        if (++addNews == refuseAddNewAt)
            throw StoreError(ErrorNo::Cancelled);
        m->AddNew();
    }
    void SaveRecord() override {
        if (++saves == refuseSaveAt) {
            // The inner store refuses the record too, so that it drops it as it drops any refused one.
            m->setFieldText(m->textAt(0));
            try {
                m->SaveRecord();
            } catch (const StoreError&) {
            }
            if (dropsGroup) {
                m->endGroup(); // the outermost group ends uncommitted: rolled back
                m->beginGroup();
            }
            throw StoreError(saveError, "database or disk is full");
        }
        m->SaveRecord();
    }
    RecordId LastModified() const override { return m->LastModified(); }
    void setBookmark(RecordId r) override { m->setBookmark(r); }
    void Delete() override { m->Delete(); }
    void FindFirst(const QString& c) override { m->FindFirst(c); }
    bool NoMatch() const override { return m->NoMatch(); }
    QString Tagline() const override { return m->Tagline(); }
    QString fieldText() const override { return m->fieldText(); }
    void setFieldText(const QString& t) override { m->setFieldText(t); }
    bool hasPendingRecord() const override { return m->hasPendingRecord(); }
    QString textAt(long long row) const override { return m->textAt(row); }
    void saveEdit() override { m->saveEdit(); }
    void forEachText(const std::function<void(std::string_view)>& visit) override { m->forEachText(visit); }
    bool isReadOnly() const override { return m->isReadOnly(); }
    bool storeIsEmpty() const override { return m->storeIsEmpty(); }
    void beginGroup() override { m->beginGroup(); }
    void commitGroup() override { m->commitGroup(); }
    void endGroup() noexcept override { m->endGroup(); }
    void addObserver(StoreObserver* o) override { m->addObserver(o); }
    void removeObserver(StoreObserver* o) override { m->removeObserver(o); }

private:
    std::unique_ptr<TaglineStore> m;
};

class Import : public ProgramFixture {
protected:
    // Picks a file of these bytes in the dialog and runs Import; every message box is answered OK
    // unless the test scripted otherwise. The run yields after every line, so that a test can act
    // between any two.
    void importBytes(const QByteArray& bytes, FakeUiPort& port, Program& p) {
        p.importer().setYieldEvery(std::chrono::milliseconds(0));
        writeFile("in.txt", bytes);
        port.fileAnswers.push_back(path("in.txt"));
        p.toolbarClicked("Import");
    }
    void importBytes(const QByteArray& bytes) {
        startUp();
        importBytes(bytes, ui, *program);
    }
    Importer::Progress counts() const { return program->importer().progress(); }
    static QStringList stored(Program& p) {
        QStringList texts;
        for (long long row = 0; row < p.store()->RecordCount(); ++row)
            texts << p.store()->textAt(row);
        return texts;
    }
    QStringList stored() const { return stored(*program); }
    void expectEndedCleanly(const FakeUiPort& port, Program& p) const {
        EXPECT_FALSE(port.open.count(Window::Import)) << "frmImport is closed";
        EXPECT_FALSE(port.minimized.count(Window::Main)) << "the main window is back to normal";
        EXPECT_TRUE(p.state().window.gridEnabled);
        EXPECT_FALSE(p.importer().running());
    }
};

TEST_F(Import, FiveLineFileCountsNewDuplicateFilteredAndBlankLines) {
    writeFile("filters.dat", crlf({"spam"}));
    startUp();
    bool minimizedDuringRun = false, gridDisabledDuringRun = false, windowShownDuringRun = false;
    ui.onYield = [&] {
        if (!program->importer().running())
            return;
        minimizedDuringRun = ui.minimized.count(Window::Main) > 0;
        gridDisabledDuringRun = !program->state().window.gridEnabled;
        windowShownDuringRun = ui.open.count(Window::Import) > 0;
    };
    importBytes(crlf({"New one", "", "Buy SPAM today", "SECOND", "New two"}), ui, *program);

    const Importer::Progress shown = counts();
    EXPECT_EQ(shown.added, 2);
    EXPECT_EQ(shown.duplicates, 1);
    EXPECT_EQ(shown.filtered, 1);
    EXPECT_EQ(shown.total, 5);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "New one", "New two"}));
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 5 ");

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = ui.fileDialogs[0];
    EXPECT_EQ(dialog.title, Title);
    EXPECT_EQ(dialog.filter, "All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
    EXPECT_EQ(dialog.filterIndex, 2);
    EXPECT_EQ(dialog.flags & 1, 1) << "the read-only box starts ticked";
    EXPECT_TRUE(dialog.initialName.isEmpty());

    ASSERT_EQ(ui.messages.size(), 1u) << "only the confirmation: the count in panel 3 tells the result";
    EXPECT_EQ(ui.messages[0].text, Confirm);
    EXPECT_EQ(ui.messages[0].style, MsgStyle::InformationOkCancelDefaultCancel);
    EXPECT_EQ(ui.messages[0].title, Title);

    EXPECT_TRUE(minimizedDuringRun);
    EXPECT_TRUE(gridDisabledDuringRun);
    EXPECT_TRUE(windowShownDuringRun);
    expectEndedCleanly(ui, *program);
    EXPECT_EQ(readFile("filters.dat"), crlf({"spam"})) << "the import only reads the filter list";
}

// The import's group is committed before every yield: while the windows paint or a timer tick runs,
// another copy of the program takes the write lock at once.
TEST_F(Import, AnotherCopyCanWriteWheneverTheImportYields) {
    startUp();
    int yields = 0, locked = 0;
    ui.onYield = [&] {
        if (!program->importer().running())
            return;
        ++yields;
        locked += anotherCopyCanWrite(path("tags.mdb")) ? 0 : 1;
    };
    importBytes(crlf({"one", "two", "three", "four"}), ui, *program);
    EXPECT_EQ(counts().added, 4);
    EXPECT_GE(yields, 4);
    EXPECT_EQ(locked, 0);
}

TEST_F(Import, FileOfMoreThan150000BytesIsRefusedWhole) {
    const struct {
        int size;
        bool imported;
    } cases[] = {{150000, true}, {150001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        makeStore({"first", "second", "third"});
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        // 149 lines of 998 characters, then a last line that brings the file to the size.
        QByteArray bytes;
        for (int i = 0; i < 149; ++i)
            bytes += QByteArray::number(1000 + i) + QByteArray(994, 'x') + "\r\n";
        bytes += QByteArray(c.size - bytes.size(), 'y');
        ASSERT_EQ(bytes.size(), c.size);
        p->state().panel(3) = "stale";
        importBytes(bytes, port, *p);

        ASSERT_EQ(port.messages.size(), 1u);
        if (c.imported) {
            EXPECT_EQ(port.messages[0].text, Confirm);
            EXPECT_EQ(p->importer().progress().added, 150);
            EXPECT_EQ(p->store()->RecordCount(), 153);
        } else {
            EXPECT_EQ(port.messages[0].text, TooLarge);
            EXPECT_EQ(port.messages[0].style, MsgStyle::Stop);
            EXPECT_EQ(port.messages[0].title, "Large File Encountered");
            EXPECT_EQ(p->importer().progress().total, 0);
            EXPECT_EQ(p->store()->RecordCount(), 3);
        }
        EXPECT_EQ(p->state().panel(3), QStringLiteral("Total Taglines: %1 ").arg(c.imported ? 153 : 3));
        expectEndedCleanly(port, *p);
    }
}

TEST_F(Import, FiltersAreLiteralTextsInAnyLetterCase) {
    const struct {
        const char* name;
        std::optional<QByteArray> filters; // nullopt: no filters.dat
        QStringList lines;
        QStringList added;
        int filtered;
    } cases[] = {
        {"asterisk is a plain character", crlf({"a*b"}), {"xA*By", "aXXb", "a*b"}, {"aXXb"}, 2},
        {"question mark is a plain character", crlf({"a?c"}), {"abc", "say a?c"}, {"abc"}, 1},
        {"other letter case, beyond ASCII", crlf({"CAFÉ"}), {"un café noir", "cafe"}, {"cafe"}, 1},
        {"blank line only: nothing filtered", QByteArray("\r\n"), {"one", "two"}, {"one", "two"}, 0},
        {"blank line between filters", crlf({"", "two"}), {"one", "two", ""}, {"one"}, 1},
        {"no filters.dat: nothing filtered", std::nullopt, {"one", "two"}, {"one", "two"}, 0},
        {"empty line is not filtered", crlf({"x"}), {"", "y"}, {"y"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first"});
        QFile::remove(path("filters.dat"));
        if (c.filters)
            writeFile("filters.dat", *c.filters);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        importBytes(crlf(c.lines), port, *p);
        EXPECT_EQ(stored(*p), QStringList("first") + c.added);
        EXPECT_EQ(p->importer().progress().filtered, c.filtered);
        EXPECT_EQ(p->importer().progress().total, c.lines.size());
        ASSERT_EQ(port.messages.size(), 1u) << "the import runs to its end without a message of its own";
        EXPECT_EQ(QFile::exists(path("filters.dat")), c.filters.has_value()) << "the import creates no filter list";
    }
}

TEST_F(Import, FilterListIsReadOnceBeforeTheDialog) {
    writeFile("filters.dat", crlf({"zzz"}));
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1)
            writeFile("filters.dat", crlf({"beta"}));
    };
    importBytes(crlf({"alpha", "beta"}), ui, *program);
    EXPECT_EQ(counts().filtered, 0);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "alpha", "beta"}));
}

TEST_F(Import, CancelAtTheDialogOnlyRecounts) {
    startUp();
    program->state().panel(3) = "stale";
    program->toolbarClicked("Import"); // the dialog is cancelled: no file answer scripted
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 3 ");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(std::count(ui.shown.begin(), ui.shown.end(), Window::Import), 0);
    EXPECT_TRUE(ui.minimized.empty());
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    expectEndedCleanly(ui, *program);
}

TEST_F(Import, CancelAtTheConfirmationTouchesNothing) {
    startUp();
    program->state().panel(3) = "stale";
    ui.messageAnswers = {MsgStyle::AnswerCancel};
    importBytes(crlf({"alpha"}), ui, *program);
    EXPECT_EQ(program->state().panel(3), "stale") << "not even recounted";
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    EXPECT_EQ(std::count(ui.shown.begin(), ui.shown.end(), Window::Import), 1);
    expectEndedCleanly(ui, *program);
}

TEST_F(Import, CancelStopsAfterTheLineInHandAndKeepsWhatWasImported) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 2)
            program->importer().Cancel();
    };
    importBytes(crlf({"l1", "l2", "l3", "l4", "l5"}), ui, *program);
    EXPECT_EQ(counts().total, 2);
    EXPECT_EQ(counts().added, 2);
    EXPECT_EQ(stored(), QStringList({"first", "second", "third", "l1", "l2"}));
    EXPECT_EQ(program->state().panel(3), "Total Taglines: 5 ");
    expectEndedCleanly(ui, *program);
}

TEST_F(Import, ReadsUtf8AndWindows1252LinesWithAnyLineEnd) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList added;
    } cases[] = {
        {"Windows-1252",
         "\x93"
         "Caf\xe9 au lait\x94\r\nna\xefve\r\n",
         {u"\u201CCafé au lait\u201D"_qs, u"naïve"_qs}},
        {"UTF-8 and Windows-1252 lines mixed",
         "caf\xc3\xa9\r\n\x93quoted\x94\r\n",
         {u"café"_qs, u"\u201Cquoted\u201D"_qs}},
        {"LF only", "one\ntwo\nthree", {"one", "two", "three"}},
        {"CR only", "one\rtwo\r", {"one", "two"}},
        {"byte-order mark dropped",
         "\xEF\xBB\xBF"
         "one\r\n",
         {"one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore({"first"});
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        importBytes(c.bytes, port, *p);
        EXPECT_EQ(stored(*p), QStringList("first") + c.added);
    }
}

TEST_F(Import, KeepsTheModeAndSetsItsFlagAgainAfterEveryLine) {
    const struct {
        const char* mode;
        bool RunState::*flag;
    } cases[] = {
        {"Random Taglines", &RunState::randomFlag},
        {"Static Tagline", &RunState::staticFlag},
        {"Disable Taglines", &RunState::disableFlag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        RunState& run = p->state().run;
        run.modeText = c.mode;
        run.randomFlag = run.staticFlag = run.disableFlag = false;
        std::vector<bool> flagAtYield;
        // Something clears the flag while the import yields; each line puts it back.
        port.onYield = [&] {
            flagAtYield.push_back(run.*c.flag);
            run.*c.flag = false;
        };
        importBytes(crlf({"alpha", "", "beta"}), port, *p);
        EXPECT_EQ(flagAtYield, std::vector<bool>({true, true, true, false})) // the last: the recount's yield
            << "the flag is set again after each of the three lines";
        EXPECT_TRUE(run.*c.flag) << "and by the end steps";
        EXPECT_EQ(run.modeText, c.mode);
        EXPECT_EQ(run.randomFlag + run.staticFlag + run.disableFlag, 1) << "the other flags are left alone";
    }
}

TEST_F(Import, ProgressBarHoldsItsValueInsideItsRange) {
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<int> values; // after each line
        int maximum;
    } cases[] = {
        {"ordinary", "ab\r\ncde\r\n", {2, 5}, 9},
        {"empty first line", "\r\nabc\r\n", {1, 3}, 7},
        {"one byte", "x", {1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUiPort port;
        auto p = newProgram(port);
        p->StartUp();
        std::vector<int> values;
        port.onYield = [&] {
            const Importer::Progress shown = p->importer().progress();
            EXPECT_EQ(shown.minimum, 1);
            EXPECT_EQ(shown.maximum, c.maximum);
            if (p->importer().running())
                values.push_back(shown.value);
        };
        importBytes(c.bytes, port, *p);
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(Import, ClosingTheMainWindowStopsTheImportQuietly) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1 && ui.open.count(Window::Main))
            ui.closeWindow(Window::Main);
    };
    importBytes(crlf({"alpha", "beta", "gamma"}), ui, *program);
    EXPECT_EQ(counts().total, 1);
    EXPECT_EQ(ui.messages.size(), 1u) << "no message about a store that is gone";
    EXPECT_FALSE(program->store()) << "the store closed with the main window";
    EXPECT_TRUE(readFile("sig.dat").contains("\r\n 4 \r\n")) << "shut-down counted the line already imported";
    expectEndedCleanly(ui, *program);
    auto reopened = SqliteTaglineStore::open(path("tags.mdb"));
    reopened->Refresh();
    EXPECT_EQ(reopened->RecordCount(), 4) << "the counted line was committed before the store closed";
}

TEST_F(Import, ImportChosenAgainWhileRunningOnlyBringsItsWindowForward) {
    startUp();
    ui.onYield = [this] {
        if (counts().total == 1)
            program->toolbarClicked("Import");
    };
    importBytes(crlf({"alpha", "beta"}), ui, *program);
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(counts().added, 2);
    expectEndedCleanly(ui, *program);
}

class ImportWithRefusals : public Import {
protected:
    std::unique_ptr<Program> programOverRefusingStore(FakeUiPort& port, RefusingStore** store) {
        return std::make_unique<Program>(Program::Dependencies{
            port, clock, random, dir.path(), [store](const QString& file) -> std::unique_ptr<TaglineStore> {
                auto refusing = std::make_unique<RefusingStore>(SqliteTaglineStore::open(file));
                *store = refusing.get();
                return refusing;
            }});
    }
};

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
        store->saves = 0;
        store->refuseSaveAt = 3;
        store->saveError = c.number;
        store->dropsGroup = c.dropsGroup;
        importBytes(crlf({"l1", "l2", "l3", "l4"}), port, *p);

        ASSERT_EQ(port.messages.size(), 2u);
        const FakeUiPort::Message& told = port.messages[1];
        EXPECT_EQ(told.style, MsgStyle::Exclamation);
        EXPECT_TRUE(told.text.contains(path("tags.mdb"))) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains("database or disk is full")) << told.text.toStdString();
        const int added = p->importer().progress().added;
        EXPECT_TRUE(told.text.endsWith(QStringLiteral(": %1").arg(added))) << told.text.toStdString();
        EXPECT_EQ(p->importer().progress().total, 3) << "no line after the refused one is read";
        EXPECT_EQ(stored(*p), QStringList({"first", "l1", "l2"}).mid(0, 1 + added))
            << "the lines counted as new, and no other, are in the store";
        if (!c.dropsGroup) {
            EXPECT_EQ(added, 2) << "the lines before the refused one stay";
        }
        EXPECT_EQ(p->state().panel(3), QStringLiteral("Total Taglines: %1 ").arg(1 + added));
        expectEndedCleanly(port, *p);
    }
}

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
    p.reset();
    auto reopened = SqliteTaglineStore::open(path("tags.mdb"));
    reopened->Refresh();
    EXPECT_EQ(reopened->RecordCount(), 1 + added) << "every line counted as new is in the file, and no other";
}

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

TEST_F(Import, FileThatCannotBeReadIsTold) {
    startUp();
    ui.fileAnswers.push_back(path("gone.txt"));
    program->toolbarClicked("Import");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].style, MsgStyle::Exclamation);
    EXPECT_TRUE(ui.messages[1].text.contains(path("gone.txt")));
    EXPECT_EQ(stored(), QStringList({"first", "second", "third"}));
    expectEndedCleanly(ui, *program);
}

} // namespace
