// Struktonrun in real windows: in this process with small stand-ins for the carried programs
// (options, layouts, the folders Apply fills), and started from the staged Tools folder as the
// launcher starts it, against the CATIA stand-in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include "myfunctions/settings.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "struktonrun_form.h"
#include "testing/display.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace tool_session;
using namespace struktonrun;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;
using testing_support::Child;
using testing_support::clickButton;
using testing_support::Scratch;
using testing_support::waitUntil;
using testing_support::waitUntilEnded;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

Names filesIn(const fs::path& folder) {
    Names names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const Names kUnpacked = {"Meshflip", "Strukton", "comppic.jpg", "densilook", "meshpress"};

// A fresh product root for the dialog of that layout.
void startAs(const char* currentRegKey, const std::string& customerId = "") {
    resetProductRoot("");
    WriteRegString("Tessa", "CurrentRegKey", currentRegKey);
    if (!customerId.empty()) WriteRegString("Tessa", "CustomerID", customerId);
}

}  // namespace

// Apply with every data choice, with and without the velmora edition: both folders hold exactly
// what the run needs, the old export is gone, and the options are stored.
TEST(StruktonrunDialog, ApplyFillsBothFolders) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    const fs::path working = session.scratch().temp() / "-BOMtemp";
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    const char* formats[] = {"RBtnv5native", "RBstl", "RBtn3dxml", "RBtnvzk3d"};
    for (bool data3D : {false, true}) {
        for (const char* format : formats) {
            for (bool velmora : {false, true}) {
                SCOPED_TRACE(std::string(data3D ? "3D " : "no 3D ") + format +
                             (velmora ? " velmora" : ""));
                startAs("Struktonrun", velmora ? "velmora" : "other");
                session.scratch().write("temp/-BOMtemp/Strukton.dat", "old export");
                auto form = testing_support::showToolDialog<OptionFormTB>({});
                ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
                form->CBox3DData->setChecked(data3D);
                form->findChild<QRadioButton*>(format)->setChecked(true);
                ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
                ASSERT_TRUE(waitUntilEnded(*form));

                EXPECT_EQ(filesIn(unpack), kUnpacked);
                Names expected = {"BOMNotLocked.vzk", "pictorama"};
                if (data3D && format == formats[1]) expected.push_back("facetraviewer");
                if (data3D && format == formats[2]) {
                    expected.push_back("Solidscope");
                    expected.push_back("solidscope.ttf");
                }
                if (velmora) {
                    expected.push_back("logo1.bmp");
                    expected.push_back("logo2.bmp");
                }
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(filesIn(working), expected);
                EXPECT_EQ(fs::file_size(working / "BOMNotLocked.vzk"), 0u);

                const Options stored = readOptions("Tessa\\xxx");
                EXPECT_EQ(stored, form->shownOptions());
                EXPECT_EQ(stored.data3D, data3D);
                EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0);
                EXPECT_TRUE(tool_session::stored("Tessa\\xxx", "InstantStart"));
            }
        }
    }
    // The programs are found by the names Strukton and the macro give them (the last run
    // wrote no viewer but the picture viewer).
    EXPECT_TRUE(platform::shell::resolveProgram(working / "pictorama.exe"));
    EXPECT_FALSE(platform::shell::resolveProgram(working / "facetraviewer.exe"));
    EXPECT_TRUE(platform::shell::resolveProgram(unpack / "Strukton.exe"));
}

