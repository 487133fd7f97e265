// Substro_slave's windows in real windows: in this test program for the body dialog, the material
// list window and the name dialogs, and as its macro starts it (hs.dat written, the program
// started with its key) for what the macro finds at the end: the file, the values and one Escape.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "myfunctions/messages.h"
#include "myfunctions/settings.h"
#include "platform/codepage.h"
#include "platform/excel.h"
#include "substro_form.h"
#include "testing/display.h"
#include "testing/message_check.h"
#include "testing/one_line_fields.h"
#include "testing/small_disk.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/user_input.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::answerNextMessage;
using testing_support::lookAtAndAnswerNextMessage;
using testing_support::Scratch;
using testing_support::waitUntil;
using testing_support::whenModalShows;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kSubstro{SUBSTRO_SLAVE_PROGRAM, "", ""};
const std::filesystem::path kToolFolder = SUBSTRO_SLAVE_FOLDER;
const char* const kKey = "Tessa\\Substro";

// Three bodies; the PartBody is the third.
const char* const kHandBack =
    "Bracket\r\n"
    "Pad;Steel;7,85;12,34\r\n"
    "Rib;None;1;1\r\n"
    "Main[~PB~];Alu;2,7;10\r\n";

const char* const kMetals =
    "Group;Designation;Density;Remark;;;;;\r\n"
    "Steel;S235;7,85;plain;;;;x8;x9\r\n"
    "Steel;Unknown;;no density;;;;;\r\n"
    "Alu;AlMg3;2,66;sheet;;;;;\r\n";

std::vector<QJsonObject> escapes() {
    std::vector<QJsonObject> keys;
    for (const QJsonObject& key : catia_host::readEvents("key"))
        if (key.value("key").toString() == "Esc" && key.value("type").toString() == "down")
            keys.push_back(key);
    return keys;
}

// A registered list "Metals" as the list window's last choice.
std::filesystem::path registerMetals(const Scratch& scratch) {
    const auto file = scratch.write("lists/Metals.mat", kMetals);
    WriteRegInteger(kKey, "#OfMatList", 1);
    WriteRegString(kKey, "MatList1", file.string());
    WriteRegInteger(kKey, "LastUsedMatList", 0);
    return file;
}

// The treatment list beside the program, as it is installed.
void installTreatments(const Session& session) {
    std::filesystem::copy_file(kToolFolder / "Substro.lst", session.toolsFolder() / "Substro.lst");
}

// Started with its key, as its macro starts it.
struct OpenForm : ToolFormUnderTest<substro::OptionFormTB> {
    explicit OpenForm(Session& session) : ToolFormUnderTest(session, {"Substro"}) {}
};

// Picks the material of the list window's row in the next list window, through the designation
// dialog, which `name` fills in before its Apply.
void chooseFromList(int row, std::function<void(substro::FormModify*)> name = {}) {
    whenModalShows<substro::FormMatList>([row, name](substro::FormMatList* list) {
        list->Grid->setCurrentCell(row, 1);
        whenModalShows<substro::FormModify>([name](substro::FormModify* modify) {
            testing_support::expectShownWhole(modify);
            if (name) name(modify);
            modify->ApplyClick();
        });
        testing_support::clickButton(list, "ApplyBtn");
    });
}

QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// A second registered list, "Plastics", after "Metals".
const char* const kPlastics =
    "Group;Designation;Density;Remark;;;;;\r\n"
    "PA;PA6 GF30;1,36;black;;;;;\r\n";

std::filesystem::path registerPlastics(const Scratch& scratch) {
    const auto file = scratch.write("lists/Plastics.mat", kPlastics);
    WriteRegInteger(kKey, "#OfMatList", 2);
    WriteRegString(kKey, "MatList2", file.string());
    return file;
}

// Answers the next message boxes in turn, from the `i`th button on, each once it is looked at, and
// keeps what they said.
void answerFrom(std::shared_ptr<std::vector<testing_support::SeenMessage>> seen,
                std::vector<QString> buttons, size_t i) {
    if (i >= buttons.size()) return;
    whenModalShows<QMessageBox>([seen, buttons, i](QMessageBox* box) {
        testing_support::expectShownWhole(box);
        seen->emplace_back();
        testing_support::keepAndAnswer(box, buttons[i], seen->back());
        answerFrom(seen, buttons, i + 1);
    });
}

std::shared_ptr<std::vector<testing_support::SeenMessage>> answerInTurn(
    std::vector<QString> buttons) {
    auto seen = std::make_shared<std::vector<testing_support::SeenMessage>>();
    answerFrom(seen, std::move(buttons), 0);
    return seen;
}

// Closes the list window if a test's steps in it end early (a failed assertion), dropping its
// edits, so that the test fails instead of waiting in the window's modal loop.
struct ClosedAtEnd {
    substro::FormMatList* list;
    ~ClosedAtEnd() {
        if (!list->isVisible()) return;
        answerNextMessage("No");
        list->reject();
    }
};

// Adds a material after the current row through the list-item dialog, as the user does.
void addMaterial(substro::FormMatList* list, const char* group, const char* designation) {
    whenModalShows<substro::FormAddMat>([=](substro::FormAddMat* add) {
        add->Group->setEditText(group);
        add->Designation->setText(designation);
        add->Density->setText("1.5");
        add->Remark->setText("");
        testing_support::clickButton(add, "ApplyBtn");
    });
    testing_support::clickButton(list, "AddBtn");
}

}  // namespace

