// The small windows: comment, save options, version check, about and the help document.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "bom_ui/forms.h"
#include "bom_ui/help.h"
#include "colorbutton/colorbutton.h"
#include "platform/registry.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;

// Each row sets the window up by hand in one of its two modes, runs one action from a timer while
// exec() blocks, and then compares the messages, the file on disk, Abbruch and the signal count
// with the row.
TEST(CommentWindow, Table) {
    enum Mode { ShowEdit, Add };
    enum Action { Accept, Close, Delete, DeleteDeclined, Cancel, AcceptEmpty };
    struct Case {
        const char* what;
        Mode mode;
        bool locked;
        Action action;
        bool changed;
        std::vector<QString> answers;     // to the questions asked
        std::vector<QString> asked;       // captions of the messages
        std::optional<std::string> file;  // afterwards; nullopt: no file
        bool abbruch;
        int stored;  // commentStored signals
    } cases[] = {
        {"show, accept the edit", ShowEdit, false, Accept, true, {}, {}, "new text\r\n", false, 1},
        {"show, close an edit, apply",
         ShowEdit,
         false,
         Close,
         true,
         {"Yes"},
         {"Strukton"},
         "new text\r\n",
         true,
         1},
        {"show, close an edit, do not apply",
         ShowEdit,
         false,
         Close,
         true,
         {"No"},
         {"Strukton"},
         "old text\r\n",
         true,
         0},
        {"show, close unchanged", ShowEdit, false, Close, false, {}, {}, "old text\r\n", true, 0},
        {"show locked: read only, only closes",
         ShowEdit,
         true,
         Close,
         false,
         {},
         {},
         "old text\r\n",
         true,
         0},
        {"show, delete", ShowEdit, false, Delete, true, {}, {}, std::nullopt, false, 0},
        {"show, delete declined, then close",
         ShowEdit,
         false,
         DeleteDeclined,
         false,
         {},
         {},
         "old text\r\n",
         true,
         0},
        {"add, accept", Add, false, Accept, true, {}, {}, "new text\r\n", false, 1},
        {"add, accept empty, then cancel",
         Add,
         false,
         AcceptEmpty,
         false,
         {"OK"},
         {"Pictolist"},
         std::nullopt,
         true,
         0},
        {"add, cancel", Add, false, Cancel, true, {}, {}, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const fs::path file = sandbox.path("bom/p.txt");
        fs::create_directories(file.parent_path());
        TFormComment form;
        form.commentFile = file;
        form.locked = c.locked;
        // The same two buttons swap roles between the modes: when showing, CancelBtn accepts and
        // SaveBtn closes; when adding, SaveBtn accepts and CancelBtn cancels. The captions,
        // DeleteBtn and CancelBtnEnabled have to be set before exec().
        if (c.mode == ShowEdit) {
            sandbox.write("bom/p.txt", "old text\r\n");
            form.Memo1->setPlainText("old text");
            form.CancelBtn->setText("  Accept  ");
            form.SaveBtn->setText("   Close  ");
            form.DeleteBtn->show();
            form.CancelBtnEnabled = false;
        } else {
            form.Memo1->clear();
            form.CancelBtn->setText("  Cancel");
            form.SaveBtn->setText("  Accept  ");
            form.DeleteBtn->hide();
            form.CancelBtnEnabled = true;
        }
        int stored = 0;
        QObject::connect(&form, &TFormComment::commentStored, [&] { ++stored; });
        // Must be set before the handler below runs, which reads it by reference. With it true the
        // handler sets Abbruch and the window stays open; otherwise the file goes, the window
        // closes and Abbruch stays false.
        bool declined = c.action == DeleteDeclined;
        QObject::connect(&form, &TFormComment::removeComment, [&] {
            // "Remove Comment" of the main window: asks, then deletes the file and its marks.
            if (declined) {
                form.Abbruch = true;
                return;
            }
            fs::remove(file);
        });
        Answerer answerer;
        answerer.answers.assign(c.answers.begin(), c.answers.end());
        // Names the two buttons by what they do in this mode, so that the actions below need no
        // mode of their own.
        TColorButton* accept = c.mode == ShowEdit ? form.CancelBtn : form.SaveBtn;
        TColorButton* close = c.mode == ShowEdit ? form.SaveBtn : form.CancelBtn;
        // Queued before exec() and run by its event loop, so the checks and clicks meet the window
        // while it is open. Each branch has to end with the window closed, or exec() would not
        // return.
        QTimer::singleShot(0, &form, [&] {
            EXPECT_EQ(form.Memo1->isReadOnly(), c.locked);
            // The setup shows DeleteBtn for the locked row too, so there the hiding has to come
            // from the window itself.
            EXPECT_EQ(form.DeleteBtn->isVisible(), c.mode == ShowEdit && !c.locked);
            if (c.mode == ShowEdit) {
                EXPECT_FALSE(form.CancelBtn->isEnabled());  // until typed
            }
            // Replacing the text counts as typing. It happens before the action, so the delete and
            // cancel rows also show that a pending edit raises no question there, while closing an
            // edit in ShowEdit does.
            if (c.changed) form.Memo1->setPlainText("new text");
            switch (c.action) {
                case Accept:
                    accept->click();
                    break;
                case Close:
                    close->click();
                    break;
                case Delete:
                    form.DeleteBtn->click();
                    break;
                // A declined delete leaves the window up with the file untouched; the second click
                // is what ends exec().
                case DeleteDeclined:
                    form.DeleteBtn->click();
                    EXPECT_TRUE(form.isVisible());
                    close->click();
                    break;
                case Cancel:
                    form.CancelBtn->click();
                    break;
                // Accepting an empty comment brings one message and keeps the window open without
                // writing a file, so Cancel has to end it.
                case AcceptEmpty:
                    accept->click();
                    EXPECT_TRUE(form.isVisible());
                    form.CancelBtn->click();
                    break;
            }
        });
        form.exec();
        EXPECT_FALSE(form.isVisible());
        // Compares the whole list in order, so a question too many fails a row just as a missing
        // one does.
        EXPECT_EQ(answerer.captions(), c.asked);
        // The stored text ends in a line break the edit field does not hold: "new text" typed
        // gives "new text\r\n" in the file.
        if (c.file) {
            EXPECT_EQ(Scratch::read(file), *c.file);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        // Abbruch tells how the window was left, not whether something was stored: closing an edit
        // and answering Yes gives Abbruch true and one commentStored signal.
        EXPECT_EQ(form.Abbruch, c.abbruch);
        EXPECT_EQ(stored, c.stored);
    }
}

// Runs one window object twice, first with OK and then with Cancel, so the second run also shows
// that Abbruch does not keep the value of the first.
TEST(SaveOptions, OKOnlyRecordsTheChoice) {
    Sandbox sandbox;
    TFormSaveOptions form;
    // The choices before anyone touches them: no viewer, and the BOM locked. The timer below
    // changes both, so that the getters after OK cannot pass on the defaults.
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_TRUE(form.CheckBoxLockBOM->isChecked());
    QTimer::singleShot(0, &form, [&] {
        form.CheckBoxLockBOM->setChecked(false);
        form.RadioButton1->setChecked(true);
        form.ColorButton1->click();
    });
    form.exec();
    EXPECT_FALSE(form.Abbruch);
    EXPECT_FALSE(form.lockBom());
    EXPECT_TRUE(form.withViewer());
    QTimer::singleShot(0, &form, [&] { form.ColorButton2->click(); });
    form.exec();
    EXPECT_TRUE(form.Abbruch);
    // is_empty() throws for a path that does not exist, so this also needs the sandbox to have
    // made the folder.
    EXPECT_TRUE(fs::is_empty(sandbox.root() / "temp"));  // no marker was written anywhere
}

// Feeds two conflicts to the window and reads back three things: the text shown for each, the row
// key sent when an entry is selected, and the question asked when entries are left at the close.
TEST(VersionCheckWindow, ShownNamesAndTheRowOfAnEntry) {
    Sandbox sandbox;
    TFormVersionCheck form;
    bom::VersionConflicts conflicts;
    conflicts.names = {"4711,5+5+A01+Bolt", "4711,5+5+A02+Bolt"};
    // Belongs to names by position: entry 0 goes with [ROW-ID7], entry 1 with a key that leads to
    // no row.
    conflicts.rowKeys = {"[ROW-ID7]", "[NO-KEY]"};
    std::vector<std::string> selected;
    QObject::connect(&form, &TFormVersionCheck::rowKeySelected,
                     [&](const std::string& key) { selected.push_back(key); });
    std::vector<std::string> shown;
    QTimer::singleShot(0, &form, [&] {
        for (int i = 0; i < form.ListBox1->count(); ++i)
            shown.push_back(form.ListBox1->item(i)->text().toStdString());
        // Going to entry 1 first makes the next call a real change of row; QListWidget signals
        // nothing when the row set is already the current one.
        form.ListBox1->setCurrentRow(1);  // its key holds no "ID": no row to select
        form.ListBox1->setCurrentRow(0);
        form.reject();  // entries left: the question, answered Yes
    });
    Answerer answerer;
    answerer.answers = {"Yes"};
    form.run(conflicts, "TALDOR");
    // Decimal points; in the Taldor edition the left-hand version of a mirrored number.
    EXPECT_EQ(shown, (std::vector<std::string>{"4711.5+4+A01+Bolt", "4711.5+4+A02+Bolt"}));
    EXPECT_EQ(selected, (std::vector<std::string>{"[ROW-ID7]"}));
    EXPECT_EQ(answerer.captions(), (std::vector<QString>{"Version Check failed"}));
    // Closing with Yes leaves both conflicts in the caller's list; nothing counts as resolved.
    EXPECT_EQ(conflicts.names.size(), 2u);

    // Without conflicts the window does not show at all.
    bom::VersionConflicts none;
    // No timer is queued this time, so a window that did open would block here. The message count
    // stays at the one from the first run.
    form.run(none, "velmora");
    EXPECT_EQ(answerer.messages.size(), 1u);
}

TEST(About, NameVersionAndLinksFromTheBuild) {
    Sandbox sandbox;
    TFormAbout about;
    about.show();
    testing_support::expectShownWhole(&about);
    bool named = false, versioned = false;
    // Searches the labels at any depth and gathers the hits with |=, so the test does not depend
    // on which label holds which text or on their order.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        named |= label->text() == "Strukton";
        versioned |= label->text() == "v1.1b";
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(versioned);
    // Addresses come from the build configuration; an empty one is not shown.
    EXPECT_EQ(about.WebLabel->isVisible(), !about.WebLabel->text().isEmpty());
    EXPECT_EQ(about.MailLabel->isVisible(), !about.MailLabel->text().isEmpty());
}

// Registers cp as the PDF program, so that opening the help leaves a copy of whatever path was
// handed over; comparing the copy with the help file proves the right document was opened.
TEST(Help, TheDocumentIsWrittenAndOpenedByItsAssociation) {
    Sandbox sandbox;
    // PDFs open with a recording program in this test's own settings store.
    platform::registry::Registry registry;
    const fs::path marker = sandbox.path("opened");
    // The lookup takes two steps: the extension names the type TestPdf, and the type's open
    // command below names the program, with %1 standing for the document.
    ASSERT_TRUE(registry.setValue(platform::registry::Root::ClassesRoot, ".pdf", "",
                                  platform::registry::Value::string("TestPdf")));
    ASSERT_TRUE(registry.setValue(
        platform::registry::Root::ClassesRoot, "TestPdf\\shell\\open\\command", "",
        platform::registry::Value::string("/usr/bin/cp \"%1\" \"" + marker.string() + "\"")));
    std::string error;
    ASSERT_TRUE(openHelp(&error)) << error;
    EXPECT_EQ(helpFile(), sandbox.path("appdata/Strukton/OnePager.pdf"));
    EXPECT_EQ(Scratch::read(helpFile()).substr(0, 5), "%PDF-");
    // The program runs as a process of its own, so its result has to be waited for. The size is
    // checked as well because cp creates the target before it fills it.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }));
    EXPECT_EQ(Scratch::read(marker), Scratch::read(helpFile()));
}