TEST(StruktonrunDialog, OptionsAreReadWithTheirDefaultsAndRadiosFollowTheirBoxes) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    startAs("Struktonrun");
    auto form = testing_support::showToolDialog<OptionFormTB>({});
    EXPECT_EQ(form->shownOptions(), Options{});
    EXPECT_EQ(form->windowTitle(), "Strukton");
    EXPECT_TRUE(form->DataGroup->isVisible());
    EXPECT_FALSE(form->ViewModeGroup->isVisible());
    EXPECT_FALSE(form->RBtnvzk3d->isVisible());
    EXPECT_FALSE(form->CBKorvex->isVisible());
    EXPECT_EQ(form->height(), 293);
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbbort", false));

    EXPECT_TRUE(form->RBstl->isEnabled());
    EXPECT_FALSE(form->RBtnDescription->isEnabled());
    QTest::mouseClick(form->CBox3DData, Qt::LeftButton);
    QTest::mouseClick(form->CBoxComment, Qt::LeftButton);
    for (QRadioButton* button : {form->RBtnv5native, form->RBstl, form->RBtn3dxml})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(form->RBtnDescription->isEnabled());
    EXPECT_TRUE(form->RBtnNomenclature->isEnabled());
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_FALSE(tool_session::stored("Tessa\\xxx", "3DData"));  // closed, not applied
}

// Started as Struktonview: the view-mode group instead of the data group; its choice lands in
// the key Struktonview, where Strukton reads it.
TEST(StruktonrunDialog, StruktonviewLayoutStoresMultiBom) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    startAs("Struktonview");
    auto form = testing_support::showToolDialog<OptionFormTB>({"Struktonview", "OptionStart"});
    EXPECT_FALSE(form->DataGroup->isVisible());
    EXPECT_TRUE(form->ViewModeGroup->isVisible());
    EXPECT_EQ(form->height(), 285);
    EXPECT_TRUE(form->RBSingleBOM->isChecked());
    QTest::mouseClick(form->RBMultiBOM, Qt::LeftButton);
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_TRUE(ReadRegBool("Tessa\\Struktonview", "MultiBOM", false));
    EXPECT_FALSE(ReadRegBool("Tessa\\Struktonview", "SingleBOM", true));
}

// The Strukton that Apply unpacks for this user, while it runs, holds Apply back with nothing
// written; a program of that name started from anywhere else (another install, another user's
// temporary folder) does not.
TEST(StruktonrunDialog, TheUnpackedStruktonRunningBlocksApply) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    startAs("Struktonrun");
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    {
        Child strukton(testing_support::idleProgramNamed(unpack, "Strukton"), {"300"});
        ASSERT_TRUE(waitUntil([] { return struktonRunning(); }));
        auto form = testing_support::showToolDialog<OptionFormTB>({});
        auto seen = testing_support::answerNextMessage();
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntil([&] { return seen->shown; }));
        EXPECT_EQ(seen->title, "Strukton");
        EXPECT_EQ(seen->text, "Please close all open \"Strukton\" windows first!");
        EXPECT_EQ(seen->icon, QMessageBox::Information);
        EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
        EXPECT_FALSE(tool_session::stored("Tessa\\xxx", "3DData"));
        EXPECT_TRUE(ReadRegBool("Tessa", "UserAbbort", false));
        EXPECT_FALSE(fs::exists(session.scratch().temp() / "-BOMtemp"));
        EXPECT_EQ(filesIn(unpack), Names{"Strukton"});
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
    const fs::path elsewhere =
        testing_support::idleProgramNamed(session.scratch().path("programs"), "Strukton");
    Child other(elsewhere, {"300"});
    ASSERT_TRUE(
        waitUntil([&] { return platform::process::programPath(other.pid()) == elsewhere; }));
    EXPECT_FALSE(struktonRunning());
    auto form = testing_support::showToolDialog<OptionFormTB>({});
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_TRUE(tool_session::stored("Tessa\\xxx", "3DData"));
    EXPECT_EQ(filesIn(unpack), kUnpacked);
}

// A converter still running from the unpack folder is replaced by the carried one.
TEST(StruktonrunDialog, ARunningConverterIsReplaced) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    startAs("Struktonrun");
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    Child converter(testing_support::idleProgramNamed(unpack, "Meshflip"), {"300"});
    ASSERT_TRUE(waitUntil([&] { return converter.running(); }));
    auto form = testing_support::showToolDialog<OptionFormTB>({});
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_TRUE(converter.running());
    EXPECT_EQ(Scratch::read(unpack / "Meshflip"), Scratch::read(MESHFLIP_PROGRAM));
    EXPECT_EQ(filesIn(unpack), kUnpacked);
}