TEST(SubstroForm, BodiesWeightsAndActionsOfThePartBodyOnly) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    WriteRegBool(kKey, "SuperOrAdvancedUser", false);
    OpenForm open(session);
    EXPECT_EQ(open->PartLabel->text(), " Bracket");
    ASSERT_EQ(open->Grid->rowCount(), 3);
    EXPECT_EQ(cell(open->Grid, 0, 2), "7.85");
    EXPECT_EQ(cell(open->Grid, 0, 3), "96.9");
    EXPECT_EQ(cell(open->Grid, 2, 3), "27");
    EXPECT_EQ(open->WeightLabel->text(), "124.9 g");
    EXPECT_EQ(open->Grid->currentRow(), 2);  // the PartBody
    EXPECT_TRUE(open->MatListBtn->isEnabled());
    EXPECT_TRUE(open->RemoveMatBtn->isEnabled());
    EXPECT_FALSE(open->RemoveAllBtn->isEnabled());  // not for this user
    EXPECT_FALSE(open.apply()->isEnabled());
    EXPECT_EQ(open->Grid->item(0, 1)->foreground().color(), QColor(223, 223, 223));

    open->Grid->setCurrentCell(0, 1);
    for (QToolButton* b : {open->MatListBtn, open->FixedWeightBtn, open->CustomMatBtn,
                           open->RemoveMatBtn, open->RemoveAllBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(open->MatListItem->isEnabled());
    // The double click cannot be disabled: it says why nothing happens.
    auto seen = answerNextMessage();
    emit open->Grid->cellDoubleClicked(0, 1);
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Material Management");
    EXPECT_TRUE(seen->text.startsWith("Parameters applies to PartBody only!"));
}

// A message box the dialog makes itself, centred on it, is as wide as its title needs, as every
// message of the suite is, and stays so when the box lays itself out as it shows.
TEST(SubstroForm, ItsOwnMessagesAreAsWideAsTheirTitles) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    open->Grid->setCurrentCell(0, 1);  // not the PartBody: no material for it
    // The dialog's own message, and its routine with a text shorter than the title.
    for (const QString& text : {QString(), QString("OK")}) {
        int width = 0, least = 0;
        QString title;
        whenModalShows<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            width = box->width();
            least = MyFunctions::MessageWidthForTitle(title, box->devicePixelRatioF());
            box->accept();
        });
        if (text.isEmpty())
            emit open->Grid->cellDoubleClicked(0, 1);
        else
            MyFunctions::ShowMessageOnOwner(&*open, text, "Material Management",
                                            QMessageBox::Information, QMessageBox::Ok);
        ASSERT_EQ(title, "Material Management");
        EXPECT_GE(width, least) << text.toStdString();
    }
}

TEST(SubstroForm, ListMaterialAndFixedWeightAreHandedBack) {
    Session session({});
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);
    registerMetals(session.scratch());
    WriteRegInteger(kKey, "Mode", 1);
    OpenForm open(session);

    // Pad: S235 with a tolerance and a treatment, its extra values along.
    open->Grid->setCurrentCell(0, 0);
    chooseFromList(0, [](substro::FormModify* modify) {
        EXPECT_EQ(modify->Designation->text(), "S235");
        EXPECT_EQ(modify->DesignationBox->title(), " Designation ");
        modify->Sign->setCurrentIndex(1);
        modify->Tolerance->setCurrentText("0.1");
        modify->Treatment->setCurrentText("painted");
    });
    open->MatListBtn->click();
    EXPECT_EQ(cell(open->Grid, 0, 1), "S235 +0.1 - painted");
    EXPECT_TRUE(open.apply()->isEnabled());
    EXPECT_EQ(ReadRegString(kKey, "ModelType", ""), "Metal");

    // A list material without a density leaves the row as it is.
    open->Grid->setCurrentCell(1, 0);
    chooseFromList(1);
    auto refused = answerNextMessage();
    open->MatListBtn->click();
    ASSERT_TRUE(refused->shown);
    EXPECT_TRUE(refused->text.contains("Unknown")) << refused->text.toStdString();
    EXPECT_EQ(cell(open->Grid, 1, 1), "None");

    // Main: a fixed weight of 100 g on 10 ccm.
    open->Grid->setCurrentCell(2, 0);
    whenModalShows<substro::FormFakeWeight>([](substro::FormFakeWeight* fixed) {
        testing_support::expectShownWhole(fixed);
        EXPECT_EQ(fixed->Designation->text(), "Alu");
        fixed->Weight->setText("1,2,3");
        auto seen = answerNextMessage();
        fixed->ApplyClick();  // refused like an empty weight
        EXPECT_EQ(seen->text, "Please enter desired weight.");
        fixed->Weight->setText("100");
        fixed->ApplyClick();
    });
    QTest::mouseClick(open->FixedWeightBtn, Qt::LeftButton);
    EXPECT_EQ(cell(open->Grid, 2, 2), "10");
    EXPECT_EQ(cell(open->Grid, 2, 3), "100");
    EXPECT_EQ(open->WeightLabel->text(), "197.9 g");  // summed again after the change

    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(Scratch::read(handBack),
              "Bracket\r\nPad;S235 +0.1 - painted;7.85;x8;x9\r\nMain;Alu;10\r\n");
    EXPECT_FALSE(stored("Tessa", "UserAbbort"));  // never written false
    EXPECT_EQ(ReadRegInteger(kKey, "#OfMatList", -1), 1);
    EXPECT_EQ(ReadRegInteger(kKey, "LastUsedMatList", -1), 0);
    EXPECT_TRUE(ReadRegBool(kKey, "ShowFormModify", false));
    EXPECT_EQ(ReadRegInteger(kKey, "Mode", -1), 1);
    EXPECT_EQ(ReadRegInteger(kKey, "ColWidth0", -1), 125);
    EXPECT_TRUE(stored(kKey, "TopMatList"));
    EXPECT_TRUE(stored(kKey, "Top"));
}

// The grid's titles show whole with the bodies listed and a body's row selected, as the title row
// paints them: bold where the grid would highlight the titles of the selected columns.
TEST(SubstroForm, GridTitlesShowWholeWithABodySelected) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    ASSERT_TRUE(open.waitUntilPlaced());
    ASSERT_EQ(open->Grid->currentRow(), 2);
    QHeaderView* titles = open->Grid->horizontalHeader();
    EXPECT_EQ(titles->model()->headerData(2, Qt::Horizontal).toString(), " Density (g/ccm)");
    const QFont normal = titles->font();
    if (titles->highlightSections()) {
        QFont bold = normal;
        bold.setBold(true);
        titles->setFont(bold);
    }
    for (const std::string& cut : testing_support::clippedTexts(&*open))
        ADD_FAILURE() << cut;
    titles->setFont(normal);
    testing_support::expectShownWhole(&*open);
}

TEST(SubstroForm, CloseBoxAfterChangesLeavesTheFile) {
    Session session({});
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    open->RemoveMatBtn->click();
    EXPECT_EQ(cell(open->Grid, 2, 1), "None");
    EXPECT_FALSE(open->RemoveMatBtn->isEnabled());
    open->close();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(Scratch::read(handBack), kHandBack);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
}

// Started without its macro: the missing file is named, no body shows, and the close is a
// cancel that writes no file.
TEST(SubstroForm, MissingHandBackIsNamedAndNothingIsWritten) {
    Session session({});
    testing_support::ModalAnswers answers;
    OpenForm open(session);
    ASSERT_TRUE(waitUntil([&] { return !answers.messages.empty(); }));
    EXPECT_TRUE(answers.messages[0].text.contains(
        QString::fromStdString((session.scratch().temp() / "hs.dat").string())));
    EXPECT_EQ(open->Grid->rowCount(), 0);
    EXPECT_FALSE(open->MatListBtn->isEnabled());
    open->close();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_FALSE(std::filesystem::exists(session.scratch().temp() / "hs.dat"));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
}

