// Meshbake_slave in real windows against the CATIA stand-in: in this process for its options and
// checks, and started as its macro starts it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "meshbake_form.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/shell.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace meshbake;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;
using testing_support::clickButton;
using testing_support::Scratch;
using testing_support::waitUntilEnded;
namespace desktop = platform::desktop;
namespace fs = std::filesystem;

namespace {

const char* kKey = "Tessa\\Meshbake";
const QStringList kStart = {"Meshbake"};

QColor pathColour(const OptionFormTB& form) {
    return form.STLPath->palette().color(QPalette::Base);
}

const char* kStl = R"(solid bracket
facet normal 0 0 1
 outer loop
  vertex 0 0 0
  vertex 1 0 0
  vertex 0 1 0
 endloop
endfacet
endsolid bracket
)";

}  // namespace

TEST(MeshbakeDialog, FirstStartShowsTheDefaults) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    EXPECT_EQ(form->windowTitle(), "Meshbake");
    EXPECT_TRUE(form->RBBinary->isChecked());
    EXPECT_FALSE(form->RBAscii->isChecked());
    EXPECT_FALSE(form->RBVZK3D->isChecked());
    EXPECT_TRUE(form->CBSameAsSource->isChecked());
    EXPECT_FALSE(form->STLPath->isEnabled());
    EXPECT_EQ(pathColour(*form), QColor(Qt::white));
    EXPECT_FALSE(form->SaveBtn->isVisible());
    EXPECT_TRUE(form->InactiveBtn->isVisible());
    EXPECT_FALSE(form->InactiveBtn->isEnabled());
    EXPECT_EQ(form->EditDocName->text(), " Error reading document name!");
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbbort", false));
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbort", false));

    QTest::mouseClick(form->CBSameAsSource, Qt::LeftButton);
    EXPECT_TRUE(form->STLPath->isEnabled());
    EXPECT_EQ(pathColour(*form), QColor(244, 247, 245));
    EXPECT_TRUE(form->SaveBtn->isVisible());
    EXPECT_FALSE(form->InactiveBtn->isVisible());  // the folder button takes its place
    // The destination holds one line, whatever is pasted.
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.get()).size(), 1u);
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

TEST(MeshbakeDialog, DocumentNameShowsWithoutItsExtension) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    for (const auto& [stored, shown] :
         std::vector<std::pair<const char*, const char*>>{{"Bracket.CATPart", "Bracket"},
                                                          {"Base.plate.CATPart", "Base.plate"},
                                                          {"Hub", "Hub"}}) {
        WriteRegString(kKey, "DocumentName", stored);
        auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
        EXPECT_EQ(form->EditDocName->text(), shown);
        EXPECT_TRUE(form->EditDocName->isReadOnly());
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
}

// A destination that does not exist: the field turns red, the message says so, nothing is
// written and the dialog stays; typing clears the mark.
TEST(MeshbakeDialog, MissingDestinationIsMarkedAndNothingWritten) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
    QTest::mouseClick(form->CBSameAsSource, Qt::LeftButton);
    form->STLPath->setText(QString::fromStdString(session.scratch().path("nowhere").string()));
    auto seen = testing_support::answerNextMessage();
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen->shown; }));
    EXPECT_EQ(seen->title, "Error!");
    EXPECT_EQ(seen->text, "Please select a valid destination path.");
    EXPECT_EQ(pathColour(*form), QColor(255, 81, 81));
    EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
    EXPECT_FALSE(stored(kKey, "Binary"));
    EXPECT_FALSE(fs::exists(resources::unpackFolder()));

    QTest::keyClicks(form->STLPath, "x");
    EXPECT_EQ(pathColour(*form), QColor(244, 247, 245));
    form->STLPath->setText(QString::fromStdString(session.scratch().root().string()));
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "STLPath", ""), session.scratch().root().string());
    EXPECT_FALSE(ReadRegBool(kKey, "SameAsSource", true));
}