// "Open App": Strukton alone is unpacked and started without arguments; no option is written
// and the abort flag stays set.
TEST(StruktonrunDialog, OpenAppStartsStruktonFromTheUnpackFolder) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    startAs("Struktonrun");
    auto form = testing_support::showToolDialog<OptionFormTB>({});
    ASSERT_TRUE(clickButton(form.get(), "BitBtn1"));
    ASSERT_TRUE(waitUntilEnded(*form));
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    EXPECT_EQ(filesIn(unpack), Names{"Strukton"});
    EXPECT_EQ(Scratch::read(unpack / "Strukton"), Scratch::read(STAND_IN_PROGRAM));
    EXPECT_FALSE(tool_session::stored("Tessa\\xxx", "3DData"));
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbbort", false));
    EXPECT_TRUE(tool_session::stored("Tessa\\xxx", "Top"));
    EXPECT_FALSE(fs::exists(session.scratch().temp() / "-BOMtemp"));
}

// From the staged Tools folder, as the launcher starts it: Apply fills both folders with the
// programs as built, and CATIA gets the macro.
TEST(StruktonrunProgram, ApplyUnpacksTheRunAndHandsTheMacroToCatia) {
    Session session({TOOL_FILES(STRUKTONRUN)});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegString("Tessa", "CurrentRegKey", "Struktonrun");
    WriteRegBool("Tessa\\Struktonrun", "stl", true);
    WriteRegBool("Tessa\\Struktonrun", "v5native", false);
    auto tool = session.startTool("Struktonrun", {"Struktonrun"});
    const auto dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(platform::desktop::windowInfo(dialog)->caption, "Strukton");
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(STRUKTONRUN_PLAIN));

    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    const fs::path working = session.scratch().temp() / "-BOMtemp";
    EXPECT_EQ(filesIn(unpack), kUnpacked);
    EXPECT_EQ(filesIn(working), (Names{"BOMNotLocked.vzk", "facetraviewer", "pictorama"}));
    EXPECT_EQ(Scratch::read(unpack / "Strukton"), Scratch::read(STRUKTON_PROGRAM));
    EXPECT_EQ(Scratch::read(unpack / "Meshflip"), Scratch::read(MESHFLIP_PROGRAM));
    EXPECT_EQ(Scratch::read(unpack / "densilook"), Scratch::read(DENSILOOK_PROGRAM));
    EXPECT_EQ(Scratch::read(working / "pictorama"), Scratch::read(PICTORAMA_PROGRAM));
#ifdef FACETRAVIEWER_PROGRAM
    EXPECT_EQ(Scratch::read(working / "facetraviewer"), Scratch::read(FACETRAVIEWER_PROGRAM));
#else
    // The viewer not in this build says so when Strukton starts it.
    Child viewer(working / "facetraviewer", {}, {{}, false, session.scratch().path("v")});
    EXPECT_EQ(viewer.wait(10s), 1);
    EXPECT_NE(Scratch::read(session.scratch().path("v")).find("not built yet"), std::string::npos);
#endif
    // Runnable from there: the converter answers its usage.
    Child meshpress(unpack / "meshpress", {"--help"}, {{}, false, session.scratch().path("o")});
    EXPECT_EQ(meshpress.wait(10s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0);
}