TEST(SubstroForm, UnwritableHandBackKeepsTheDialogOpen) {
    Session session({});
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    std::filesystem::remove(handBack);
    std::filesystem::create_directory(handBack);
    open->RemoveMatBtn->click();
    auto seen = answerNextMessage();
    open.apply()->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->text.contains(QString::fromStdString(handBack.string())));
    EXPECT_EQ(open->state(), tooldialog::DialogState::Open);
    EXPECT_FALSE(stored("Tessa\\Substro", "ShowFormModify"));  // no settings, no Escape yet
}

TEST(MaterialListWindow, RejectedListIsNotShownAndEditsAskBeforeClosing) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = registerMetals(session.scratch());
    OpenForm open(session);
    substro::FormMatList* list = open->MatList;

    testing_support::ModalAnswers answers;  // every message answered with OK
    bool done = false;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* shown) {
        EXPECT_EQ(shown->Grid->rowCount(), 3);
        EXPECT_EQ(cell(shown->Grid, 0, 2), "7.85");
        // A removal under a filter takes the material of the current row, and undo brings it
        // back once.
        shown->EditFilter->setText("al*");
        shown->DoFilterSearchClick();
        ASSERT_EQ(shown->Grid->rowCount(), 1);
        shown->RemoveBtn->click();
        EXPECT_TRUE(shown->SaveBtn->isEnabled());
        EXPECT_TRUE(shown->UndoBtn->isEnabled());
        shown->UndoClick();
        EXPECT_FALSE(shown->UndoBtn->isEnabled());
        EXPECT_EQ(shown->list().lines().size(), 4u);

        // The same list broken on disk: chosen again, it is not shown and nothing can be saved.
        std::ofstream(metals, std::ios::binary) << "G;D;De;R;;;;\r\n";
        shown->CBMatFilesChange();
        EXPECT_EQ(cell(shown->Grid, 0, 1), "");
        EXPECT_FALSE(shown->SaveBtn->isEnabled());
        EXPECT_FALSE(shown->AddBtn->isEnabled());
        done = true;
        shown->CancelBtn->click();
    });
    open->MatListBtn->click();
    ASSERT_TRUE(done);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Scratch::read(metals), "G;D;De;R;;;;\r\n");
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_TRUE(answers.messages.back().text.contains("seems to be corrupted"));
    EXPECT_TRUE(answers.messages.back().text.contains("MatListSample.mat"));
}

TEST(MaterialListWindow, UnsavedChangesAskAndCancelKeepsTheWindow) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = registerMetals(session.scratch());
    OpenForm open(session);
    int asked = 0;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* shown) {
        shown->Grid->setCurrentCell(2, 0);
        shown->MoveClick(true);
        EXPECT_EQ(shown->Grid->currentRow(), 1);
        EXPECT_EQ(cell(shown->Grid, 1, 1), "AlMg3");
        auto cancel = answerNextMessage("Cancel");
        shown->CancelBtn->click();
        asked += cancel->shown;
        EXPECT_EQ(cancel->text, "Save changes to \"Metals.mat\" ?");
        EXPECT_TRUE(shown->isVisible());
        auto no = answerNextMessage("No");
        shown->CancelBtn->click();
        asked += no->shown;
    });
    open->MatListBtn->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Scratch::read(metals), kMetals);
    EXPECT_EQ(cell(open->Grid, 2, 1), "Alu");  // nothing chosen
}

// Another list picked in the chooser (with the keyboard, as a user does) while the shown one has
// unsaved edits: the same question as at close. Cancel keeps the edited list and its name in the
// chooser, No drops the edits, Yes saves them before the other list shows.
TEST(MaterialListWindow, SwitchingListsAsksAboutUnsavedEdits) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = registerMetals(session.scratch());
    const auto plastics = registerPlastics(session.scratch());
    OpenForm open(session);
    bool done = false;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        const ClosedAtEnd closed{list};
        QComboBox* chooser = list->CBMatFiles;
        ASSERT_EQ(chooser->currentText(), "Metals");
        list->Grid->setCurrentCell(0, 0);
        testing_support::clickButton(list, "RemoveBtn");  // S235 goes
        ASSERT_TRUE(list->SaveBtn->isEnabled());

        auto cancel = lookAtAndAnswerNextMessage("Cancel");
        ASSERT_TRUE(testing_support::pressKey(chooser, Qt::Key_Down));
        ASSERT_TRUE(waitUntil([&] { return cancel->shown; }));
        EXPECT_EQ(cancel->title, "Substro");
        EXPECT_EQ(cancel->text, "Save changes to \"Metals.mat\" ?");
        EXPECT_EQ(chooser->currentText(), "Metals");
        EXPECT_EQ(list->list().lines().size(), 3u);  // still without S235
        EXPECT_EQ(cell(list->Grid, 0, 1), "Unknown");
        EXPECT_TRUE(list->SaveBtn->isEnabled());

        auto no = lookAtAndAnswerNextMessage("No");
        ASSERT_TRUE(testing_support::pressKey(chooser, Qt::Key_Down));
        ASSERT_TRUE(waitUntil([&] { return no->shown; }));
        EXPECT_EQ(chooser->currentText(), "Plastics");
        EXPECT_EQ(cell(list->Grid, 0, 1), "PA6 GF30");
        EXPECT_FALSE(list->SaveBtn->isEnabled());
        EXPECT_EQ(Scratch::read(metals), kMetals);

        // Back to the unchanged Metals without a question; S235 goes again, and Yes saves that.
        ASSERT_TRUE(testing_support::pressKey(chooser, Qt::Key_Up));
        ASSERT_TRUE(waitUntil([&] { return cell(list->Grid, 0, 1) == "S235"; }));
        list->Grid->setCurrentCell(0, 0);
        testing_support::clickButton(list, "RemoveBtn");
        auto yes = lookAtAndAnswerNextMessage("Yes");
        ASSERT_TRUE(testing_support::pressKey(chooser, Qt::Key_Down));
        ASSERT_TRUE(waitUntil([&] { return yes->shown; }));
        EXPECT_EQ(chooser->currentText(), "Plastics");
        EXPECT_EQ(cell(list->Grid, 0, 1), "PA6 GF30");
        std::string saved = kMetals;
        saved.erase(saved.find("Steel;S235"),
                    std::string("Steel;S235;7,85;plain;;;;x8;x9\r\n").size());
        EXPECT_EQ(Scratch::read(metals), saved);
        EXPECT_EQ(Scratch::read(plastics), kPlastics);
        done = true;
        testing_support::clickButton(list, "CancelBtn");  // nothing unsaved: no question
    });
    open->MatListBtn->click();
    EXPECT_TRUE(done);
    EXPECT_FALSE(open->MatList->isVisible());
}

