// The row commands of the main window on a fixture BOM: edits of parts and records that survive
// Update BOM, save and reopen; the viewers started from the BOM folder; the edit dialogs.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <fstream>

#include "bom/edits.h"
#include "bom/record.h"
#include "bom_ui/edit_forms.h"
#include "bom_ui/forms.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/process.h"
#include "outlookbtn/outlookbtn.h"
#include "strukton_test_support.h"
#include "testing/child.h"
#include "testing/one_line_fields.h"

using namespace strukton;
using namespace strukton::test;

namespace {

// Linear search for the grid row whose key is this id. Where several records share a row, the row
// carries one key, so the other ids give -1 although their record exists; use rowOfAny for those.
int rowWithKey(TForm1& form, const std::string& id) {
    for (size_t row = 0; row < form.session.grid.rowCount(); ++row)
        if (form.session.grid.rowKey(row) == "[ROW-ID" + id + "]") return static_cast<int>(row);
    return -1;
}

// Instances of one entry in one parent share a row in the Multi Level view: the row of any.
int rowOfAny(TForm1& form, std::initializer_list<const char*> ids) {
    // The ids are tried in the order given and the first that keys a row wins. When none does, the
    // failure is recorded and row 0 returned, so the test goes on with a valid index instead of
    // -1.
    for (const char* id : ids)
        if (int row = rowWithKey(form, id); row >= 0) return row;
    ADD_FAILURE() << "no row of " << *ids.begin();
    return 0;
}

// Compares with the bare part name as the grid shows it; the name field of a record also holds the
// parent after "*IP", so a record's full name field would not match here. The first of several
// equal names is returned.
int rowNamed(TForm1& form, const std::string& name) {
    for (size_t row = 0; row < form.session.grid.rowCount(); ++row)
        if (form.session.grid.cell(row, bom::FieldName) == name) return static_cast<int>(row);
    return -1;
}

std::string recordWithKey(TForm1& form, const std::string& id) {
    const size_t line = bom::recordLineOfRowKey(form.session.records.lines, "[ROW-ID" + id + "]");
    return line ? std::string(form.session.records.lines[line]) : std::string();
}

// Answers the edit dialogs by their type.
struct DialogScript {
    // One slot for each dialog type. An empty slot means the test does not expect that dialog, and
    // the handler then reports it. The text slot serves both the part name and the material
    // dialog.
    std::function<void(TFormTextValue*)> text;
    std::function<void(TFormWeightDensity*)> weight;
    std::function<void(TFormMerge*)> merge;
    std::function<void(TFormRemovePart*)> remove;
    std::function<void(TFormDeleteNoneVolumes*)> noneVolumes;
    std::function<void(TFormComment*)> comment;

