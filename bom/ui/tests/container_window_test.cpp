// The BOM container through the main window: values no build can read are refused where they are
// typed, a container that holds one opens with them taken as missing and is mended with Modify
// Values, a BOM that failed to build is not saved, a bomb is refused, and another user's save is
// not replaced without a word.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "bom/edits.h"
#include "bom/record.h"
#include "bom_ui/edit_forms.h"
#include "bom_ui/forms.h"
#include "colorbutton/colorbutton.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;

namespace {

// The grid row of the record "[ROW-ID<id>]" (-1 when none shows it), and the record.
int gridRowOf(TForm1& form, const std::string& id) {
    for (size_t row = 0; row < form.session.grid.rowCount(); ++row)
        if (form.session.grid.rowKey(row) == "[ROW-ID" + id + "]") return static_cast<int>(row);
    return -1;
}
std::string recordOf(TForm1& form, const std::string& id) {
    const size_t line = bom::recordLineOfRowKey(form.session.records.lines, "[ROW-ID" + id + "]");
    return line ? std::string(form.session.records.lines[line]) : std::string();
}

// The text of a field replaced as a user replaces it: all of it selected, the new text typed.
void retype(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(testing_support::pressKey(field, Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing_support::typeKeys(field, text));
    EXPECT_EQ(field->text(), text);
}

// Ctrl+S in the main window.
void pressSave(TForm1& form) {
    ASSERT_TRUE(testing_support::pressKey(form.Edit1, Qt::Key_S, Qt::ControlModifier));
}

// Ctrl+U builds the edits in, Ctrl+S saves them, then the window closes.
void updateSaveAndClose(std::unique_ptr<Window>& window) {
    TForm1& form = *window->form;
    const int builds = window->builds;
    ASSERT_TRUE(testing_support::pressKey(form.StringGrid1, Qt::Key_U, Qt::ControlModifier));
    ASSERT_TRUE(window->waitForBuilds(builds + 1));
    EXPECT_EQ(window->failedBuilds, 0);
    pressSave(form);
    EXPECT_FALSE(form.ProjektGeaendert);
    form.close();
    window.reset();
}

// The files of a container, unpacked by the core.
std::set<std::string> filesIn(const fs::path& container, const Scratch& scratch) {
    static int count = 0;
    const fs::path folder = scratch.path("look" + std::to_string(++count));
    std::string error;
    EXPECT_TRUE(bom::openContainer(container, folder, bom::containerPassword(), {}, &error))
        << error;
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

// A dialog left to `handle`, others refused.
template <class Dialog>
std::function<bool(QWidget*)> onDialogOf(std::function<void(Dialog*)> handle) {
    return [handle](QWidget* widget) {
        if (auto* dialog = qobject_cast<Dialog*>(widget)) {
            handle(dialog);
            return true;
        }
        ADD_FAILURE() << "unexpected dialog " << widget->windowTitle().toStdString();
        static_cast<QDialog*>(widget)->reject();
        return false;
    };
}

}  // namespace

// Merge Product takes digits and dots: "41.7.5" can be typed, but Continue refuses it as the weight
// dialog refuses its values; the corrected weight builds, saves and opens again.
TEST(ContainerWindow, MergeRefusesAWeightNoBuildCanRead) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    auto window =
        std::make_unique<Window>(StartOptions{{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window->waitForBuilds(1));
    TForm1& form = *window->form;
    form.CBViewModeChange(1);
    ASSERT_TRUE(window->waitForBuilds(2));
    Answerer answerer;
    bool refused = false;
    answerer.onDialog = onDialogOf<TFormMerge>([&](TFormMerge* merge) {
        retype(merge->EditNewWeight, "41.7.5");
        answerer.answers = {"OK"};
        QTest::mouseClick(merge->ContinueBtn, Qt::LeftButton);
        refused = merge->isVisible() && merge->Abbruch && !answerer.messages.empty() &&
                  answerer.messages.back().text == "Please check values!" &&
                  answerer.messages.back().caption == "Strukton - Error";
        retype(merge->EditNewWeight, "41.7");
        QTest::mouseClick(merge->ContinueBtn, Qt::LeftButton);
    });
    form.selectRow(gridRowOf(form, "6"));
    form.MergeProduct1->trigger();
    EXPECT_TRUE(refused);
    EXPECT_EQ(bom::fieldView(recordOf(form, "6"), bom::FieldPartWeight), "41,7");

    updateSaveAndClose(window);

    // Opens again without a word, the weight as stored.
    Window reopened({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(reopened.waitForBuilds(1));
    EXPECT_EQ(reopened.failedBuilds, 0);
    EXPECT_EQ(bom::fieldView(recordOf(*reopened.form, "6"), bom::FieldPartWeight), "41,7");
    EXPECT_TRUE(answerer.answers.empty());
    reopened.form->close();
}

// A container that holds a weight no build can read (written by an earlier version or by hand)
// opens with a message that names it, builds with the weight missing and its row hinted, and is
// mended with Modify Values; saved, it opens again without the message.
TEST(ContainerWindow, AnUnreadableWeightOpensAsMissingAndIsMended) {
    Sandbox sandbox;
    std::vector<std::string> records = fixtureRecords();
    records[10] = replaced(records[10], ";250;", ";41.7.5;");  // the plate, ROW-ID10
    const fs::path exportFile = writeFixtureExport(sandbox, "source", true, records);
    const fs::path box = sandbox.path("box.bom");
    buildAndSave(exportFile.parent_path(), box);

    Answerer answerer;
    answerer.answers = {"OK"};
    auto window =
        std::make_unique<Window>(StartOptions{{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window->waitForBuilds(1));
    TForm1& form = *window->form;
    EXPECT_EQ(window->failedBuilds, 0);
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].caption, "Strukton - Open");
    EXPECT_TRUE(answerer.messages[0].text.contains(
        "4711-200+A01+Plate+X [ROW-ID10]: part weight \"41.7.5\""))
        << answerer.messages[0].text.toStdString();
    const int plate = gridRowOf(form, "10");
    ASSERT_GE(plate, 0);
    EXPECT_EQ(form.session.grid.cell(plate, bom::FieldPartWeight), "n/a");
    EXPECT_EQ(form.session.grid.cell(plate, bom::FieldHint),
              "#5> Missing Parameter: '41.7.5' is no number");
    EXPECT_EQ(form.Hinweise->text().toInt(), form.session.header.hintCount);

    answerer.onDialog = onDialogOf<TFormWeightDensity>([](TFormWeightDensity* dialog) {
        EXPECT_TRUE(dialog->CheckBoxNoWeight->isChecked());
        QTest::mouseClick(dialog->CheckBoxNoWeight, Qt::LeftButton);
        retype(dialog->Edit1, "41.7");
        ASSERT_TRUE(testing_support::pressKey(dialog->Edit1, Qt::Key_Return));
    });
    form.selectRow(plate);
    form.Weight1->trigger();
    EXPECT_EQ(bom::fieldView(recordOf(form, "10"), bom::FieldPartWeight), "41.7");
    updateSaveAndClose(window);

    Window reopened({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(reopened.waitForBuilds(1));
    EXPECT_EQ(answerer.messages.size(), 1u);  // no message this time
    const int mended = gridRowOf(*reopened.form, "10");
    EXPECT_EQ(reopened.form->session.grid.cell(mended, bom::FieldPartWeight), "41.7");
    EXPECT_EQ(reopened.form->session.grid.cell(mended, bom::FieldHint), bom::kModifiedHint);
    reopened.form->close();
}

// A BOM whose build failed is not saved: Save and Save as say why, and the container keeps what
// it holds.
TEST(ContainerWindow, AFailedBuildIsNotSavedOverItsContainer) {
    Sandbox sandbox;
    std::vector<std::string> records = fixtureRecords();
    records[1] = replaced(records[1], "top;0;", "top;zero;");
    const fs::path exportFile = writeFixtureExport(sandbox, "source", true, records);
    const fs::path box = sandbox.path("box.bom");
    std::string error;
    ASSERT_TRUE(
        bom::packContainer(exportFile.parent_path(), box, bom::containerPassword(), {}, &error))
        << error;
    const std::string before = Scratch::read(box);

    Answerer answerer;
    answerer.answers = {"OK"};
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    EXPECT_EQ(window.failedBuilds, 1);
    EXPECT_EQ(answerer.messages.back().text, "'zero' is not a valid integer value");

    const QString refusal =
        QString::fromStdString(bom::unbuiltSaveMessage("'zero' is not a valid integer value"));
    answerer.answers = {"OK"};
    pressSave(form);
    EXPECT_EQ(answerer.messages.back().text, refusal);
    window.files = {sandbox.path("elsewhere.bom")};
    answerer.answers = {"OK"};
    EXPECT_FALSE(form.Saveas1Click());
    EXPECT_EQ(answerer.messages.back().text, refusal);
    EXPECT_TRUE(window.requests.empty());  // not even asked for a name
    EXPECT_EQ(Scratch::read(box), before);
    EXPECT_FALSE(fs::exists(sandbox.path("elsewhere.bom")));
    EXPECT_TRUE(answerer.answers.empty());
    form.close();
}

// A container that would unpack to more than a BOM holds is refused with the reason.
TEST(ContainerWindow, ABombIsRefusedWithTheReason) {
    Sandbox sandbox;
    const fs::path bomb = sandbox.path("bomb.bom");
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (int i = 0; i < 4; ++i)
        entries.emplace_back("zeros" + std::to_string(i) + ".bin", uint32_t(1) << 30);
    bom::test::writeAnnouncingZip(bomb, entries);
    Answerer answerer;
    answerer.answers = {"OK"};
    Window window({{bomb.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(waitUntil([&] { return !answerer.messages.empty() && !window.form->busy(); }));
    EXPECT_EQ(answerer.messages[0].caption, "Strukton - Open Error!");
    EXPECT_EQ(answerer.messages[0].text,
              "\"bomb.bom\" would unpack to 4.3 GB, more than the 1.1 GB it may unpack to.");
    EXPECT_EQ(window.builds, 0);
    window.form->close();
}

// Two windows on one container: the second save asks before it drops the first one's comment
// (Enter keeps it and offers Save as), replaces it only on Yes, and never saves over a container
// that was locked since it was opened.
TEST(ContainerWindow, AnotherUsersSaveIsNotReplacedWithoutAWord) {
    Sandbox sandbox;
    const fs::path shared = writeFixtureContainer(sandbox, "share/shared.bom");
    Window a({{shared.string()}, sandbox.write("prog/Strukton", "")});
    Window b({{shared.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(a.waitForBuilds(1));
    ASSERT_TRUE(b.waitForBuilds(1));
    Answerer answerer;
    auto addComment = [&](Window& window, const char* id, const QString& text) {
        answerer.onDialog = onDialogOf<TFormComment>([text](TFormComment* comment) {
            ASSERT_TRUE(testing_support::typeKeys(comment->Memo1, text));
            QTest::mouseClick(comment->SaveBtn, Qt::LeftButton);
        });
        window.form->selectRow(gridRowOf(*window.form, id));
        window.form->AddComment1->trigger();
        EXPECT_TRUE(window.form->ProjektGeaendert);
    };
    addComment(a, "11", "clip from A");
    pressSave(*a.form);
    EXPECT_EQ(filesIn(shared, sandbox).count("clip.txt"), 1u);

    // B: Enter keeps A's container; B is offered Save as, and cancels it.
    addComment(b, "12", "foil from B");
    bool offered = false;
    answerer.onDialog = onDialogOf<TFormSaveOptions>([&](TFormSaveOptions* options) {
        offered = true;
        options->reject();
    });
    answerer.answers = {"Enter"};
    pressSave(*b.form);
    ASSERT_EQ(answerer.messages.back().caption, "Strukton - BOM container changed");
    EXPECT_TRUE(answerer.messages.back().text.startsWith("\"shared.bom\" was saved again ("))
        << answerer.messages.back().text.toStdString();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(b.form->ProjektGeaendert);
    auto files = filesIn(shared, sandbox);
    EXPECT_EQ(files.count("clip.txt"), 1u);
    EXPECT_EQ(files.count("foil.txt"), 0u);

    // Yes: B's BOM replaces it, as B chose.
    answerer.answers = {"Yes"};
    pressSave(*b.form);
    EXPECT_FALSE(b.form->ProjektGeaendert);
    files = filesIn(shared, sandbox);
    EXPECT_EQ(files.count("foil.txt"), 1u);
    EXPECT_EQ(files.count("clip.txt"), 0u);

    // A saves it locked with Save as (agreeing to replace B's) ...
    answerer.onDialog = onDialogOf<TFormSaveOptions>([](TFormSaveOptions* options) {
        EXPECT_TRUE(options->CheckBoxLockBOM->isChecked());
        QTest::mouseClick(options->ColorButton1, Qt::LeftButton);
    });
    a.files = {shared};
    answerer.answers = {"Yes"};
    ASSERT_TRUE(a.form->Saveas1Click());
    EXPECT_EQ(answerer.messages.back().caption, "Strukton - BOM container changed");
    EXPECT_TRUE(bom::isLockedContainer(shared));
    const std::string locked = Scratch::read(shared);

    // ... and B's window, which still shows the open lock, does not save over it.
    EXPECT_FALSE(b.form->BOMLocked());
    addComment(b, "3", "bolt from B");
    answerer.answers = {"No"};
    pressSave(*b.form);
    EXPECT_EQ(answerer.messages.back().caption, "Strukton - BOM container locked");
    EXPECT_EQ(Scratch::read(shared), locked);
    EXPECT_TRUE(answerer.answers.empty());
    for (Window* window : {&a, &b}) {
        window->form->ProjektGeaendert = false;
        window->form->close();
    }
}