// A save that fails on a full disk says why, and the list stays unsaved: Save stays enabled and the
// close asks again (Yes keeps the window open while the save fails). Once there is room again
// the same edits are saved.
TEST(MaterialListWindow, AFailedSaveKeepsTheEditsAndSaysWhy) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    testing_support::SmallDisk disk(session.scratch().path("disk"), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const auto metals = session.scratch().write("disk/Metals.mat", kMetals);
    WriteRegInteger(kKey, "#OfMatList", 1);
    WriteRegString(kKey, "MatList1", metals.string());
    OpenForm open(session);
    bool done = false;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        const ClosedAtEnd closed{list};
        list->Grid->setCurrentCell(0, 0);
        addMaterial(list, "Steel", "S355");
        ASSERT_EQ(list->list().lines().size(), 5u);
        disk.fill();

        auto failed = lookAtAndAnswerNextMessage();
        testing_support::clickButton(list, "SaveBtn");
        ASSERT_TRUE(failed->shown);
        EXPECT_EQ(failed->title, "Material Management");
        EXPECT_EQ(failed->text.toStdString(),
                  "The material list could not be saved.\n\nCannot write " + metals.string() +
                      ": No space left on device");
        EXPECT_TRUE(list->SaveBtn->isEnabled());
        EXPECT_EQ(Scratch::read(metals), kMetals);

        // Closing asks, as the edits are not saved; Yes fails again and the window stays.
        auto seen = answerInTurn({"Yes", "OK"});
        testing_support::clickButton(list, "CancelBtn");
        ASSERT_EQ(seen->size(), 2u);
        EXPECT_EQ((*seen)[0].text, "Save changes to \"Metals.mat\" ?");
        EXPECT_TRUE((*seen)[1].text.contains("No space left on device"))
            << (*seen)[1].text.toStdString();
        EXPECT_TRUE(list->isVisible());

        std::filesystem::remove(disk.folder() / ".filler");
        testing_support::clickButton(list, "SaveBtn");
        EXPECT_FALSE(list->SaveBtn->isEnabled());
        done = true;
        testing_support::clickButton(list, "CancelBtn");
    });
    open->MatListBtn->click();
    EXPECT_TRUE(done);
    EXPECT_FALSE(open->MatList->isVisible());
    std::string saved = kMetals;
    saved.insert(saved.find("Steel;Unknown"), "Steel;S355;1.5;;;;;;\r\n");
    EXPECT_EQ(Scratch::read(metals), saved);
    // No half-written file of the failed saves is left beside the list.
    for (const auto& entry : std::filesystem::directory_iterator(disk.folder()))
        EXPECT_EQ(entry.path().filename(), "Metals.mat");
}

// The other designer of the shared-list test: this test program started again, in a process of
// its own with its own settings store and temporary folder, adds a material to the list named in
// $SUBSTRO_SHARED_LIST and saves it. Run only by that test.
TEST(SharedMaterialList, DISABLED_OtherUserAddsAMaterialAndSaves) {
    const char* shared = std::getenv("SUBSTRO_SHARED_LIST");
    if (!shared) GTEST_SKIP() << "started by the shared-list test only";
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    WriteRegInteger(kKey, "#OfMatList", 1);
    WriteRegString(kKey, "MatList1", shared);
    OpenForm open(session);
    bool saved = false;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        list->Grid->setCurrentCell(2, 0);
        addMaterial(list, "Brass", "CuZn37");
        testing_support::clickButton(list, "SaveBtn");
        saved = !list->SaveBtn->isEnabled();
        testing_support::clickButton(list, "CancelBtn");
    });
    open->MatListBtn->click();
    EXPECT_TRUE(saved);
}