    // The returned function keeps a pointer to this script, so the script has to stay where it is
    // for as long as the function may be called. The slots are looked up at each call, which lets
    // a test assign a new one between two commands without installing the handler again.
    std::function<bool(QWidget*)> handler() {
        return [this](QWidget* dialog) {
            // The comma expression runs the slot and then returns true, which tells the answerer
            // that the dialog was dealt with.
            if (auto* d = qobject_cast<TFormTextValue*>(dialog); d && text) return text(d), true;
            if (auto* d = qobject_cast<TFormWeightDensity*>(dialog); d && weight)
                return weight(d), true;
            if (auto* d = qobject_cast<TFormMerge*>(dialog); d && merge) return merge(d), true;
            if (auto* d = qobject_cast<TFormRemovePart*>(dialog); d && remove)
                return remove(d), true;
            if (auto* d = qobject_cast<TFormDeleteNoneVolumes*>(dialog); d && noneVolumes)
                return noneVolumes(d), true;
            if (auto* d = qobject_cast<TFormComment*>(dialog); d && comment)
                return comment(d), true;
            // A dialog without a slot fails the test and is also rejected, because left open it
            // would wait for a user who is not there.
            ADD_FAILURE() << "unexpected dialog " << dialog->windowTitle().toStdString();
            static_cast<QDialog*>(dialog)->reject();
            return false;
        };
    }
};

// The click is posted, not made at once: it arrives when control is back in the event loop, after
// the handler has returned. With the button as context, a click on a button destroyed in the
// meantime is dropped.
void click(QAbstractButton* button) {
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

// The fixture BOM opened from its container, its dialogs answered by a script.
struct OpenFixture {
    // The members are complete when this body runs, so the handler can point at the script.
    // Opening the container counts as build 1 and the switch to the multi level view as build 2; a
    // test that starts a further build has to wait for 2 or 3 accordingly.
    explicit OpenFixture(bool multiLevel = false) {
        answerer.onDialog = script.handler();
        EXPECT_TRUE(window.waitForBuilds(1));
        if (multiLevel) {
            form.CBViewModeChange(1);
            EXPECT_TRUE(window.waitForBuilds(2));
        }
    }
    // The window is closed while the answerer and the script still exist; they are declared after
    // it and are therefore destroyed before it.
    ~OpenFixture() {
        form.ProjektGeaendert = false;  // closing asks nothing
        form.close();
    }

    // The order of these members matters, as each initialiser uses the ones before it: the
    // container is written into the sandbox, the window opens the container, and the form refers
    // into the window.
    Sandbox sandbox;
    fs::path box = writeFixtureContainer(sandbox, "box.bom");
    Window window{StartOptions{{box.string()}, sandbox.write("prog/Strukton", "")}};
    TForm1& form = *window.form;
    Answerer answerer;
    DialogScript script;
};

}  // namespace

// Each command is checked twice: in the records or the grid right after it ran, and again in a
// second window that reads the saved container. The builds are counted through the test: 1 for
// opening, 2 for the view change, 3 for the update.
TEST(EditsWindow, RowCommandsSurviveUpdateSaveAndReopen) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    auto window =
        std::make_unique<Window>(StartOptions{{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window->waitForBuilds(1));
    TForm1& form = *window->form;
    form.CBViewModeChange(1);
    ASSERT_TRUE(window->waitForBuilds(2));

    Answerer answerer;
    DialogScript script;
    answerer.onDialog = script.handler();

    // The plate gets a new name; ";" and "+5+" are mended.
    form.selectRow(rowWithKey(form, "10"));
    // Both mends show in the result: the ";", which separates the fields of a record, becomes "_",
    // and "+5+" becomes "+4+".
    script.text = [](TFormTextValue* d) {
        d->Edit1->setText("4711-200+5+Panel;X");
        click(d->ApplyBtn);
    };
    ASSERT_EQ(form.PartProductName1Click(), "4711-200+4+Panel_X");
    // The edit is in the records at once, but the grid row is merely tagged as stale until the
    // update builds the BOM again, so the button for it has to be enabled now.
    EXPECT_TRUE(form.RefreshBtn->isEnabled());
    EXPECT_TRUE(form.ProjektGeaendert);
    EXPECT_TRUE(bom::contains(form.session.grid.cell(rowWithKey(form, "10"), bom::kTagTailCell),
                              bom::kNeedRefreshTag));

    // Weight and density of the bolt (six records under two parents).
    form.selectRow(rowOfAny(form, {"3", "4", "5"}));
    // The weight is scaled with the density. The expected 4.3 fits a density of 7.85 before the
    // change: 12.5 / 7.85 * 2.7 = 4.299, rounded to 4.3. The 20 typed afterwards replaces that
    // result and is what gets stored.
    script.weight = [](TFormWeightDensity* d) {
        EXPECT_EQ(d->Edit1->text(), "12.5");
        // The focus has to be off the weight edit first; the weight follows the density only while
        // its own edit is not being typed in.
        d->Edit2->setFocus();
        d->Edit2->setText("2.7");  // the weight follows the density
        EXPECT_EQ(d->Edit1->text(), "4.3");
        d->Edit1->setText("20");
        click(d->ApplyBtn);
    };
    form.Weight1->trigger();
    // One grid row was selected, yet the records under the other parent must change too, since
    // they are the same part.
    for (const char* id : {"3", "4", "5", "7", "8", "9"})
        EXPECT_EQ(bom::fieldView(recordWithKey(form, id), bom::FieldPartWeight), "20") << id;

    // Material of the clip; then the clip is hidden.
    form.selectRow(rowWithKey(form, "11"));
    script.text = [](TFormTextValue* d) {
        d->Edit1->setText("Alu");
        click(d->ApplyBtn);
    };
    form.Material1->trigger();
    // The clip is still the selected row after the material edit, so this acts on it without
    // another selectRow.
    form.ToggleShowHide1->trigger();
    EXPECT_TRUE(bom::contains(recordWithKey(form, "11"), bom::kHiddenTag));

    // A drawing added to the clip.
    const fs::path drawing = sandbox.write("drawing.pdf", "%PDF-1.4");
    // The queued path is what the file dialog will return. The copy takes the name of the part and
    // the type of the source, so drawing.pdf arrives in the BOM folder as clip.pdf.
    window->files.push_back(drawing);
    form.AddReplaceDrawing1->trigger();
    EXPECT_TRUE(fs::exists(form.session.folder / "clip.pdf"));
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "11"), bom::Field2D), "X");

    // A comment added to the bolt, then its mirror flag toggled on all its uses.
    form.selectRow(rowOfAny(form, {"3", "4", "5"}));
    script.comment = [](TFormComment* d) {
        d->Memo1->setPlainText("check thread");
        click(d->SaveBtn);
    };
    form.AddComment1->trigger();
    EXPECT_TRUE(fs::exists(form.session.folder / "bolt.txt"));
    // Record 7 lies under the other frame than the selected row, which shows that the flag follows
    // the part and not the row.
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "7"), bom::FieldComment), "X");
    // Enter answers No: no use of the part changes.
    answerer.answers = {"Enter"};
    form.MirrorFlag1->trigger();
    EXPECT_EQ(answerer.messages.back().text, "Mirror flag will be set to all 3 parts?");
    for (const char* id : {"3", "7", "9"})
        EXPECT_EQ(bom::fieldView(recordWithKey(form, id), bom::FieldMirror), "") << id;
    answerer.answers = {"Yes"};
    form.MirrorFlag1->trigger();
    EXPECT_EQ(answerer.messages.back().text, "Mirror flag will be set to all 3 parts?");
    // Record 9 is under the second frame while the row selected is under the first, so the flag
    // went beyond the selected row.
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "9"), bom::FieldMirror), "X");

    // The second frame is merged into one part.
    const int frame = rowWithKey(form, "6");
    form.selectRow(frame);
    // The three bolts of the frame are one entry in the list but three row ids behind it, because
    // the merge has to remove each record. The density 2.7 is the one the bolts were given in the
    // weight dialog above.
    script.merge = [](TFormMerge* d) {
        EXPECT_EQ(d->ListBox1->count(), 1);
        EXPECT_EQ(d->ListBoxRowID.size(), 3u);
        EXPECT_EQ(d->EditNewDensity->text(), "2.7");
        d->EditNewName->setText("4711-100+A01+Frame Welded");
        click(d->ContinueBtn);
    };
    form.MergeProduct1->trigger();
    // The records of the children are gone at once, while their grid row stays, tagged as removed,
    // until the next build. That is why rowOfAny can still find it by the old ids.
    EXPECT_TRUE(recordWithKey(form, "7").empty());
    EXPECT_TRUE(
        bom::contains(form.session.grid.cell(rowOfAny(form, {"7", "8", "9"}), bom::kTagTailCell),
                      bom::kRemovedTag));

    // The foil (weight 0) is a none volume and goes.
    script.noneVolumes = [](TFormDeleteNoneVolumes* d) {
        EXPECT_EQ(d->CheckListBox1->count(), 1);
        EXPECT_EQ(d->CheckListBox1->item(0)->text(), "4711-400+A01+Foil+X");
        click(d->DeleteBtn);
    };
    form.DeleteNoneVolumes1->trigger();
    EXPECT_TRUE(recordWithKey(form, "12").empty());

    // The removals and edits so far are built in before the save; the button goes back to disabled
    // when nothing is waiting to be built.
    form.RefreshBtnClick();
    ASSERT_TRUE(window->waitForBuilds(3));
    EXPECT_FALSE(form.RefreshBtn->isEnabled());
    ASSERT_TRUE(form.Save1Click());
    EXPECT_TRUE(answerer.answers.empty());
    form.close();
    // The first window is gone before the second opens, so what follows can come from nowhere but
    // the container on disk.
    window.reset();

    Window reopened({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(reopened.waitForBuilds(1));
    TForm1& again = *reopened.form;
    const std::string plate = recordWithKey(again, "10");
    // The rename replaced the part of the field before "*"; the parent reference
    // "*IP4711-000+A01+Box.1[ZID1]" has to survive it, or the plate would lose its place in the
    // structure.
    EXPECT_EQ(bom::fieldView(plate, bom::FieldName),
              "4711-200+4+Panel_X*IP4711-000+A01+Box.1[ZID1]");
    EXPECT_EQ(bom::fieldView(plate, bom::FieldHint), bom::kModifiedHint);
    const std::string clip = recordWithKey(again, "11");
    EXPECT_EQ(bom::fieldView(clip, bom::FieldMaterial), "Alu");
    EXPECT_EQ(bom::fieldView(clip, bom::Field2D), "X");
    EXPECT_TRUE(bom::contains(clip, bom::kHiddenTag));
    EXPECT_TRUE(fs::exists(again.session.folder / "clip.pdf"));
    EXPECT_TRUE(fs::exists(again.session.folder / "bolt.txt"));
    const std::string bolt = recordWithKey(again, "3");
    EXPECT_EQ(bom::fieldView(bolt, bom::FieldPartWeight), "20");
    EXPECT_EQ(bom::fieldView(bolt, bom::FieldMirror), "X");
    EXPECT_EQ(bom::fieldView(bolt, bom::FieldComment), "X");
    // The frame keeps its record and its id 6 but is a part now, without the product tag. The
    // script changed just the name in the merge dialog, so the material is the one supplied by the
    // merge itself.
    const std::string merged = recordWithKey(again, "6");
    EXPECT_FALSE(bom::contains(merged, bom::kProductTag));
    EXPECT_EQ(bom::fieldView(merged, bom::FieldMaterial), "Material Combination");
    for (const char* gone : {"7", "8", "9", "12"})
        EXPECT_TRUE(recordWithKey(again, gone).empty()) << gone;
    EXPECT_GE(rowNamed(again, "4711-100+A01+Frame Welded"), 0);
    again.close();
}

TEST(EditsWindow, RemovePartAsksOrOffersOneOrAll) {
    OpenFixture fixture;
    // std::tie makes these names references to the fixture's members. A slot assigned to script
    // here is therefore the one the installed handler reads.
    auto [form, window, answerer, script] =
        std::tie(fixture.form, fixture.window, fixture.answerer, fixture.script);

    // Single Level: the bolt (used six times) cannot be removed one by one.
    form.selectRow(rowNamed(form, "4711-101+A01+Bolt+X"));
    // The answer is queued before the command, because the message box opens and waits inside
    // trigger().
    answerer.answers = {"OK"};
    form.RemovePart1->trigger();
    EXPECT_EQ(answerer.messages.back().caption, "Strukton - More then one part...");
    // A refused removal must not mark the BOM as changed, or closing would ask to save nothing.
    EXPECT_FALSE(form.ProjektGeaendert);

    form.CBViewModeChange(1);
    ASSERT_TRUE(window.waitForBuilds(2));
    const int secondBolts = rowOfAny(form, {"7", "8", "9"});
    form.selectRow(secondBolts);
    script.remove = [](TFormRemovePart* d) {
        EXPECT_EQ(d->AllBtn->text(), "Remove All 6");
        click(d->AllBtn);
    };
    form.RemovePart1->trigger();
    EXPECT_EQ(form.Antwort, "all");
    // Every bolt under the second frame; those under the first stay.
    for (const char* id : {"7", "8", "9"})
        EXPECT_TRUE(recordWithKey(form, id).empty()) << id;
    for (const char* id : {"3", "4", "5"})
        EXPECT_FALSE(recordWithKey(form, id).empty()) << id;
    // The row index taken before the removal is still right, since rows are tagged and not taken
    // out until a build.
    EXPECT_TRUE(
        bom::contains(form.session.grid.cell(secondBolts, bom::kTagTailCell), bom::kRemovedTag));

    // Used once: a plain question; Enter answers No, the default, and No keeps it.
    form.selectRow(rowWithKey(form, "10"));
    // Two ways to decline are tried: Enter, which takes the default button, and No itself. After
    // each the record must still be there.
    answerer.answers = {"Enter"};
    form.RemovePart1->trigger();
    EXPECT_EQ(answerer.messages.back().text, "Remove part  \"4711-200+A01+Plate+X\"  ?");
    EXPECT_FALSE(recordWithKey(form, "10").empty());
    EXPECT_FALSE(bom::contains(form.session.grid.cell(rowWithKey(form, "10"), bom::kTagTailCell),
                               bom::kRemovedTag));
    answerer.answers = {"No"};
    form.RemovePart1->trigger();
    EXPECT_EQ(answerer.messages.back().text, "Remove part  \"4711-200+A01+Plate+X\"  ?");
    EXPECT_FALSE(recordWithKey(form, "10").empty());
}

// Small programs that log their arguments take the place of the viewers, so the test can compare
// exactly which program was started with which file and values.
TEST(EditsWindow, ViewersStartFromTheBomFolder) {
    OpenFixture fixture;
    auto [form, sandbox, answerer] = std::tie(fixture.form, fixture.sandbox, fixture.answerer);
    const fs::path folder = form.session.folder;
    const fs::path standins = VIEWER_STANDINS;
    // These two are started from the BOM folder itself; the other types go through the file
    // associations registered next. The type 3dxml is left unregistered on purpose, for the
    // message checked further down.
    for (const char* program : {"pictorama", "Solidscope"})
        fs::copy_file(standins / program, folder / program);
    const fs::path opener = standins / "recording_opener";
    for (const char* extension : {".pdf", ".stl", ".CATPart", ".log"})
        ASSERT_TRUE(MyFunctions::RegisterFileType(extension, std::string("Test") + extension,
                                                  "test file", opener.string()));
    // The variable is set before the first start, since a child process gets the environment its
    // parent has at that moment.
    const fs::path log = sandbox.path("starts.jsonl");
    ::setenv("TESSA_VIEWER_LOG", log.c_str(), 1);
    // The content does not matter, the files merely have to exist. Sandbox::write is given paths
    // relative to its root, hence the conversion.
    for (const char* file :
         {"plate.vzk3d", "plate_M.vzk3d", "plate.stl", "plate.pdf", "Strukton.log", "bolt.3dxml"})
        sandbox.write((folder / file).lexically_relative(sandbox.root()).string(), "x");

    // Returns the starts logged since the call. With one entry in the log and a count of 3, it
    // waits for at least four entries and returns the last three. A start too many is returned as
    // well when it is logged by then, and makes the comparison fail.
    auto startsAfter = [&](std::function<void()> act, size_t count) {
        const size_t before = loggedStarts(log).size();
        act();
        // The viewers are processes of their own and write the log some time after trigger() has
        // returned, so the count is polled.
        EXPECT_TRUE(waitUntil([&] { return loggedStarts(log).size() >= before + count; }));
        auto all = loggedStarts(log);
        return std::vector<std::vector<std::string>>(all.begin() + before, all.end());
    };
    using Starts = std::vector<std::vector<std::string>>;
    form.selectRow(rowNamed(form, "4711-200+A01+Plate+X"));
    EXPECT_EQ(startsAfter([&] { form.ShowImg1->trigger(); }, 1),
              (Starts{{"pictorama", (folder / "plate.jpg").string()}}));
    // The three processes log in no fixed order, so the list is sorted before it is compared.
    // Upper case sorts before lower case, which puts Solidscope first, and "plate." sorts before
    // "plate_".
    auto threeD = startsAfter([&] { form.Show3D1->trigger(); }, 3);
    std::sort(threeD.begin(), threeD.end());
    EXPECT_EQ(threeD, (Starts{{"Solidscope", (folder / "plate.vzk3d").string(),
                               "4711-200+A01+Plate+X", "Steel", "250"},
                              {"Solidscope", (folder / "plate_M.vzk3d").string(),
                               "4711-200+A01+Plate+X", "Steel", "250"},
                              {"recording_opener", (folder / "plate.stl").string()}}));
    EXPECT_EQ(startsAfter([&] { form.View2D1->trigger(); }, 1),
              (Starts{{"recording_opener", (folder / "plate.pdf").string()}}));
    EXPECT_EQ(startsAfter([&] { form.Showlogfile1->trigger(); }, 1),
              (Starts{{"recording_opener", (folder / "Strukton.log").string()}}));

    // No association for 3dxml: the message, and nothing started (the picture is the sentinel).
    form.selectRow(rowNamed(form, "4711-101+A01+Bolt+X"));
    answerer.answers = {"OK", "OK"};
    // That nothing started cannot be waited for. The picture is therefore opened right after the
    // 3D command, and its entry has to be the sole new one.
    const auto sentinel = startsAfter(
        [&] {
            form.Show3D1->trigger();
            form.ShowImg1->trigger();
        },
        1);
    EXPECT_EQ(sentinel, (Starts{{"pictorama", (folder / "bolt.jpg").string()}}));
    ASSERT_FALSE(answerer.messages.empty());
    EXPECT_TRUE(answerer.messages[0].text.startsWith(
        "3dxml files are not associated with a suitably viewer."));
    // A row without 3D data.
    form.selectRow(rowNamed(form, "4711-400+A01+Foil+X"));
    form.Show3D1->trigger();
    EXPECT_EQ(answerer.messages.back().caption, "Sorry :-/");
    EXPECT_EQ(answerer.messages.back().text, "There is no 3D data to display.");
    ::unsetenv("TESSA_VIEWER_LOG");
    // The started programs have the folder in their arguments; they must have ended before the
    // fixture removes its files.
    EXPECT_TRUE(testing_support::waitUntilNoProcessMentions(folder.string()));
}

TEST(EditsWindow, WeightDialogKeysAndComputations) {
    Sandbox sandbox;
    Answerer answerer;
    TFormWeightDensity form;
    // For a weight written as "1200 (600)" the dialog starts from the number in brackets. The
    // volume is weight over density: 600 / 7.85 = 76.433.
    form.prepare(bom::weightDialogStart("1200 (600)", "7.85"));
    form.show();
    EXPECT_EQ(form.Edit1->text(), "600");
    EXPECT_EQ(form.Volumen->text(), "76.4331210191083");
    // The density follows the volume into the weight while the weight edit has no focus.
    form.prepare({"785", "7.85", "100", false});
    form.Edit2->setFocus();
    form.Edit2->clear();
    // The comma is taken as a decimal point and the letter is dropped. With the volume of 100 held
    // fixed, the weight becomes 2.7 * 100 = 270.
    QTest::keyClicks(form.Edit2, "2,7x");
    EXPECT_EQ(form.Edit2->text(), "2.7");
    EXPECT_EQ(form.Edit1->text(), "270");
    // A density of "0" refuses weight keys.
    form.Edit2->setText("0");
    form.Edit1->setFocus();
    answerer.answers = {"OK"};
    QTest::keyClicks(form.Edit1, "5");
    EXPECT_EQ(answerer.messages.back().text, "Please set density first!");
    EXPECT_EQ(answerer.messages.back().caption, "Tessa - Strukton");
    // The density was changed just before and may have changed the weight, so the check is limited
    // to the refused digit not being appended.
    EXPECT_FALSE(form.Edit1->text().endsWith('5'));
    // No weight: "n/a" and a disabled edit; back to "0".
    QTest::mouseClick(form.CheckBoxNoWeight, Qt::LeftButton);
    EXPECT_EQ(form.Edit1->text(), "n/a");
    EXPECT_FALSE(form.Edit1->isEnabled());
    // Taking the mark away gives "0" and not the former weight, which is not kept.
    QTest::mouseClick(form.CheckBoxNoWeight, Qt::LeftButton);
    EXPECT_EQ(form.Edit1->text(), "0");
    // "n/a" prepared stays as prepared.
    form.prepare(bom::weightDialogStart("n/a", "2.7"));
    // Preparing the dialog also sets the check box, and that must not run into the reset to "0"
    // which a click causes.
    EXPECT_EQ(form.Edit1->text(), "n/a");
    EXPECT_TRUE(form.CheckBoxNoWeight->isChecked());
    // Apply checks the numbers.
    form.Edit2->setText("");
    answerer.answers = {"OK"};
    // An empty density is no number. The dialog stays open with Abbruch still true, so the caller
    // cannot take the values as accepted.
    form.ApplyBtnClick();
    EXPECT_EQ(answerer.messages.back().text, "Please check values!");
    EXPECT_TRUE(form.Abbruch);
    EXPECT_TRUE(form.isVisible());
    form.close();
}

TEST(EditsWindow, ValueListShowsTheSelectedRowAndRefusesSemicolons) {
    OpenFixture fixture;
    TForm1& form = fixture.form;
    // The list is opened before a row is selected, to show that it follows the selection while it
    // is open.
    form.ShowValueList1->trigger();
    ASSERT_TRUE(form.FormValueList->isVisible());
    const int plate = rowNamed(form, "4711-200+A01+Plate+X");
    form.selectRow(plate);
    testing_support::expectShownWhole(form.FormValueList);
    EXPECT_EQ(form.FormValueList->EditGridPos->text(), QString::number(plate));
    EXPECT_EQ(form.FormValueList->EditROWID->text(), "[ROW-ID10]");
    QLineEdit* material = form.FormValueList->fieldEdits[bom::FieldMaterial];
    EXPECT_EQ(material->text(), "Steel");
    material->setFocus();
    // The cursor goes to the end without selecting, so the keys append to "Steel" and do not
    // replace it.
    material->end(false);
    // A ";" inside a value would split the record into one field too many, so the key is swallowed
    // and just the X arrives.
    QTest::keyClicks(material, ";X");
    EXPECT_EQ(material->text(), "SteelX");
    const std::string before = recordWithKey(form, "10");
    form.WriteValuesClick();
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "10"), bom::FieldMaterial), "SteelX");
    // Writing the values builds the record's fields anew; the tags behind them are not shown in
    // the list and have to come through unchanged.
    EXPECT_EQ(bom::tagTailOf(recordWithKey(form, "10")), bom::tagTailOf(before));
    form.FormValueList->close();
}

