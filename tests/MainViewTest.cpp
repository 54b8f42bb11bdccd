/*
 * Drives the main window through the shared fixture and checks what it shows and writes: the
 * starting labels, when the search texts are read, the toolbar and menu commands, the Names
 * manager, the run modes, search, a locked SQLite store, the Save dialog, the splash, window
 * placement and the delay box. init and cleanup bracket each slot with setUpCase and tearDownCase.
 * Dialogs are answered by handlers registered with whenModal before the command that opens them,
 * because the command does not return while its dialog is open. Results are read back from the
 * data folder's files (sig.dat, SIGNATURE.SIG, Names.dat, tags.mdb), some only once the main
 * window has closed.
 */
#include "MainViewFixture.h"

#include <QTextBrowser>
#include <sqlite3.h>

class MainViewTest : public MainViewFixture {
    Q_OBJECT
private slots:
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    // The texts that searches need are read once the window has been drawn, never before it.
    void readsTheTextsForSearchesOnceTheWindowIsDrawn() {
        // The five taglines' lengths add up to 5+6+5+6+5 = 27 bytes.
        const size_t texts = std::string("firstsecondthirdfourthfifth").size();
        // The comma operator repaints before each check, so QTRY keeps drawing the window until
        // memory use reaches the ids-only figure plus 27.
        QTRY_VERIFY((view()->repaint(), opened->memoryUse() >= idsOnlyBytes + texts));
        // With 273 this requires memory use strictly above idsOnlyBytes plus 27, and the
        // subtraction cannot wrap once 273 has passed.
        QVERIFY(idsOnlyBytes < opened->memoryUse() - texts);
    }