// Two designers open one shared list, each adds a material. The other one saves first: this one's
// Save asks before it would replace that, No (the default) keeps the other's file and offers
// "Save as..." for this list, which stays unsaved. Asked again, Yes replaces it.
TEST(SharedMaterialList, AnotherUsersSaveIsNotReplacedWithoutAsking) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto shared = session.scratch().write("shared/Metals.mat", kMetals);
    WriteRegInteger(kKey, "#OfMatList", 1);
    WriteRegString(kKey, "MatList1", shared.string());
    const auto mine = session.scratch().path("shared/Metals-mine.mat");
    OpenForm open(session);

    std::string theirs = kMetals;
    theirs += "Brass;CuZn37;1.5;;;;;;\r\n";
    std::string ours = kMetals;
    ours.insert(ours.find("Steel;Unknown"), "Steel;S355;1.5;;;;;;\r\n");
    bool done = false;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        const ClosedAtEnd closed{list};
        list->Grid->setCurrentCell(0, 0);
        addMaterial(list, "Steel", "S355");

        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        const auto log = session.scratch().path("other-user.log");
        testing_support::Child other(
            self,
            {"--gtest_filter=SharedMaterialList.DISABLED_OtherUserAddsAMaterialAndSaves",
             "--gtest_also_run_disabled_tests"},
            {.environment = {"SUBSTRO_SHARED_LIST=" + shared.string()}, .output = log});
        ASSERT_EQ(other.wait(120s), 0) << Scratch::read(log);
        ASSERT_EQ(Scratch::read(shared), theirs);

        QString defaultButton;
        auto keep = std::make_shared<testing_support::SeenMessage>();
        whenModalShows<QMessageBox>([&, keep](QMessageBox* box) {
            testing_support::expectShownWhole(box);
            if (box->defaultButton()) defaultButton = box->defaultButton()->text().remove('&');
            testing_support::keepAndAnswer(box, "No", *keep);
        });
        whenModalShows<QFileDialog>([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Save as...");
            dialog->selectFile(QString::fromStdString(mine.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        testing_support::clickButton(list, "SaveBtn");
        ASSERT_TRUE(keep->shown);
        EXPECT_EQ(keep->title, "Material Management");
        EXPECT_TRUE(keep->text.startsWith("\"Metals.mat\" was saved by someone else"))
            << keep->text.toStdString();
        EXPECT_EQ(defaultButton, "No");
        EXPECT_EQ(Scratch::read(shared), theirs);
        EXPECT_EQ(Scratch::read(mine), ours);
        EXPECT_TRUE(list->SaveBtn->isEnabled());

        auto replace = lookAtAndAnswerNextMessage("Yes");
        testing_support::clickButton(list, "SaveBtn");
        EXPECT_TRUE(replace->shown);
        EXPECT_EQ(Scratch::read(shared), ours);
        EXPECT_FALSE(list->SaveBtn->isEnabled());
        done = true;
        testing_support::clickButton(list, "CancelBtn");
    });
    open->MatListBtn->click();
    EXPECT_TRUE(done);
}

// Opened with its button, every time: the window shows its captions whole at least at its designed
// size, and the last column takes the rest of the grid's width, also after a resize. The list-path
// window opened with "Open" shows whole too.
TEST(MaterialListWindow, CaptionsWholeAndTheLastColumnFillsTheGrid) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    registerMetals(session.scratch());
    OpenForm open(session);
    const auto fillsTheGrid = [](const QTableWidget* grid) {
        return grid->columnViewportPosition(3) + grid->columnWidth(3) == grid->viewport()->width();
    };
    for (int opened = 0; opened < 2; ++opened) {
        SCOPED_TRACE(opened);
        bool checked = false;
        whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
            EXPECT_GE(list->width(), 1022);
            EXPECT_GE(list->height(), 557);
            EXPECT_EQ(list->Grid->horizontalHeaderItem(3)->text(), " Remark");
            EXPECT_TRUE(waitUntil([&] { return fillsTheGrid(list->Grid); }));
            testing_support::expectShownWhole(list);
            list->resize(list->width() + 150, list->height() + 50);
            EXPECT_TRUE(waitUntil([&] { return fillsTheGrid(list->Grid); }));
            if (opened == 0) {
                bool pathsChecked = false;
                whenModalShows<substro::FormMatListePfad>([&](substro::FormMatListePfad* paths) {
                    testing_support::expectShownWhole(paths);
                    pathsChecked = true;
                    testing_support::clickButton(paths, "CloseBtn");
                });
                EXPECT_TRUE(testing_support::clickButton(list, "OpenBtn"));
                EXPECT_TRUE(pathsChecked);
            }
            checked = true;
            testing_support::clickButton(list, "CancelBtn");
        });
        QTest::mouseClick(open->MatListBtn, Qt::LeftButton);
        EXPECT_TRUE(checked);
    }
}

// The "zephorn" edition shows the central list only; when it is missing the window says so and
// closes itself, and the body keeps its material.
TEST(MaterialListWindow, ZephornWithoutItsCentralList) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const std::string central = session.scratch().path("central/Materials.mat").string();
    WriteRegString("Tessa", "CustomerID", "Zephorn");
    WriteRegString("Tessa", "PathMatList", central);
    OpenForm open(session);
    testing_support::ModalAnswers answers;
    open->MatListBtn->click();
    EXPECT_FALSE(open->MatList->isVisible());
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].title, "Tessa Material List");
    EXPECT_EQ(answers.messages[0].text,
              QString::fromStdString("Could not found \"" + central + "\""));
    EXPECT_EQ(cell(open->Grid, 2, 1), "Alu");
    EXPECT_FALSE(open.apply()->isEnabled());
}

// The list-path window: a list is registered once whatever the letter case of its name, and the
// spreadsheet transfers work on the list selected there.
TEST(MaterialListWindow, RegisteredListsAndTheSpreadsheet) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = registerMetals(session.scratch());
    ::setenv("TESSA_EXCEL_OPENER", "", 1);  // handed-over workbooks are not opened
    OpenForm open(session);
    substro::FormMatListePfad* paths = open->MatListePfad;
    paths->refresh();

    testing_support::ModalAnswers answers;
    answers.fileAnswer =
        QString::fromStdString(session.scratch().write("other/METALS.mat", kMetals).string());
    paths->OpenNewClick();
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, "Material list with same name already exists..");
    answers.fileAnswer =
        QString::fromStdString(session.scratch().write("other/Foams.mat", kMetals).string());
    paths->OpenNewClick();
    EXPECT_EQ(open->MatList->CBMatFiles->count(), 2);
    EXPECT_EQ(paths->LBMatLists->item(1)->text(), "Foams");

    paths->LBMatLists->setCurrentRow(-1);
    paths->ExpToExcelClick();
    EXPECT_EQ(answers.messages.back().text, "Please select material list first.");
    paths->LBMatLists->setCurrentRow(0);
    paths->ImpFromExcelClick();
    EXPECT_EQ(answers.messages.back().text, "Please open an Excel Sheet first.");
    const size_t before = answers.messages.size();
    paths->ExpToExcelClick();
    EXPECT_EQ(answers.messages.size(), before);  // handed over without a word
    EXPECT_TRUE(platform::excel::Application::runningWorkbook());
    ::unsetenv("TESSA_EXCEL_OPENER");
    EXPECT_EQ(Scratch::read(metals), kMetals);

    open->close();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(ReadRegInteger(kKey, "#OfMatList", -1), 2);
    EXPECT_EQ(ReadRegString(kKey, "MatList2", ""), answers.fileAnswer.toStdString());
}

// Played as its macro plays it, under a German number format: "Fast Material Apply" shows the
// sample list at once, Return takes its first material through the designation dialog, and the
// tool ends with the PartBody's line in hs.dat, UserAbbort as the macro left it and one Escape.
TEST(SubstroSession, FastMaterialApplyHandsBackThePartBody) {
    Session session({kSubstro});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    installTreatments(session);
    const auto data = session.scratch().path("Tessa/Data");
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(kToolFolder / "data" / "MatListSample.mat",
                               data / "MatListSample.mat");
    WriteRegString("Tessa", "CurrentDataPath", data.string());
    WriteRegBool(kKey, "InstantStart", true);
    WriteRegBool("Tessa", "UserAbbort", false);  // as the macro found it
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);

    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    auto tool = session.startTool("Substro_slave", {"Substro"});
    ::unsetenv("LC_NUMERIC");
    const desktop::WindowHandle list = session.waitForDialog(*tool, 8s, "TFormMatList");
    ASSERT_NE(list, 0u);
    ASSERT_TRUE(activateAndWait(list));
    ASSERT_TRUE(pressReturnUntil(list, [&] {
        return session.waitForDialog(*tool, 100ms, "TFormModify") != 0 || !tool->running();
    }));
    const desktop::WindowHandle modify = session.waitForDialog(*tool, 8s, "TFormModify");
    ASSERT_NE(modify, 0u);
    ASSERT_TRUE(activateAndWait(modify));
    ASSERT_TRUE(pressReturnUntil(modify, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(10s), 0);

    EXPECT_EQ(Scratch::read(handBack), "Bracket\r\nMain;EN 10025 S235JR;7,85;;\r\n");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0);
    EXPECT_TRUE(ReadRegBool(kKey, "InstantStart", false));
    EXPECT_TRUE(waitUntil([] { return escapes().size() == 1; }));
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_EQ(escapes().size(), 1u);
}

