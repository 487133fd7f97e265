// Borderfit in real windows against the CATIA stand-in and its active sheet: in this process for
// the preset from the sheet and the user's picks, and started as the launcher starts it for what
// CATIA gets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "borderfit_form.h"
#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace tool_session;
using borderfit::OptionFormTB;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using testing_support::clickButton;
using testing_support::waitUntil;
using testing_support::waitUntilEnded;
namespace desktop = platform::desktop;

namespace {

const char* kKey = "Tessa\\Borderfit";
const QStringList kOptionStart = {"Borderfit", "OptionStart"};

// The stand-in's state: a drawing with its active sheet, or no active document.
void writeSheet(const Session& session, double height, double width, bool active = true) {
    const QJsonObject state{
        {"documents", QJsonArray{QJsonObject{{"name", "Frame.CATDrawing"},
                                             {"fullName", "/work/Frame.CATDrawing"}}}},
        {"activeDocument", active ? 1 : 0},
        {"activeSheet", QJsonObject{{"paperHeight", height}, {"paperWidth", width}}}};
    session.scratch().write("state.json", QJsonDocument(state).toJson().toStdString());
}

// The dialog once it has asked CATIA.
std::unique_ptr<OptionFormTB> showAsked() {
    auto form = testing_support::showToolDialog<OptionFormTB>(kOptionStart);
    EXPECT_TRUE(waitUntil([&] { return !form->CallCATFunction.isActive(); }));
    return form;
}

}  // namespace

// The active sheet's paper size presets the lists; Apply writes what they show.
TEST(BorderfitDialog, ActiveSheetPresetsTheLists) {
    Session session({});
    writeSheet(session, 297, 420);
    ASSERT_TRUE(session.startCatia({"--state", session.scratch().path("state.json").string()}));
    ASSERT_TRUE(session.startLauncher());
    struct Case {
        double height, width;
        bool active;
        const char *sheet, *oversize;
        bool oversizeEnabled;
        const char *sheetSize, *overSize;  // written; "-" for empty
    };
    const Case cases[] = {
        {841, 2972, true, "DIN A0", "150%", true, "A0", " 150%"},
        {841, 5945, true, "DIN A0", "", true, "A0", "-"},  // no entry: nothing selected
        {841, 5910, true, "DIN A0", "400%", true, "A0", " 400%"},
        {840.9999, 1189.2, true, "DIN A0", "", true, "A0", "-"},
        {297, 420, true, "DIN A3", "", false, "A3", "-"},
        {297, 2972, true, "DIN A3", "", false, "A3", "-"},
        {594, 841, true, "DIN A1", "", false, "A1", "-"},
        {210, 297, true, "", "", false, "-", "-"},
        {841, 2972, false, "", "", false, "-", "-"},  // no active document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " active " << c.active);
        resetProductRoot("");
        writeSheet(session, c.height, c.width, c.active);
        auto form = showAsked();
        EXPECT_EQ(form->CBSheetSize->currentText(), c.sheet);
        EXPECT_EQ(form->CBOversize->currentText(), c.oversize);
        EXPECT_EQ(form->CBOversize->isEnabled(), c.oversizeEnabled);
        if (std::string(c.oversize).empty() && c.width == 5945) {
            EXPECT_EQ(form->CBOversize->currentIndex(), -1);
        }
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntilEnded(*form));
        EXPECT_EQ(ReadRegString(kKey, "SheetSize", "-"), c.sheetSize);
        EXPECT_EQ(ReadRegString(kKey, "OverSize", "-"), c.overSize);
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 0);
    }
}

TEST(BorderfitDialog, WithoutCatiaNothingIsPreset) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    testing_support::ModalAnswers answers;
    auto form = showAsked();
    EXPECT_EQ(form->CBSheetSize->currentIndex(), -1);
    EXPECT_FALSE(form->CBOversize->isEnabled());
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "SheetSize", "-"), "-");
    EXPECT_TRUE(answers.messages.empty());  // no message of its own
}

// The user's picks: away from DIN A0 the oversize goes empty and disabled; on DIN A0 it is
// written with a blank in front.
TEST(BorderfitDialog, UserPicksSizes) {
    Session session({});
    writeSheet(session, 841, 3567);
    ASSERT_TRUE(session.startCatia({"--state", session.scratch().path("state.json").string()}));
    ASSERT_TRUE(session.startLauncher());

    auto form = showAsked();
    ASSERT_EQ(form->CBOversize->currentText(), "200%");
    QTest::keyClick(form->CBSheetSize, Qt::Key_Up);
    QTest::keyClick(form->CBSheetSize, Qt::Key_Up);
    EXPECT_EQ(form->CBSheetSize->currentText(), "DIN A2");
    EXPECT_FALSE(form->CBOversize->isEnabled());
    EXPECT_EQ(form->CBOversize->currentIndex(), 0);
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "SheetSize", "-"), "A2");
    EXPECT_EQ(ReadRegString(kKey, "OverSize", "-"), "-");

    form = showAsked();
    QTest::keyClick(form->CBOversize, Qt::Key_Home);
    QTest::keyClick(form->CBOversize, Qt::Key_Down);
    EXPECT_EQ(form->CBOversize->currentText(), "50%");
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "SheetSize", "-"), "A0");
    EXPECT_EQ(ReadRegString(kKey, "OverSize", "-"), " 50%");
}

TEST(BorderfitDialog, StoredSizeIsOnlyRead) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger(kKey, "Width", 320);
    WriteRegInteger(kKey, "Height", 150);
    auto form = showAsked();
    EXPECT_EQ(form->size(), QSize(320, 150));
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegInteger(kKey, "Width", 0), 320);
    EXPECT_EQ(ReadRegInteger(kKey, "Height", 0), 150);
    EXPECT_TRUE(stored(kKey, "Top"));
}

// As the launcher starts it: the preset from the sheet goes to the macro unchanged.
TEST(BorderfitProgram, HandsCatiaTheSheetItFound) {
    const ToolFiles borderfit = TOOL_FILES(BORDERFIT);
    Session session({borderfit});
    writeSheet(session, 841, 2972);
    ASSERT_TRUE(session.startCatia({"--state", session.scratch().path("state.json").string()}));
    ASSERT_TRUE(session.startLauncher());
    auto tool = session.startTool("Borderfit", {"Borderfit"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(desktop::windowInfo(dialog)->caption, "Borderfit");
    // Apply once CATIA has told the sheet's width, the last thing the dialog asks.
    ASSERT_TRUE(waitUntil([] {
        for (const QJsonObject& call : catia_host::readEvents("automation"))
            if (call.value("get").toString().endsWith("GetPaperWidth")) return true;
        return false;
    }));
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    const std::vector<QJsonObject> macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(borderfit.plain));
    EXPECT_EQ(ReadRegString(kKey, "SheetSize", ""), "A0");
    EXPECT_EQ(ReadRegString(kKey, "OverSize", ""), " 150%");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 0);
    EXPECT_FALSE(stored(kKey, "Width"));
}

// The dialog with a DIN A0 sheet's sizes and its oversizes offered; it shows no message of its own.
TEST(Walk, BorderfitWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    writeSheet(session, 841, 2972);
    ASSERT_TRUE(session.startCatia({"--state", session.scratch().path("state.json").string()}));
    ASSERT_TRUE(session.startLauncher());
    auto form = showAsked();  // looked at as it opens
    testing_support::expectShownWhole(form.get(), "Borderfit with a sheet");
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