// InstantStart: the macro runs at once and nothing is unpacked; an options-only start unpacks
// but hands no macro over.
TEST(StruktonrunProgram, InstantStartAndOptionStart) {
    Session session({TOOL_FILES(STRUKTONRUN)});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegString("Tessa", "CurrentRegKey", "Struktonrun");
    WriteRegBool("Tessa\\Struktonrun", "InstantStart", true);
    auto instant = session.startTool("Struktonrun", {"Struktonrun"});
    ASSERT_EQ(instant->wait(10s), 0);
    EXPECT_EQ(session.waitForMacros(1).size(), 1u);
    EXPECT_FALSE(fs::exists(session.scratch().temp() / "-OldVZKStuff"));
    EXPECT_FALSE(fs::exists(session.scratch().temp() / "-BOMtemp"));

    session.clearRecord();
    WriteRegBool("Tessa", "GUIOnly", true);
    auto options = session.startTool("Struktonrun", {"Struktonrun", "OptionStart"});
    const auto dialog = session.waitForDialog(*options);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !options->running(); }));
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_EQ(filesIn(session.scratch().temp() / "-OldVZKStuff"), kUnpacked);

    // Without a settings key the options go to "xxx" and no macro is handed over either.
    WriteRegBool("Tessa", "GUIOnly", false);
    auto unnamed = session.startTool("Struktonrun", {});
    const auto unnamedDialog = session.waitForDialog(*unnamed);
    ASSERT_NE(unnamedDialog, 0u);
    ASSERT_TRUE(pressReturnUntil(unnamedDialog, [&] { return !unnamed->running(); }));
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_TRUE(tool_session::stored("Tessa\\xxx", "3DData"));
}

// Struktonview finds its own macro; one copy runs under either name.
TEST(StruktonrunProgram, StruktonviewRunsItsMacroAndSharesTheGuard) {
    const ToolFiles view{STRUKTONVIEW_PROGRAM, STRUKTONVIEW_MACRO, STRUKTONRUN_PLAIN};
    Session session({TOOL_FILES(STRUKTONRUN), view});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegString("Tessa", "CurrentRegKey", "Struktonview");
    auto tool = session.startTool("Struktonview", {"Struktonview"});
    const auto dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    auto second = session.startTool("Struktonrun", {"Struktonrun"});
    EXPECT_EQ(second->wait(10s), 0);
    EXPECT_TRUE(tool->running());
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_NE(macros[0].value("path").toString().indexOf("tmp.catscript"), -1)
        << macros[0].value("path").toString().toStdString();
    EXPECT_TRUE(ReadRegBool("Tessa\\Struktonview", "SingleBOM", false));
}

// The window walk: the dialog in both layouts, and its two messages: a Strukton of the run still
// open at Apply, and "Open App" where Strukton cannot be unpacked.
TEST(Walk, StruktonrunWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    struct Layout {
        const char* key;
        QStringList arguments;
    };
    for (const Layout& layout :
         {Layout{"Struktonrun", {}}, Layout{"Struktonview", {"Struktonview", "OptionStart"}}}) {
        startAs(layout.key);
        auto form = testing_support::showToolDialog<OptionFormTB>(layout.arguments);
        testing_support::expectShownWhole(form.get(), std::string("Strukton as ") + layout.key);
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
    startAs("Struktonrun");
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    {
        Child strukton(testing_support::idleProgramNamed(unpack, "Strukton"), {"300"});
        ASSERT_TRUE(waitUntil([] { return struktonRunning(); }));
        auto form = testing_support::showToolDialog<OptionFormTB>({});
        auto seen = testing_support::answerNextMessage();
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntil([&] { return seen->shown; }));
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
    // A file where the unpack folder belongs.
    fs::remove_all(unpack);
    session.scratch().write("temp/-OldVZKStuff", "no folder");
    auto form = testing_support::showToolDialog<OptionFormTB>({});
    auto seen = testing_support::answerNextMessage();
    ASSERT_TRUE(clickButton(form.get(), "BitBtn1"));
    ASSERT_TRUE(waitUntil([&] { return seen->shown; }));
    EXPECT_TRUE(seen->text.startsWith("Strukton could not be started: "))
        << seen->text.toStdString();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    // The one application of the program, which the harness's helpers use as well.
    testing_support::testApplication();
    return RUN_ALL_TESTS();
}