// Cancelled as the user cancels it, with Escape: the file stays as the macro wrote it, UserAbbort
// is true, the settings are kept and the macro is woken once.
TEST(SubstroSession, EscapeCancelsAndWakesTheMacroOnce) {
    Session session({kSubstro});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    installTreatments(session);
    WriteRegBool("Tessa", "UserAbbort", false);
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);

    auto tool = session.startTool("Substro_slave", {"Substro"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(activateAndWait(dialog));
    desktop::postKey(dialog, kEscape);
    ASSERT_EQ(tool->wait(10s), 0);

    EXPECT_EQ(Scratch::read(handBack), kHandBack);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    EXPECT_EQ(ReadRegInteger(kKey, "Mode", -1), 2);
    EXPECT_TRUE(stored(kKey, "Top"));
    EXPECT_TRUE(waitUntil([] { return escapes().size() == 1; }));
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_EQ(escapes().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// What the user types, pastes or drops reaches the files only as the fields take it.

namespace {

using testing_support::InputPath;

const InputPath kPaths[] = {InputPath::Typed, InputPath::CtrlV, InputPath::MiddleButton,
                            InputPath::Drop};

struct Entered {
    const char* text;   // what the user enters
    const char* taken;  // what the field holds then
};

// The texts entered by each path: keys make no line breaks, pastes and drops can.
std::vector<Entered> entriesFor(InputPath path, std::vector<Entered> typed,
                                std::vector<Entered> pasted) {
    return path == InputPath::Typed ? typed : pasted;
}

std::string trace(const char* field, InputPath path, const char* text) {
    return std::string(field) + ", " + testing_support::inputPathName(path) + ": " +
           QString(text).replace("\n", "\\n").replace("\r", "\\r").toStdString();
}

// Enters the text into the dialog's field and applies; a dialog that stays open (its Apply
// refused) or a text that could not be entered is a failure, and the dialog is cancelled.
void enterAndApply(QDialog* dialog, QWidget* field, const char* text, InputPath path) {
    if (testing_support::enterText(field, text, path))
        testing_support::clickButton(dialog, "ApplyBtn");
    if (!dialog->isVisible()) return;
    ADD_FAILURE() << "the dialog stayed open";
    dialog->reject();
}

}  // namespace

// Every field of the material dialogs holds one line, whatever is pasted; those whose text becomes
// a field of the list or of the hand-back file never hold its ";".
TEST(SubstroForm, EveryFieldOfTheMaterialDialogsHoldsOneLine) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    registerMetals(session.scratch());
    WriteRegInteger(kKey, "Mode", 1);
    OpenForm open(session);
    testing_support::ModalAnswers answers;  // a refusal would otherwise wait for its OK
    std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(&*open);
    auto walk = [&](QWidget* dialog, const std::vector<QString>& refusing) {
        for (const QString& field : testing_support::expectFieldsHoldOneLine(dialog, refusing))
            walked.push_back(field);
    };
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        walk(list, {});
        list->Grid->setCurrentCell(0, 0);
        whenModalShows<substro::FormAddMat>([&](substro::FormAddMat* add) {
            walk(add, {"Group", "Designation", "Density", "Remark"});
            add->reject();
        });
        list->AddClick();
        list->Grid->setCurrentCell(0, 1);
        whenModalShows<substro::FormModify>([&](substro::FormModify* modify) {
            walk(modify, {"Designation"});
            modify->reject();
        });
        testing_support::clickButton(list, "ApplyBtn");
        if (list->isVisible()) list->CancelBtn->click();
    });
    open->Grid->setCurrentCell(0, 0);
    open->MatListBtn->click();
    whenModalShows<substro::FormCustomMat>([&](substro::FormCustomMat* custom) {
        walk(custom, {"Designation"});
        custom->reject();
    });
    open->CustomMatBtn->click();
    whenModalShows<substro::FormFakeWeight>([&](substro::FormFakeWeight* fixed) {
        walk(fixed, {"Designation"});
        fixed->reject();
    });
    QTest::mouseClick(open->FixedWeightBtn, Qt::LeftButton);
    for (const char* field : {"EditFilter", "Group", "Density", "Remark", "Tolerance", "Weight"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), field), walked.end()) << field;
}

// The list-item dialog: whatever the user enters into group, designation, density and remark, the
// registered list keeps nine fields a line and a density the check reads.
TEST(ListItemDialog, EnteredTextsReachTheListOnlyAsTheFieldsTakeThem) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = registerMetals(session.scratch());
    OpenForm open(session);
    testing_support::ModalAnswers answers;  // a refusal would otherwise wait for its OK

    struct Field {
        const char* name;
        int index;  // in the line
        std::vector<Entered> typed, pasted;
    };
    const std::vector<Entered> listTyped = {{"Test;X", "TestX"}, {"Al.Mg3", "AlMg3"}};
    const std::vector<Entered> listPasted = {{"Test;X", "TestX"}, {"Al\r\nMg3", "AlMg3"}};
    const Field fields[] = {
        {"Group", 0, listTyped, listPasted},
        {"Designation", 1, listTyped, listPasted},
        {"Density", 2, {{"1,5;x", "1.5"}, {"abc2", "2"}}, {{"1,5;x", "1.5"}, {"7\n85", "785"}}},
        {"Remark", 3, listTyped, listPasted},
    };
    int cases = 0;
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        for (const Field& field : fields) {
            for (InputPath path : kPaths) {
                for (const Entered& e : entriesFor(path, field.typed, field.pasted)) {
                    SCOPED_TRACE(trace(field.name, path, e.text));
                    list->Grid->setCurrentCell(0, 0);
                    whenModalShows<substro::FormAddMat>([&](substro::FormAddMat* add) {
                        add->Group->setEditText("Steel");
                        add->Designation->setText("S355");
                        add->Density->setText("7.85");
                        add->Remark->setText("bar");
                        QWidget* target = field.index == 0 ? static_cast<QWidget*>(add->Group)
                                                           : add->findChild<QLineEdit*>(field.name);
                        if (field.index == 0)
                            add->Group->setEditText("");
                        else
                            static_cast<QLineEdit*>(target)->clear();
                        enterAndApply(add, target, e.text, path);
                    });
                    list->AddClick();
                    list->SaveClick();
                    std::vector<std::string> line = {"Steel", "S355", "7.85", "bar"};
                    line[size_t(field.index)] = e.taken;
                    const std::string added =
                        line[0] + ";" + line[1] + ";" + line[2] + ";" + line[3] + ";;;;;\r\n";
                    std::string expected = kMetals;
                    expected.insert(expected.find("Steel;Unknown"), added);
                    EXPECT_EQ(Scratch::read(metals), expected);
                    list->UndoClick();
                    list->SaveClick();
                    ++cases;
                }
            }
        }
        list->CancelBtn->click();
    });
    open->MatListBtn->click();
    EXPECT_EQ(cases, 32);
    EXPECT_EQ(Scratch::read(metals), kMetals);
    EXPECT_TRUE(answers.messages.empty());
}