    // Opening state: the default name, a count of five with a trailing space, the first tagline in
    // the box, and Refresh hidden with its menu item disabled.
    void showsTheStoreAndTheSettings() {
        QCOMPARE(view()->windowTitle(), QStringLiteral("Quillory"));
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), QStringLiteral("Your Name"));
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 5 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("first"));
        QVERIFY(!button("Refresh")->isVisible());
        QVERIFY(!item("mnuRefreshTaglines")->isEnabled());
        QCOMPARE(button("Save")->text(), QStringLiteral("Save Signature As"));
    }

    void everyVisibleButtonFitsTheToolbar() {
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        for (QAction* action : toolbar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            QWidget* widget = toolbar->widgetForAction(action);
            QVERIFY2(widget && widget->isVisible(), qPrintable(action->objectName()));
            // right() is the last pixel column, so a widget ending at toolbar->width() - 1 still
            // fits, and any widget beyond that is cut off.
            QVERIFY2(widget->geometry().right() < toolbar->width(), qPrintable(action->objectName()));
        }
        auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
        // A toolbar with no overflow button passes, and so does one whose overflow button is
        // hidden.
        QVERIFY(!extension || !extension->isVisible());
    }

    void toolbarButtonReachesItsOperation() {
        // The old file is removed so the read below can only see what Generate writes now.
        QFile::remove(path("SIGNATURE.SIG"));
        button("Generate")->trigger();
        // The expected signature is a blank line, the name padded with five spaces, the address
        // and the first tagline, with LF line ends.
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "first"}));
    }

    void menuItemReachesItsOperation() {
        item("mnuAbout")->trigger();
        QWidget* found = shownWindow("frmAbout");
        QVERIFY(found);
        // Return on Done must close About; hiding can be deferred, so QTRY waits for it.
        QTest::keyClick(found->findChild<QPushButton*>("cmdDone"), Qt::Key_Return);
        QTRY_VERIFY(!found->isVisible());
    }

    void preferenceToggleChangesCheckAndSettingsAfterExit() {
        QVERIFY(!item("mnuDateTime")->isChecked());
        // One trigger turns the checked state from off to on.
        item("mnuDateTime")->trigger();
        QVERIFY(item("mnuDateTime")->isChecked());
        view()->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!view());
        const QStringList lines = QString::fromUtf8(read("sig.dat")).split("\r\n");
        // After exit, the eighth line of sig.dat (index 7) records the option as True.
        QCOMPARE(lines.value(7), QStringLiteral("True"));
        // Either a year beginning with 20 or a slash in the signature counts as the date having
        // been written.
        QVERIFY(read("SIGNATURE.SIG").contains(" 20") || read("SIGNATURE.SIG").contains("/"));
    }

    // A count is never cut by its label: the import's counts and the purge's count shrink their face to fit.
    void countsFitTheirLabels_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<long long>("count");
        QTest::newRow("import total") << 705 << 113360LL;
        QTest::newRow("import, most lines") << 705 << 150000LL;
        QTest::newRow("filtered out") << 915 << 1235LL;
        QTest::newRow("filtered out, a million") << 915 << 1234567LL;
        QTest::newRow("filter list") << 480 << 1235LL;
        QTest::newRow("filter list, six digits") << 480 << 123456LL;
    }
    void countsFitTheirLabels() {
        QFETCH(int, twips);
        QFETCH(long long, count);
        QLabel label;
        // The label is as wide as the row's twips and 255 twips high.
        label.setGeometry(0, 0, px(twips), px(255));
        // showCount must keep every digit (text equal to QString::number) and choose a font whose
        // advance fits inside the label's contents rectangle.
        showCount(&label, count, sansFont(9.75, true));
        QCOMPARE(label.text(), QString::number(count));
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.contentsRect().width());
    }

    // A box that ends a command waits over the window as the command has left it, not as it was drawn last.
    void aBoxShowsOverTheWindowAsTheCommandLeftIt() {
        // About is opened first, so the window drawn last is not the main window.
        item("mnuAbout")->trigger(); // some other window is drawn last
        bool agreed = false;
        QString seen;
        // The search text matches no tagline, so Find ends with a message box.
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("nothing like this"));
            dialog->accept();
        });
        // The message box handler is registered from the event loop, and it records panel3 and the
        // tagline box and compares them and panel4's visibility with the program's state and the
        // store's current text.
        QTimer::singleShot(0, [&] {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                const MainState& state = program->state();
                seen = view()->findChild<QLabel*>("panel3")->text() + "|" +
                       view()->findChild<QLineEdit*>("txtTagline")->text();
                agreed = view()->findChild<QLabel*>("panel4")->isVisible() == state.window.panel4Visible &&
                         seen == state.window.panel[3] + "|" + program->store()->fieldText();
                box->accept();
            });
        });
        view()->activateWindow();
        // MoveLast changes the store's record without a redraw, so the box is shown over a window
        // that has to reflect the moved record.
        program->store()->MoveLast(); // the window still shows the first tagline
        button("Find")->trigger();
        QVERIFY2(agreed, qPrintable(seen));
    }

    // Help names the data folder in use and itself, not "Quillory's program folder" (an installed copy's
    // data lie in the user's data folder, its help file elsewhere).
    void helpNamesTheFoldersInUse() {
        // The help source is copied into the data folder, where the help item looks for
        // QUILRY.HLP.
        QFile::remove(path("QUILRY.HLP"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLORY_HELP_SOURCE), path("QUILRY.HLP")));
        item("mnuHelp2")->trigger();
        QWidget* help = shownWindow("frmHelp");
        QVERIFY(help);
        const QString text = help->findChild<QTextBrowser*>("helpText")->toPlainText();
        // The data folder must be named in native separators; on failure the last 600 characters
        // of the help text are shown.
        QVERIFY2(text.contains(QStringLiteral("data folder, %1:").arg(QDir::toNativeSeparators(dir->path()))),
                 qPrintable(text.right(600)));
        QVERIFY2(
            text.contains(QStringLiteral("This help file is %1.").arg(QDir::toNativeSeparators(path("QUILRY.HLP")))),
            qPrintable(text.right(600)));
    }

    // About names the licence's full text where an installed copy has it, not a LICENSE file it lacks.
    void aboutNamesTheInstalledLicence() {
        QTemporaryDir share;
        QDir(share.path()).mkpath(QStringLiteral("doc/quillory"));
        QFile licence(share.filePath(QStringLiteral("doc/quillory/copyright")));
        QVERIFY(licence.open(QIODevice::WriteOnly));
        licence.close();
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
        // Both data-folder variables point at the temporary folder while About opens.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(share.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(share.path()));
        item("mnuAbout")->trigger();
        // The environment is restored before any check, so a failing QVERIFY cannot leave it
        // pointing at the temporary folder.
        qputenv("XDG_DATA_DIRS", dataDirs);
        qputenv("XDG_DATA_HOME", dataHome);
        QWidget* about = shownWindow("frmAbout");
        QVERIFY(about);
        QString notice = about->findChild<QLabel*>("Label9")->text();
        notice.remove(QChar(0x200B)); // where a long path may wrap
        // The notice must give the licence file's full path.
        QVERIFY2(notice.contains(QStringLiteral("The full text is in %1.").arg(licence.fileName())),
                 qPrintable(notice));
    }

    // A pipe in the help file's place would block the reader until a writer came: it is refused at once.
    void aHelpFileThatIsAPipeIsRefusedAtOnce() {
        QFile::remove(path("QUILRY.HLP"));
        // mkfifo returns 0 once the pipe exists in place of the help file, with read and write for
        // its owner only.
        QCOMPARE(mkfifo(QFile::encodeName(path("QUILRY.HLP")).constData(), 0600), 0);
        QString told;
        whenModal<QMessageBox>([&told](QMessageBox* box) {
            told = box->text();
            box->accept();
        });
        item("mnuHelp2")->trigger();
        // A message saying "not a regular file" is expected; a reader that opened the pipe would
        // block until a writer came.
        QVERIFY2(told.contains("not a regular file"), qPrintable(told));
    }

    // An edit typed into the box that a move could not write, another program holding the lock, stays
    // in the box and is written by the next move once the lock is gone.
    void anEditAMoveCouldNotWriteForALockIsWrittenByTheNextMove() {
        // With a 50 ms busy timeout the locked write fails quickly instead of waiting for the
        // lock.
        opened->setBusyTimeout(50);
        auto* box = view()->findChild<QLineEdit*>("txtTagline");
        // end(false) moves the cursor to the end without selecting, so the typed text appends and
        // the box reads "first edited".
        box->end(false); // the box shows a tagline from its start
        QTest::keyClicks(box, " edited");
        sqlite3* theirs = nullptr;
        QCOMPARE(sqlite3_open(path("tags.mdb").toUtf8().constData(), &theirs), SQLITE_OK);
        // BEGIN IMMEDIATE on a second connection takes the write lock and keeps it until COMMIT at
        // 438.
        QCOMPARE(sqlite3_exec(theirs, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString told;
        whenModal<QMessageBox>([&told](QMessageBox* message) {
            told = message->text();
            message->accept();
        });
        // The first move's write meets the lock; the message must mention "locked", and the box
        // must keep the edit instead of moving on.
        view()->findChild<QToolButton*>("navNext")->click();
        settle();
        // The lock is released and the other connection closed before the second move.
        sqlite3_exec(theirs, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(theirs);
        QVERIFY2(told.contains("locked"), qPrintable(told));
        QCOMPARE(box->text(), QStringLiteral("first edited"));

        // The second move writes the kept edit and then moves on, so the box shows "second".
        view()->findChild<QToolButton*>("navNext")->click();
        settle();
        QCOMPARE(box->text(), QStringLiteral("second"));
        // A separately opened store reads the first row from the file, proving the edit reached
        // tags.mdb.
        auto other = SqliteTaglineStore::open(path("tags.mdb"));
        other->Refresh();
        QCOMPARE(other->textAt(0), QStringLiteral("first edited"));
    }

    // Adding one typed tagline raises the count from 5 to 6, while the box still shows the first
    // tagline.
    void typingANewTaglineIntoAddRaisesTheCount() {
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Taglines To Tagline Database"));
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            QTest::keyClicks(edit, "Typed by hand");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        button("Add")->trigger();
        settle();
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 6 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("first"));
    }

    // F*t, matched anywhere and regardless of case, matches first, fourth and fifth but not second
    // or third, hence a search total of 3.
    void searchTypedIntoTheInputBoxNarrowsTheGridAndIsOfferedAgain() {
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Search the Tagline database"));
            QCOMPARE(dialog->labelText(), QStringLiteral("Enter the text you wish to find.  All Taglines containing "
                                                         "the entered text will be displayed, regardless of case.  "
                                                         "Wildcards (* or ?) may alse be used."));
            auto* edit = dialog->findChild<QLineEdit*>();
            QVERIFY(edit);
            QTest::keyClicks(edit, "F*t");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(!button("AllTags")->isVisible());
        button("Find")->trigger();
        settle();
        auto* panel4 = view()->findChild<QLabel*>("panel4");
        QVERIFY(panel4->isVisible());
        QCOMPARE(panel4->text(), QStringLiteral("Search Total: 3 "));
        QCOMPARE(view()->findChild<QLabel*>("panel3")->text(), QStringLiteral("Total Taglines: 5 "));
        QCOMPARE(view()->findChild<QLineEdit*>("txtTagline")->text(), QStringLiteral("fifth"));
        // Three matching rows plus the grid's row for adding make 4.
        QCOMPARE(view()->findChild<QTableView*>("DBGrid1")->model()->rowCount(), 4); // and the row for adding
        QVERIFY(button("AllTags")->isVisible());
        QVERIFY(item("mnuAllTaglines")->isEnabled());

        // The menu item offers the last text; Escape leaves the result on show.
        whenModal<QInputDialog>([](QInputDialog* dialog) {
            QCOMPARE(dialog->textValue(), QStringLiteral("F*t"));
            QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Escape);
        });
        item("mnuSearchTaglines")->trigger();
        QCOMPARE(panel4->text(), QStringLiteral("Search Total: 3 "));
        // All Taglines hides panel4 and brings back all five rows plus the row for adding.
        button("AllTags")->trigger();
        settle();
        QVERIFY(!panel4->isVisible());
        QCOMPARE(view()->findChild<QTableView*>("DBGrid1")->model()->rowCount(), 6);
    }

    void namesManagerChoiceReachesPanelAndSignature() {
        // Names.dat does not exist yet, so the manager starts with its hint text and the new file
        // gets an empty first entry.
        button("Name")->trigger();
        QWidget* names = shownWindow("frmNames");
        QVERIFY(names);
        QCOMPARE(names->windowTitle(), QStringLiteral("Names Manager"));
        auto* text = names->findChild<QLineEdit*>("txtName");
        QCOMPARE(text->text(), QStringLiteral("Enter a name here"));
        text->clear();
        QTest::keyClicks(text, "Grace Hopper");
        names->findChild<QPushButton*>("cmdAdd")->click();
        // Add is disabled right after a name has been added.
        QVERIFY(!names->findChild<QPushButton*>("cmdAdd")->isEnabled());
        auto* list = names->findChild<QListWidget*>("lstName");
        QCOMPARE(list->count(), 2); // the empty entry of the new file, and the name
        QListWidgetItem* grace = list->findItems("Grace Hopper", Qt::MatchExactly).value(0);
        QVERIFY(grace);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(grace).center());
        QCOMPARE(view()->findChild<QLabel*>("panel1")->text(), QStringLiteral("Grace Hopper"));
        names->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!names->isVisible());
        // Closing the manager writes both entries with CRLF line ends.
        QCOMPARE(read("Names.dat"), crlf({"", "Grace Hopper"}));
        button("Generate")->trigger();
        // The chosen name then reaches the signature, padded with five spaces after a leading
        // blank line.
        QVERIFY(read("SIGNATURE.SIG").startsWith("\nGrace Hopper     \n"));
    }

    void randomButtonLightsItsTwinAndWritesTheFile() {
        random.values = {0.99};
        // The old signature is removed so the read below sees only what the Random command writes.
        QFile::remove(path("SIGNATURE.SIG"));
        button("Random")->trigger();
        settle();
        // The Random button hides in favour of its checked On twin while Static stays on show.
        QVERIFY(button("RandomOn")->isVisible());
        QVERIFY(button("RandomOn")->isChecked());
        QVERIFY(!button("Random")->isVisible());
        QVERIFY(button("Static")->isVisible());
        // n = 5 and r = 0.99 give p = 4: the fifth tagline
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "fifth"}));
    }

    // What an assistive tool does through the accessibility interfaces is a command like a click or
    // typing: a mode button, which shows its state, is a push button whose first action switches the
    // mode; text the tool sets in the box is the edit that Update saves; a real click still works.
    void anAssistiveToolsToggleAndTextAreCommandsAndEdits() {
        // act performs the first action the widget's accessibility interface offers, as an
        // assistive tool would, and fails if there is none.
        const auto act = [](QWidget* widget) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face && face->actionInterface());
            const QStringList actions = face->actionInterface()->actionNames();
            QVERIFY2(!actions.isEmpty(), qPrintable(widget->objectName()));
            face->actionInterface()->doAction(actions.first());
        };
        auto* toolbar = view()->findChild<QToolBar*>("Toolbar1");
        random.values = {0.99};
        QFile::remove(path("SIGNATURE.SIG"));
        // The mode button must present itself to assistive tools as a push button.
        QCOMPARE(QAccessible::queryAccessibleInterface(toolbar->widgetForAction(button("Random")))->role(),
                 QAccessible::Button);
        act(toolbar->widgetForAction(button("Random")));
        // The accessible action may take effect through the event loop, so QTRY waits for the mode
        // text.
        QTRY_COMPARE(program->state().run.modeText, Text::RandomMode);
        settle();
        QVERIFY(button("RandomOn")->isVisible() && button("RandomOn")->isChecked());
        QCOMPARE(read("SIGNATURE.SIG"), lf({"", "Your Name     ", "Your E-mail Address", "fifth"}));
        act(toolbar->widgetForAction(button("Disable")));
        QTRY_COMPARE(program->state().run.modeText, Text::DisableMode);
        settle();
        // A real mouse click on Static must still switch the mode and hide DisableOn.
        QTest::mouseClick(toolbar->widgetForAction(button("Static")), Qt::LeftButton);
        settle();
        QCOMPARE(program->state().run.modeText, Text::StaticMode);
        QVERIFY(button("StaticOn")->isChecked() && !button("DisableOn")->isVisible());

        auto* box = view()->findChild<QLineEdit*>("txtTagline");
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        QVERIFY(face && face->editableTextInterface());
        const QString before = box->text();
        // The replacement spans offsets 0 to the text's length, replacing the whole text.
        face->editableTextInterface()->replaceText(0, static_cast<int>(before.size()), "set by a screen reader");
        QCOMPARE(box->text(), QStringLiteral("set by a screen reader"));
        button("Update")->trigger();
        settle();
        auto other = SqliteTaglineStore::open(path("tags.mdb"));
        // A new store filtered with the * wildcard has to find exactly one row holding the text
        // set through the accessibility interface, which Update saved.
        other->setRecordSource("SELECT * FROM Query  WHERE Tagline Like '*screen reader*'");
        other->Refresh();
        QCOMPARE(other->RecordCount(), 1);
    }

    // The Save dialog refuses a path whose folder does not exist.
    void saveDialogRefusesAPathInAMissingFolder_data() {
        // Paths are relative to the data folder; only sigs exists, created at 592.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("existing folder") << "sigs/mine.sig" << true;
        QTest::newRow("missing folder") << "missing/mine.sig" << false;
        QTest::newRow("missing folder two deep") << "sigs/missing/deeper/mine.sig" << false;
    }
    void saveDialogRefusesAPathInAMissingFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QVERIFY(QDir(dir->path()).mkpath("sigs"));
        const QString full = path(typed);
        const QString before = program->state().run.signaturePath;
        // The [=] handler copies the shared pointers, so what it writes reaches the test through
        // them.
        auto refusal = std::make_shared<QString>();
        auto stayedOpen = std::make_shared<bool>(false);
        whenModal<QFileDialog>([=](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(full);
            // The message box handler is registered only for refusing rows, before Return provokes
            // the refusal.
            if (!accepted)
                whenModal<QMessageBox>([=](QMessageBox* box) {
                    *refusal = box->text();
                    box->accept();
                });
            QTest::keyClick(name, Qt::Key_Return);
            *stayedOpen = dialog->isVisible();
            if (*stayedOpen)
                dialog->reject();
        });
        button("Save")->trigger();
        if (accepted) {
            QCOMPARE(program->state().run.signaturePath, full);
            QVERIFY(QFile::exists(full));
        } else {
            QVERIFY2(*stayedOpen, "the dialog closed on a path that cannot be written");
            // The refusal must name the missing folder in native form, and the signature path must
            // stay as it was.
            QVERIFY2(refusal->contains(QDir::toNativeSeparators(QFileInfo(full).absolutePath())), qPrintable(*refusal));
            QCOMPARE(program->state().run.signaturePath, before);
        }
    }

    // The splash shows its labels and its border on screen while the main window loads.
    void splashIsOnScreenWithItsBorderWhileLoading() {
        // The program is stopped and started again so the whileLoading hook runs during a fresh
        // load.
        stop();
        auto shot = std::make_shared<QImage>();
        auto framesWhileLoading = std::make_shared<QStringList>();
        // The hook grabs the splash's pixels from the screen and collects the accessible names of
        // the application's top-level children.
        whileLoading = [shot, framesWhileLoading] {
            if (QWidget* splash = shownWindow("frmSplash"))
                *shot = splash->screen()->grabWindow(splash->winId()).toImage();
            QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
            for (int i = 0; i < application->childCount(); ++i)
                *framesWhileLoading << application->child(i)->text(QAccessible::Name);
        };
        start();
        QVERIFY2(!shot->isNull(), "the splash was not shown while loading");
        // The main window, made while the splash is up, is no window yet that assistive tools list: one
        // that waits for a frame named Quillory would take it and read it before the loading ends.
        QCOMPARE(*framesWhileLoading, QStringList{"Quillory is loading"});
        // has scans every pixel in the area for an exact colour match.
        const auto has = [&](const QColor& colour, const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (shot->pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        const QRect all = shot->rect();
        // The search area leaves out 4 pixels at each edge, where the border lies.
        QVERIFY2(has(QColor(0x80, 0x00, 0x80), all.adjusted(4, 4, -4, -4)), "the purple title is not painted");
        QVERIFY2(has(QColor(0x00, 0x00, 0x80), all.adjusted(4, 4, -4, -4)), "the navy loading line is not painted");
        // Each edge's midpoint must differ from the inside sample at 8,8 and must not be black, so
        // a border is painted all round.
        for (const QPoint& edge : {QPoint(all.center().x(), 0), QPoint(0, all.center().y()),
                                   QPoint(all.right(), all.center().y()), QPoint(all.center().x(), all.bottom())})
            QVERIFY2(shot->pixelColor(edge) != shot->pixelColor(8, 8) && shot->pixelColor(edge) != QColor(Qt::black),
                     qPrintable(QStringLiteral("no border at %1,%2").arg(edge.x()).arg(edge.y())));
    }

    // Every window sits in the middle of the screen with its frame.
    void windowsAreCentredByTheirFrame_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"frmMain", "frmAbout", "frmHelp", "frmNames", "frmEmail"})
            QTest::newRow(name) << name;
    }
    void windowsAreCentredByTheirFrame() {
        QFETCH(QString, window);
        // The main window is already open; every other window is opened for its row.
        QWidget* shown = window == "frmMain" ? view() : open(window);
        QVERIFY(shown);
        const QRect screen = shown->screen()->geometry();
        // QTRY waits until the window system has given the window a frame larger than its client
        // area.
        QTRY_VERIFY(shown->frameGeometry() != shown->geometry()); // the frame is known
        const QRect frame = shown->frameGeometry();
        const QString where = QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(screen.width())
                                  .arg(screen.height());
        // The left gap must equal the right gap within one pixel: on a screen whose right edge is
        // 1919, an 800-pixel frame at x 560 ends at 1359, and both gaps are 560.
        QVERIFY2(std::abs(frame.left() - (screen.right() - frame.right())) <= 1, qPrintable(where));
        QVERIFY2(std::abs(frame.top() - (screen.bottom() - frame.bottom())) <= 1, qPrintable(where));
    }

    // Typing into the delay box survives the renders of timer ticks, and a mode switch
    // stores what the box shows at that moment.
    void typedDelayOutlivesTicksAndIsStoredByTheModeSwitch() {
        auto* box = view()->findChild<QComboBox*>("cboDelayTags");
        button("Delay")->trigger();
        // Delay shows the delay box and gives its edit focus; QTRY waits for both.
        QTRY_VERIFY(box->isVisible() && box->lineEdit()->hasFocus());
        QTest::keyClicks(box->lineEdit(), "7");
        QCOMPARE(box->currentText(), QStringLiteral("7"));
        ui->tick();
        // The typed 7 must still be in the box after the tick call, so rendering did not overwrite
        // the edit.
        QCOMPARE(box->currentText(), QStringLiteral("7"));
        button("Random")->trigger();
        // Switching to Random stores what the box shows and hides the box.
        QCOMPARE(program->state().run.delayValue, QStringLiteral("7"));
        QVERIFY(!box->isVisible());
        view()->findChild<QPushButton*>("cmdClose")->click();
        QTRY_VERIFY(!view());
        const QStringList lines = QString::fromUtf8(read("sig.dat")).split("\r\n");
        QCOMPARE(lines.value(4), QStringLiteral("Random Taglines"));
        // After exit, sig.dat holds the mode at index 4 and the stored delay at index 8.
        QCOMPARE(lines.value(8), QStringLiteral("7"));
    }
};

QTEST_MAIN(MainViewTest)
#include "MainViewTest.moc"