// What a user pastes from a mail into the value edits reaches the records as one line: the row
// keeps one line in forcompare.dat, and Save goes through.
TEST(EditsWindow, PastedValuesReachTheRecordsAsOneLine) {
    OpenFixture fixture;
    TForm1& form = fixture.form;
    auto paste = [](QLineEdit* edit, const QString& text) {
        edit->clear();
        EXPECT_TRUE(testing_support::pasteWithCtrlV(edit, text));
    };
    const fs::path forCompare = form.session.folder / bom::files::kForCompare;
    // A record is one line ending in CR LF, so a line break that slipped into a value would raise
    // this count after the next build.
    const size_t linesBefore = QString::fromStdString(Scratch::read(forCompare)).count("\r\n");

    form.selectRow(rowWithKey(form, "11"));  // the clip
    fixture.script.text = [&](TFormTextValue* d) {
        // Two stages clean the text: the edit drops the line break on pasting, giving "St;eelX
        // 1.4301", and applying turns the ";" into "_".
        paste(d->Edit1, "St;eel\r\nX 1.4301");
        EXPECT_EQ(d->Edit1->text(), "St;eelX 1.4301");
        click(d->ApplyBtn);
    };
    form.Material1->trigger();
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "11"), bom::FieldMaterial), "St_eelX 1.4301");
    EXPECT_EQ(form.session.grid.cell(rowWithKey(form, "11"), bom::FieldMaterial), "St_eelX 1.4301");
    form.selectRow(rowWithKey(form, "10"));  // the plate
    fixture.script.text = [&](TFormTextValue* d) {
        // Three mends meet in one value: the tab and the line break are dropped, ";" becomes "_"
        // and "+5+" becomes "+4+".
        paste(d->Edit1, "4711-200+5+Pl;ate\t\r\n");
        click(d->ApplyBtn);
    };
    EXPECT_EQ(form.PartProductName1Click(), "4711-200+4+Pl_ate");

    // The update writes forcompare.dat again, so it has to be read after the build and not before.
    form.RefreshBtnClick();
    ASSERT_TRUE(fixture.window.waitForBuilds(2));
    const std::string compared = Scratch::read(forCompare);
    EXPECT_EQ(QString::fromStdString(compared).count("\r\n"), linesBefore);
    EXPECT_NE(compared.find(";St_eelX 1.4301;"), std::string::npos) << compared;
    EXPECT_EQ(compared.find_first_of("\t"), std::string::npos);
    EXPECT_TRUE(form.Save1Click());
    // No answer was queued and no message is expected; each one that did appear is reported with
    // its text.
    for (const auto& message : fixture.answerer.messages)
        ADD_FAILURE() << message.text.toStdString();
}