// A line read from a list keeps what it holds when the user changes it; what the user adds must
// still be what the field takes.
TEST(ListItemDialog, ModifyKeepsTheListsOwnCharactersAndRefusesNoOthers) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    const auto metals = session.scratch().write(
        "lists/Metals.mat",
        "Group;Designation;Density;Remark;;;;;\r\nSteel;DIN 1.4301;7,9;;;;;;\r\n");
    WriteRegInteger(kKey, "#OfMatList", 1);
    WriteRegString(kKey, "MatList1", metals.string());
    OpenForm open(session);
    whenModalShows<substro::FormMatList>([&](substro::FormMatList* list) {
        list->Grid->setCurrentCell(0, 0);
        whenModalShows<substro::FormAddMat>([&](substro::FormAddMat* add) {
            testing_support::expectShownWhole(add);
            EXPECT_EQ(add->Designation->text(), "DIN 1.4301");
            EXPECT_TRUE(testing_support::pressKey(add->Designation, Qt::Key_End));
            EXPECT_TRUE(testing_support::typeKeys(add->Designation, ".A"));
            testing_support::clickButton(add, "ApplyBtn");
        });
        testing_support::clickButton(list, "ModifyBtn");
        list->SaveClick();
        list->CancelBtn->click();
    });
    open->MatListBtn->click();
    EXPECT_EQ(Scratch::read(metals),
              "Group;Designation;Density;Remark;;;;;\r\nSteel;DIN 1.4301A;7.9;;;;;;\r\n");
}

// The custom material dialog: the material name that goes into hs.dat holds no ";" and no line
// break, whichever way designation, tolerance and treatment were entered. One dialog per field,
// one body per case, one hs.dat at the end.
TEST(CustomMaterialDialog, EnteredTextsReachTheHandBackOnlyAsTheFieldsTakeThem) {
    struct Field {
        const char* name;
        std::vector<Entered> typed, pasted;
        std::function<std::string(const char*)> material;  // the name with the field's text
    };
    const Field fields[] = {
        {"Designation",
         {{"Steel;9.99", "Steel9.99"}, {"Al;Mg", "AlMg"}},
         {{"Steel;9.99", "Steel9.99"}, {"Ste\r\nel", "Steel"}},
         [](const char* taken) { return std::string(taken); }},
        {"Tolerance",
         {{"0,1x;q", "0.1"}, {"0,2;", "0.2"}},
         {{"0,1x;q", "0.1"}, {"0.1\n5", "0.15"}},
         [](const char* taken) { return "Steel \u00B1" + std::string(taken); }},
        {"Treatment",
         {{"anodized;2.66", "anodized2.66"}, {"oiled;", "oiled"}},
         {{"anodized;2.66", "anodized2.66"}, {"oiled\r\nwaxed", "oiledwaxed"}},
         [](const char* taken) { return "Steel - " + std::string(taken); }},
    };
    for (const Field& field : fields) {
        std::vector<std::pair<InputPath, Entered>> cases;
        for (InputPath path : kPaths)
            for (const Entered& e : entriesFor(path, field.typed, field.pasted))
                cases.emplace_back(path, e);
        std::string handBack = "Bracket\r\n";
        for (size_t i = 0; i < cases.size(); ++i)
            handBack += "Body" + std::to_string(i) + ";None;1;1\r\n";

        Session session({});
        const auto file = session.scratch().write("temp/hs.dat", handBack);
        WriteRegInteger(kKey, "Mode", 1);
        OpenForm open(session);
        testing_support::ModalAnswers answers;  // a refusal would otherwise wait for its OK
        std::string expected = "Bracket\r\n";
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& [path, e] = cases[i];
            SCOPED_TRACE(trace(field.name, path, e.text));
            open->Grid->setCurrentCell(int(i), 0);
            whenModalShows<substro::FormCustomMat>([&](substro::FormCustomMat* custom) {
                custom->Designation->setText("Steel");
                custom->Tolerance->setEditText("0");
                custom->Treatment->setEditText("");
                custom->DensityEdit->setText("7.85");
                QWidget* target = custom->findChild<QWidget*>(field.name);
                if (auto* combo = qobject_cast<QComboBox*>(target))
                    combo->setEditText("");
                else
                    static_cast<QLineEdit*>(target)->clear();
                enterAndApply(custom, target, e.text, path);
            });
            open->CustomMatBtn->click();
            expected += "Body" + std::to_string(i) + ";" + field.material(e.taken) + ";7.85;;\r\n";
        }
        open.apply()->click();
        ASSERT_TRUE(testing_support::waitUntilEnded(*open));
        EXPECT_EQ(Scratch::read(file), platform::utf8ToCp1252(expected)) << field.name;
        EXPECT_TRUE(answers.messages.empty());
    }
}

// A treatment list line that holds a ";" is offered, but Apply refuses it instead of writing it
// into the hand-back file.
TEST(CustomMaterialDialog, ATreatmentWithASeparatorIsRefused) {
    Session session({});
    const auto file = session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    open->Modify->setTreatments({"coated;sealed", "painted"});
    whenModalShows<substro::FormCustomMat>([&](substro::FormCustomMat* custom) {
        testing_support::expectShownWhole(custom);
        custom->Treatment->setCurrentIndex(0);
        auto refused = answerNextMessage();
        testing_support::clickButton(custom, "ApplyBtn");
        EXPECT_EQ(refused->text, "The treatment cannot hold \";\" or a line break.");
        EXPECT_TRUE(custom->isVisible());
        custom->Treatment->setCurrentIndex(1);
        testing_support::clickButton(custom, "ApplyBtn");
    });
    QTest::mouseClick(open->CustomMatBtn, Qt::LeftButton);
    EXPECT_EQ(cell(open->Grid, 2, 1), "Alu - painted");
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(Scratch::read(file), "Bracket\r\nMain;Alu - painted;2.7;;\r\n");
}