// "Same directory" with an empty field: the converters are unpacked as built and convert from
// there, the options are stored, and the macro is woken once.
TEST(MeshbakeDialog, ApplyUnpacksTheConvertersAndStoresTheOptions) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    session.clearRecord();
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
    QTest::mouseClick(form->RBVZK3D, Qt::LeftButton);
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));

    const fs::path folder = resources::unpackFolder();
    EXPECT_EQ(Scratch::read(folder / "Meshflip"), Scratch::read(MESHFLIP_PROGRAM));
    EXPECT_EQ(Scratch::read(folder / "meshpress"), Scratch::read(MESHPRESS_PROGRAM));
    for (const char* name : {"Meshflip.exe", "meshpress.exe"})
        EXPECT_TRUE(platform::shell::resolveProgram(folder / name)) << name;
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 0);
    EXPECT_FALSE(ReadRegBool(kKey, "Binary", true));
    EXPECT_FALSE(ReadRegBool(kKey, "Ascii", true));
    EXPECT_TRUE(ReadRegBool(kKey, "Vzk3d", false));
    EXPECT_TRUE(ReadRegBool(kKey, "SameAsSource", false));
    EXPECT_TRUE(stored(kKey, "Top"));
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);

    // The unpacked Meshflip converts from its fresh folder.
    const fs::path stl = session.scratch().write("export/Bracket.stl", kStl);
    testing_support::Child meshflip(
        folder / "Meshflip",
        {stl.string(), session.scratch().temp().string(), session.scratch().root().string()});
    EXPECT_EQ(meshflip.wait(10s), 0);
    EXPECT_TRUE(fs::exists(session.scratch().path("Bracket.vzk3d")));
}

TEST(MeshbakeDialog, CancelWakesTheMacroOnceWithTheAbortFlagSet) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    session.clearRecord();
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
    ASSERT_TRUE(clickButton(form.get(), "CancelBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 1);
    EXPECT_FALSE(stored(kKey, "Binary"));
    EXPECT_FALSE(fs::exists(resources::unpackFolder()));
}

// The folder browser takes the dialog off the top while it shows; it is back on top afterwards,
// also when the browse was cancelled.
TEST(MeshbakeDialog, BackOnTopAfterTheFolderBrowse) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);
    QTest::mouseClick(form->CBSameAsSource, Qt::LeftButton);
    for (const QString& answer : {QString(), QString::fromStdString(session.scratch().root())}) {
        testing_support::ModalAnswers answers;
        bool onTopWhileBrowsing = true;
        answers.whileShowing = [&](QWidget*) {
            onTopWhileBrowsing = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        };
        answers.fileAnswer = answer;
        form->SaveBtnClick();
        EXPECT_FALSE(onTopWhileBrowsing);
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Cancelled: the field stays as it was; chosen: it holds a folder (which one the file
        // dialog's own model settles on is its business).
        EXPECT_EQ(form->STLPath->text().isEmpty(), answer.isEmpty());
    }
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

// As the export macro starts it, without the launcher's bar: it ends at once and still wakes the
// macro, which finds the abort flag set.
TEST(MeshbakeProgram, WithoutTheLauncherItStillWakesTheMacro) {
    Session session({ToolFiles{MESHBAKE_SLAVE_PROGRAM, {}, {}}});
    ASSERT_TRUE(session.startCatia());
    session.clearRecord();
    auto tool = session.startTool("Meshbake_slave", {"Meshbake"});
    ASSERT_EQ(tool->wait(8s), 0);
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 1);
    EXPECT_FALSE(stored(kKey, "Top"));
    EXPECT_FALSE(fs::exists(resources::unpackFolder()));
}

// The dialog as a user sees it with an export folder of their own, its folder browser there, and
// its one refusal: a destination that does not exist.
TEST(Walk, MeshbakeWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    const fs::path exports = session.scratch().path("Projects/Rear axle bracket/STL export");
    for (const char* revision : {"Rev A", "Rev B - customer review"})
        fs::create_directories(exports / revision);
    WriteRegString(kKey, "DocumentName", "Rear axle bracket - machined.CATPart");
    WriteRegBool(kKey, "Binary", false);
    WriteRegBool(kKey, "Ascii", true);
    WriteRegBool(kKey, "SameAsSource", false);
    WriteRegString(kKey, "STLPath", exports.string());
    auto form = testing_support::showToolDialog<OptionFormTB>(kStart);  // looked at as it opens
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    ASSERT_TRUE(form->SaveBtn->isVisible());
    tool_walk::walkFileDialog([&] { QTest::mouseClick(form->SaveBtn, Qt::LeftButton); }, {},
                              "folder browser");
    tool_walk::walkMessages({{"no destination", [&] {
                                  form->STLPath->setText(
                                      QString::fromStdString((exports / "Rev C").string()));
                                  clickButton(form.get(), "ApplyBtn");
                              }}});
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();  // as the program does
    return RUN_ALL_TESTS();
}