// The merge dialog takes the same paste: name and material on one line (their ";" made "_" by
// the merge), weight and density as numbers.
TEST(EditsWindow, MergeValuesArePastedAsOneLine) {
    Sandbox sandbox;
    TFormMerge merge;
    merge.show();
    // A mouse paste needs a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&merge));
    // The fields filter differently. The text fields lose the line break and the tab but keep the
    // ";", while the number fields also lose blanks and letters: "1,5 kg" becomes 1.5 and "7.85
    // g/ccm" becomes 7.85.
    const std::pair<QLineEdit*, const char*> pastes[] = {{merge.EditNewName, "Frame;\r\nWelded"},
                                                         {merge.EditNewMaterial, "Mix\ted"},
                                                         {merge.EditNewWeight, "1,5 kg\r\n"},
                                                         {merge.EditNewDensity, "7.85\n g/ccm"}};
    for (const auto& [edit, text] : pastes) {
        edit->clear();
        ASSERT_TRUE(testing_support::pasteWithMiddleButton(edit, text));
    }
    const bom::MergeValues values = merge.values();
    // The ";" is still here because values() hands over what the fields hold; it is replaced
    // later, when the merge is carried out.
    EXPECT_EQ(values.name, "Frame;Welded");
    EXPECT_EQ(values.material, "Mixed");
    EXPECT_EQ(values.weight, "1.5");
    EXPECT_EQ(values.density, "7.85");
    merge.close();
}