namespace {

// A part with long names; the PartBody has no volume yet, so that it cannot take a fixed weight.
const char* const kWalkHandBack =
    "Rear door hinge bracket, left hand\r\n"
    "Hinge plate;X5CrNi18-10 stainless steel sheet;7,9;12,34\r\n"
    "Reinforcement rib;None;1;1\r\n"
    "Main body of the bracket[~PB~];AlMg3;2,66;0\r\n";

}  // namespace

// Substro's messages at the start and in its body dialog: the missing hand-back file, a material
// for a body that is not the PartBody, a list material without a density, a fixed weight without a
// volume, and a hand-back file that cannot be written.
TEST(Walk, SubstroBodyDialog) {
    TESSA_WALK_ONLY();
    Session session({});
    registerMetals(session.scratch());
    installTreatments(session);
    {
        std::unique_ptr<OpenForm> missing;
        tool_walk::walkMessages(
            {{"hand-back missing", [&] { missing = std::make_unique<OpenForm>(session); }}});
    }
    const auto handBack = session.scratch().write("temp/hs.dat", kWalkHandBack);
    OpenForm open(session);  // looked at as it opens
    open->Grid->setCurrentCell(0, 1);
    tool_walk::walkMessages({{"PartBody only", [&] { emit open->Grid->cellDoubleClicked(0, 1); }}});
    open->Grid->setCurrentCell(2, 1);
    tool_walk::walkMessages({{"no density",
                              [&] {
                                  chooseFromList(1);  // the designation dialog looked at too
                                  open->MatListBtn->click();
                              }},
                             {"no volume", [&] { open->FixedWeightClick(); }}});
    std::filesystem::remove(handBack);
    std::filesystem::create_directory(handBack);
    open->RemoveMatBtn->click();
    tool_walk::walkMessages({{"hand-back not written", [&] { open.apply()->click(); }}});
}

// The secondary windows: the material list window with its list-item dialog, its save dialog and
// its question about unsaved edits; the list-path window and its messages; the custom material and
// fixed weight dialogs and their refusals.
TEST(Walk, SubstroWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    session.scratch().write("temp/hs.dat", kWalkHandBack);
    const auto metals = registerMetals(session.scratch());
    installTreatments(session);
    // A registered list that is gone: the window says so when it is picked.
    WriteRegInteger(kKey, "#OfMatList", 2);
    WriteRegString(kKey, "MatList2", session.scratch().path("lists/Gone.mat").string());
    OpenForm open(session);
    ASSERT_EQ(open->Grid->currentRow(), 2);
    tool_walk::walkWindow<substro::FormMatList>(
        [&] { open->MatListBtn->click(); },
        [](substro::FormMatList* list) {
            tool_walk::walkWindow<substro::FormMatListePfad>(
                [&] { testing_support::clickButton(list, "OpenBtn"); },
                [](substro::FormMatListePfad* paths) {
                    testing_support::clickButton(paths, "CloseBtn");
                });
            tool_walk::walkWindow<substro::FormAddMat>(
                [&] { testing_support::clickButton(list, "AddBtn"); },
                [](substro::FormAddMat* add) {
                    add->Group->setEditText("");
                    tool_walk::walkMessages({{"no group", [&] { add->ApplyClick(); }}});
                    add->reject();
                });
            list->Grid->setCurrentCell(0, 0);
            testing_support::clickButton(list, "RemoveBtn");
            tool_walk::walkFileDialog([&] { testing_support::clickButton(list, "SaveAsBtn"); });
            tool_walk::walkMessages(
                {{"save changes", [&] { testing_support::clickButton(list, "CancelBtn"); }, "No"}});
        });
    tool_walk::walkWindow<substro::FormMatList>(
        [&] { open->MatListBtn->click(); },
        [&metals](substro::FormMatList* list) {
            tool_walk::walkMessages({{"list gone",
                                      [&] {
                                          list->CBMatFiles->setCurrentIndex(1);
                                          list->CBMatFilesChange();
                                      }},
                                     {"list corrupted", [&] {
                                          std::ofstream(metals, std::ios::binary)
                                              << "G;D;De;R;;;;\r\n";
                                          list->CBMatFiles->setCurrentIndex(0);
                                          list->CBMatFilesChange();
                                      }}});
            list->reject();
        });
    substro::FormMatListePfad* paths = open->MatListePfad;
    paths->refresh();
    const QString sameName =
        QString::fromStdString(session.scratch().write("other/METALS.mat", kMetals).string());
    const QString foams =
        QString::fromStdString(session.scratch().write("other/Foams.mat", kMetals).string());
    tool_walk::walkMessages(
        {{"same name",
          [&] { tool_walk::walkFileDialog([&] { paths->OpenNewClick(); }, sameName); }},
         {"remove a list",
          [&] {
              tool_walk::walkFileDialog([&] { paths->OpenNewClick(); }, foams);
              paths->LBMatLists->setCurrentRow(1);
              paths->RemoveListClick();
          },
          "Yes"},
         {"no list selected",
          [&] {
              paths->LBMatLists->setCurrentRow(-1);
              paths->ExpToExcelClick();
          }},
         {"no spreadsheet open",
          [&] {
              paths->LBMatLists->setCurrentRow(0);
              paths->ImpFromExcelClick();
          }},
         {"last list", [&] { paths->RemoveListClick(); }}});
    tool_walk::walkWindow<substro::FormCustomMat>(
        [&] { open->CustomMatBtn->click(); },
        [](substro::FormCustomMat* custom) {
            custom->DensityEdit->setText("0");
            tool_walk::walkMessages({{"density 0", [&] { custom->ApplyClick(); }}});
            custom->Designation->setText("   ");
            tool_walk::walkMessages({{"no designation", [&] { custom->ApplyClick(); }}});
            custom->reject();
        });
    open->Grid->setCurrentCell(0, 1);  // a body with a volume
    tool_walk::walkWindow<substro::FormFakeWeight>(
        [&] { open->FixedWeightClick(); },
        [](substro::FormFakeWeight* fixed) {
            fixed->Weight->clear();
            tool_walk::walkMessages({{"no weight", [&] { fixed->ApplyClick(); }}});
            fixed->reject();
        });
}