// Every field of Strukton's edit dialogs and of its main window holds one line; those whose text
// becomes a record field never hold a typed or pasted ";" once applied (checked above).
TEST(EditsWindow, EveryFieldHoldsOneLine) {
    OpenFixture fixture;
    TForm1& form = fixture.form;
    std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(&form);
    TFormPartProductName name;
    TFormMaterialName material;
    TFormWeightDensity weight;
    // Prepared with a number, because without a weight the weight edit is disabled.
    weight.prepare(bom::weightDialogStart("12.5", "7.85"));
    TFormMerge merge;
    for (QDialog* dialog : {static_cast<QDialog*>(&name), static_cast<QDialog*>(&material),
                            static_cast<QDialog*>(&weight), static_cast<QDialog*>(&merge)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        for (const QString& field : testing_support::expectFieldsHoldOneLine(dialog))
            walked.push_back(field);
        dialog->close();
    }
    form.ShowValueList1->trigger();
    form.selectRow(rowNamed(form, "4711-200+A01+Plate+X"));
    const std::vector<QString> values =
        testing_support::expectFieldsHoldOneLine(form.FormValueList);
    form.FormValueList->close();
    // The search field, the edits of the four dialogs, and the value list's 16 fields.
    EXPECT_EQ(walked.size(), 1u + 1 + 1 + 2 + 4) << walked.size();
    EXPECT_EQ(values.size(), 16u);
}

TEST(EditsWindow, VersionCheckEditsTheNameOfTheSelectedRow) {
    auto records = fixtureRecords();
    // A second bolt with the same number but version A02 beside A01 is what makes the version
    // check open its dialog.
    records.push_back(
        part("bolt2", 1, "4711-101+A02+Bolt+X*IP4711-000+A01+Box.1[ZID1]", "12", "13"));
    Sandbox sandbox;
    const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", true, records);
    Answerer answerer;
    // The handler is set before the window exists, because the dialogs already open during the
    // start and its first build.
    answerer.onDialog = [&](QWidget* dialog) {
        if (auto* check = qobject_cast<TFormVersionCheck*>(dialog)) {
            // Postponed until the dialog is running. The double click then opens the name dialog
            // on top of it, which comes back into this same handler and is answered by the second
            // branch.
            QTimer::singleShot(0, check, [check] {
                check->ListBox1->setCurrentRow(1);  // selects the grid row of A02
                check->ListBox1DblClick();
            });
            return true;
        }
        if (auto* name = qobject_cast<TFormPartProductName*>(dialog)) {
            EXPECT_EQ(name->Edit1->text(), "4711-101+A02+Bolt+X");
            // With the version set to A01 both bolts carry one name, so the next build finds no
            // mismatch.
            name->Edit1->setText("4711-101+A01+Bolt+X");
            click(name->ApplyBtn);
            return true;
        }
        return false;
    };
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    // The edit resolves the conflict, and "Update BOM" runs again by itself.
    ASSERT_TRUE(window.waitForBuilds(2));
    TForm1& form = *window.form;
    EXPECT_EQ(bom::fieldView(recordWithKey(form, "13"), bom::FieldName),
              "4711-101+A01+Bolt+X*IP4711-000+A01+Box.1[ZID1]");
    EXPECT_EQ(Scratch::read(form.session.folder / bom::files::kVersionMismatch), "false\r\n");
    EXPECT_TRUE(answerer.messages.empty());
    // The rename has not been saved, so closing asks about it.
    answerer.answers = {"No"};
    form.close();
}

TEST(EditsWindow, CommentsShowAddAndRemoveOnEveryUse) {
    OpenFixture fixture(true);
    auto [form, answerer, script] = std::tie(fixture.form, fixture.answerer, fixture.script);
    const fs::path comment = form.session.folder / "bolt.txt";

    // Added to one use: every use of the bolt, under both frames, is flagged.
    form.selectRow(rowOfAny(form, {"7", "8", "9"}));
    script.comment = [](TFormComment* d) {
        // There is nothing to delete while the comment is new.
        EXPECT_TRUE(d->DeleteBtn->isHidden());
        d->Memo1->setPlainText("first\n\nsecond");
        click(d->SaveBtn);
    };
    form.AddComment1->trigger();
    ASSERT_TRUE(fs::exists(comment));
    for (const char* id : {"3", "4", "5", "7", "8", "9"})
        EXPECT_EQ(bom::fieldView(recordWithKey(form, id), bom::FieldComment), "X") << id;
    EXPECT_EQ(form.session.grid.cell(rowOfAny(form, {"3", "4", "5"}), bom::FieldComment), "X");

    // Shown without its blank lines; "Delete" and "No" keep it and the window.
    form.selectRow(rowOfAny(form, {"3", "4", "5"}));
    // A message may show the stay-on-top window again: it is answered once.
    bool answered = false;
    script.comment = [&](TFormComment* d) {
        // std::exchange returns the old value, so the first call goes on and a later one leaves at
        // once. Without this, the second showing would run the deletion again.
        if (std::exchange(answered, true)) return;
        EXPECT_EQ(d->Memo1->toPlainText(), "first\nsecond");
        EXPECT_EQ(d->windowTitle(), "Comment of 4711-101+A01+Bolt+X");
        // Set right before the click, as the question is asked and answered inside DeleteBtnClick.
        answerer.answers = {"No"};
        d->DeleteBtnClick();
        EXPECT_TRUE(d->Abbruch);
        EXPECT_TRUE(d->isVisible());
        answerer.answers = {"Yes"};
        d->DeleteBtnClick();
    };
    form.ShowComment1->trigger();
    EXPECT_FALSE(fs::exists(comment));
    // One record from each frame: the flag has to go from the uses that were not selected as well.
    for (const char* id : {"3", "7"})
        EXPECT_EQ(bom::fieldView(recordWithKey(form, id), bom::FieldComment), "") << id;
    EXPECT_FALSE(form.ShowCommentBtn->isEnabled());
    EXPECT_TRUE(answerer.answers.empty());
}

namespace {

// Text typed at the cursor as a keyboard or an input method hands it over, "\b" as Backspace.
void typeText(QWidget* widget, const QString& text) {
    // Characters are sent as text with an unknown key, since letters such as "ü" or "≥" have no
    // key code that QTest could derive. Backspace is an action and not text, so it needs the real
    // key.
    for (const QChar c : text) {
        if (c == '\b')
            QTest::keyClick(widget, Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace

TEST(EditsWindow, CommentsKeepTheirCharacters) {
    OpenFixture fixture;
    auto [form, answerer, script] = std::tie(fixture.form, fixture.answerer, fixture.script);
    // The literal is cut after \xE4 because a hex escape takes in every hex digit that follows:
    // the "c" of "che" would otherwise become part of it.
    const std::string mark = "\xEF\xBB\xBF", cp1252 =
                                                 "Oberfl\xE4"
                                                 "che geschliffen";
    const std::string utf8 =
        "Oberfl\xC3\xA4"
        "che geschliffen";

    // An existing comment edited at its end and accepted.
    const struct {
        const char* what;
        std::string before;
        QString typed;
        // The expected bytes follow one rule: a file keeps its encoding while the text fits. " ü"
        // is added as the single byte FC, but "≥" and "Ω" are not in Windows-1252, so the whole
        // file turns into UTF-8 with a mark and its "ä" changes from E4 to C3 A4. A file that had
        // the mark keeps it.
        std::string after;
    } edits[] = {
        {"Windows-1252, typed and taken back", cp1252 + "\r\n", "x\b", cp1252 + "\r\n"},
        {"Windows-1252, a character of its page", cp1252 + "\r\n", QString::fromUtf8(" \xC3\xBC"),
         cp1252 + " \xFC\r\n"},
        {"Windows-1252, characters beyond its page", cp1252 + "\r\n",
         QString::fromUtf8(" \xE2\x89\xA5 \xCE\xA9"), mark + utf8 + " \xE2\x89\xA5 \xCE\xA9\r\n"},
        {"UTF-8 with its mark", mark + "Toleranz \xE2\x89\xA5 0,1\r\n", " x",
         mark + "Toleranz \xE2\x89\xA5 0,1 x\r\n"},
    };
    const fs::path plate = form.session.folder / "plate.txt";
    for (const auto& c : edits) {
        SCOPED_TRACE(c.what);
        // Binary mode keeps the CR LF as given. The stream is a temporary, so it is closed and
        // flushed at the end of this statement, before the dialog reads the file.
        std::ofstream(plate, std::ios::binary) << c.before;
        form.selectRow(rowWithKey(form, "10"));
        script.comment = [&](TFormComment* d) {
            // The final line break of the file is not part of the text in the field, so what is
            // typed at the end lands before the CR LF.
            QTest::keyClick(d->Memo1, Qt::Key_End, Qt::ControlModifier);
            typeText(d->Memo1, c.typed);
            click(d->CancelBtn);  // "  Accept  "
        };
        form.ShowComment1->trigger();
        EXPECT_EQ(Scratch::read(plate), c.after);
    }

    // New comments: one pasted that the code page cannot hold, one typed that it can.
    const QString pasted = QString::fromUtf8("\xE2\x89\xA5 \xCE\xA9 \xE6\xB5\x8B\xE8\xAF\x95");
    QApplication::clipboard()->setText(pasted);
    form.selectRow(rowOfAny(form, {"3", "4", "5"}));
    script.comment = [](TFormComment* d) {
        QTest::keyClick(d->Memo1, Qt::Key_V, Qt::ControlModifier);
        click(d->SaveBtn);  // "  Accept  "
    };
    form.AddComment1->trigger();
    // A new comment follows the same rule: this text does not fit the code page and gets the mark
    // and UTF-8, while the "grün" below fits and is written with one byte a character and no mark.
    // Both get a closing CR LF.
    EXPECT_EQ(Scratch::read(form.session.folder / "bolt.txt"),
              mark + pasted.toStdString() + "\r\n");
    form.selectRow(rowWithKey(form, "11"));
    script.comment = [](TFormComment* d) {
        typeText(d->Memo1, QString::fromUtf8("Lack gr\xC3\xBCn"));
        click(d->SaveBtn);
    };
    form.AddComment1->trigger();
    EXPECT_EQ(Scratch::read(form.session.folder / "clip.txt"), "Lack gr\xFCn\r\n");

    // Shown again as it was written.
    form.selectRow(rowOfAny(form, {"3", "4", "5"}));
    // Kept outside the handler so that it can be compared once the dialog has closed.
    QString shown;
    script.comment = [&](TFormComment* d) {
        shown = d->Memo1->toPlainText();
        click(d->SaveBtn);  // "   Close  "
    };
    form.ShowComment1->trigger();
    EXPECT_EQ(shown, pasted);
    EXPECT_TRUE(answerer.messages.empty());
}

TEST(EditsWindow, PerPartFilesAndTheirFlags) {
    OpenFixture fixture;
    auto [form, window, sandbox, answerer] =
        std::tie(fixture.form, fixture.window, fixture.sandbox, fixture.answerer);
    const fs::path folder = form.session.folder;
    // Gives the drawing flag and the 3D flag as one text: "X|" is a drawing alone, "|X" 3D data
    // alone, "|" neither.
    auto flags = [&](const char* id) {
        const std::string record = recordWithKey(form, id);
        return std::string(bom::fieldView(record, bom::Field2D)) + "|" +
               std::string(bom::fieldView(record, bom::Field3D));
    };

    // A copy that fails is reported and flags nothing.
    form.selectRow(rowNamed(form, "4711-300+A01+Clip+LH"));
    // The queued file does not exist, so the copy has to fail. The flag may be set after a
    // successful copy only, or the record would promise data that the folder lacks.
    window.files.push_back(sandbox.path("missing.vzk3d"));
    answerer.answers = {"OK"};
    form.AddReplace3DData1->trigger();
    EXPECT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(flags("11"), "|");
    // A mesh that is copied is flagged.
    window.files.push_back(sandbox.write("mesh.vzk3d", "mesh"));
    form.AddReplace3DData1->trigger();
    EXPECT_EQ(Scratch::read(folder / "clip.vzk3d"), "mesh");
    EXPECT_EQ(flags("11"), "|X");
    // The button follows the flag of the selected row at once, without a build.
    EXPECT_TRUE(form.Show3DBtn->isEnabled());
    // Removed after Yes.
    answerer.answers = {"Yes"};
    form.Remove3DData1->trigger();
    EXPECT_FALSE(fs::exists(folder / "clip.vzk3d"));
    EXPECT_EQ(flags("11"), "|");

    // A drawing that cannot be deleted is reported and keeps its flag.
    form.selectRow(rowNamed(form, "4711-200+A01+Plate+X"));
    // A folder with something in it stands where the drawing would be. Deleting it as a file fails
    // whatever rights the test runs with, which a write-protected file would not ensure.
    fs::create_directories(folder / "plate.pdf" / "inner");
    // Yes is for the question whether to remove it, OK for the message that it failed.
    answerer.answers = {"Yes", "OK"};
    form.RemoveDrawing1->trigger();
    EXPECT_EQ(answerer.messages.back().caption, "Strukton");
    EXPECT_EQ(flags("10"), "X|X");
    fs::remove_all(folder / "plate.pdf");
    answerer.answers = {"No"};
    form.RemoveDrawing1->trigger();
    EXPECT_EQ(flags("10"), "X|X");
    // The obstacle is gone and no plate.pdf exists any more; the removal still clears the flag.
    answerer.answers = {"Yes"};
    form.RemoveDrawing1->trigger();
    EXPECT_EQ(flags("10"), "|X");
    EXPECT_FALSE(form.View2DBtn->isEnabled());
    EXPECT_TRUE(answerer.answers.empty());
}

// The window walk: the main window with a BOM in both views, each dialog its menus open (each
// looked at as it shows, then cancelled), and the questions and messages of the row commands.
TEST(Walk, StruktonMainWindowAndItsDialogs) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    OpenFixture fixture;
    auto [form, window, answerer, script] =
        std::tie(fixture.form, fixture.window, fixture.answerer, fixture.script);
    // This takes the place of the script's handler. Each dialog is rejected from the event loop,
    // so it has been shown by then, and as nothing is accepted the BOM stays as it is for the next
    // command.
    answerer.onDialog = [](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
        return true;
    };
    testing_support::expectShownWhole(&form, "Strukton single level");

    form.selectRow(rowNamed(form, "4711-200+A01+Plate+X"));
    for (QAction* command :
         {form.Details1, form.About1, form.PartProductName1, form.Material1, form.Weight1,
          form.ShowEditComment1, form.DeleteNoneVolumes1, form.SendtoExcel1})
        command->trigger();
    form.ShowValueList1->trigger();
    ASSERT_TRUE(form.FormValueList->isVisible());
    testing_support::expectShownWhole(form.FormValueList);
    form.FormValueList->close();

    // Questions and refusals: a part used six times cannot go one by one; the plate, the whole
    // product's mirror.
    form.selectRow(rowNamed(form, "4711-101+A01+Bolt+X"));
    answerer.answers = {"OK"};
    form.RemovePart1->trigger();
    form.selectRow(rowNamed(form, "4711-200+A01+Plate+X"));
    answerer.answers = {"No"};
    form.RemovePart1->trigger();
    answerer.answers = {"No"};
    form.SymmetryProduct1->trigger();

    form.CBViewModeChange(1);
    ASSERT_TRUE(window.waitForBuilds(2));
    testing_support::expectShownWhole(&form, "Strukton multi level");
    form.selectRow(rowWithKey(form, "6"));
    form.MergeProduct1->trigger();
    form.selectRow(rowOfAny(form, {"7", "8", "9"}));
    // No answer is queued here: in the multi level view this row opens the remove dialog instead
    // of a message, and the handler cancels it.
    form.RemovePart1->trigger();
    answerer.answers = {"No"};
    form.MirrorFlag1->trigger();

    // A comment saved empty; the save options of an unsaved change, cancelled.
    script.comment = nullptr;
    answerer.onDialog = [&](QWidget* dialog) {
        if (auto* comment = qobject_cast<TFormComment*>(dialog)) {
            // Saving an empty comment brings up a message inside SaveBtnClick, so its OK has to be
            // ready before the call. The dialog is then closed by the posted reject below.
            answerer.answers = {"OK"};
            comment->Memo1->clear();
            comment->SaveBtnClick(comment->SaveBtn);
        }
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
        return true;
    };
    form.AddComment1->trigger();
    // Every dialog was cancelled, so the change is set by hand to bring up the save options; the
    // fixture clears it again before it closes.
    form.ProjektGeaendert = true;
    form.Save1->trigger();
    EXPECT_TRUE(answerer.answers.empty());
}

// The weight dialog's refusals: a weight without a density, and values that are no numbers.
TEST(Walk, StruktonWeightDialogMessages) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    Sandbox sandbox;
    Answerer answerer;
    TFormWeightDensity form;
    // The values agree with each other: a density of 7.85 times a volume of 100 is the weight of
    // 785.
    form.prepare({"785", "7.85", "100", false});
    form.show();
    form.Edit2->setText("0");
    form.Edit1->setFocus();
    answerer.answers = {"OK"};
    QTest::keyClicks(form.Edit1, "5");
    // An empty density is refused on Apply, whereas "0" was already refused while typing the
    // weight; the two messages counted below are one from each.
    form.Edit2->setText("");
    answerer.answers = {"OK"};
    form.ApplyBtnClick();
    EXPECT_EQ(answerer.messages.size(), 2u);
    form.close();
}
