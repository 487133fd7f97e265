// Strandveil's dialog in real windows: in this test program for what the controls do, and as the
// launcher starts it for what CATIA receives.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "myfunctions/settings.h"
#include "strandveil_form.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_form.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using testing_support::answerNextMessage;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kStrandveil = TOOL_FILES(STRANDVEIL);

using OpenForm = ToolFormUnderTest<strandveil::OptionFormTB>;

}  // namespace

TEST(StrandveilForm, StoredSurfaceLocksPlaneTickedUntilUnticked) {
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBSurface", true);
    WriteRegBool("Tessa\\xxx", "CBPlane", false);
    OpenForm open(session);
    QCheckBox* plane = open->typeBox(strandveil::Plane);
    QCheckBox* surface = open->typeBox(strandveil::Surface);
    EXPECT_TRUE(plane->isChecked());
    EXPECT_FALSE(plane->isEnabled());

    surface->click();  // unticked: "Plane" is free again and keeps its tick
    EXPECT_TRUE(plane->isChecked());
    EXPECT_TRUE(plane->isEnabled());
    plane->click();
    surface->click();  // ticked again: "Plane" follows
    EXPECT_TRUE(plane->isChecked());
    EXPECT_FALSE(plane->isEnabled());
}

TEST(StrandveilForm, NoTypeTickedShowsTheMessageAndWritesNothing) {
    Session session({});
    for (const auto& type : strandveil::kTypes)
        WriteRegBool("Tessa\\xxx", type.name, false);
    WriteRegBool("Tessa\\xxx", "CBExcept", true);  // the More options do not count
    OpenForm open(session);

    auto seen = answerNextMessage();
    open.apply()->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Error");
    EXPECT_EQ(seen->text, strandveil::kNoTypeChosen);
    EXPECT_FALSE(stored("Tessa\\xxx", "CBInWork"));
    EXPECT_FALSE(stored("Tessa\\xxx", "InstantStart"));
    EXPECT_EQ(open->state(), tooldialog::DialogState::Open);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
}

TEST(StrandveilForm, MoreCloseRefusesExceptWithoutAName) {
    Session session({});
    OpenForm open(session);
    strandveil::FormMore* more = open->moreForm();

    bool refused = false;
    std::shared_ptr<testing_support::SeenMessage> seen;
    testing_support::whenModalShows<strandveil::FormMore>([&](strandveil::FormMore* shown) {
        EXPECT_FALSE(shown->EditGeoSet->isEnabled());
        shown->CBExcept->click();
        EXPECT_TRUE(shown->EditGeoSet->isEnabled());
        // The set's name holds one line, whatever is pasted.
        EXPECT_EQ(testing_support::expectFieldsHoldOneLine(shown).size(), 1u);
        seen = answerNextMessage();
        shown->CloseBtn->click();  // refused: still open
        refused = shown->isVisible();
        shown->EditGeoSet->setText("Aux");
        shown->CloseBtn->click();
    });
    open->moreButton()->click();
    EXPECT_TRUE(refused);
    ASSERT_TRUE(seen && seen->shown);
    EXPECT_EQ(seen->title, "Error");
    EXPECT_EQ(seen->text, "Please enter a search string or uncheck the \"except\" option.");
    EXPECT_FALSE(more->isVisible());
    // The main form is on top of other windows again.
    EXPECT_TRUE(open->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    open.apply()->click();
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\xxx", "LabelExceptGeo", ""), "Aux");
    EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "CBExcept", -1), 1);
}

// The More form opened with its button shows every caption whole in this desktop's fonts, the
// stored set's name too, at least at its designed size.
TEST(StrandveilForm, MoreFormShowsItsTextsWhole) {
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBExcept", true);
    MyFunctions::WriteRegString("Tessa\\xxx", "LabelExceptGeo",
                                "Construction geometry of the left bracket, do not hide");
    OpenForm open(session);
    bool shownWhole = false;
    testing_support::whenModalShows<strandveil::FormMore>([&](strandveil::FormMore* shown) {
        EXPECT_GE(shown->width(), 385);
        EXPECT_GE(shown->height(), 143);
        testing_support::expectShownWhole(shown);
        shownWhole = true;
        shown->CloseBtn->click();
    });
    ASSERT_TRUE(testing_support::clickButton(&*open, "MoreBtn"));
    EXPECT_TRUE(shownWhole);
}

// No single-copy guard: a second start shows a second dialog beside the first; each hands CATIA
// the macro on its own Apply.
TEST(StrandveilSession, TwoCopiesRunSideBySide) {
    Session session({kStrandveil});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    auto first = session.startTool("Strandveil", {"Strandveil"});
    desktop::WindowHandle firstDialog = session.waitForDialog(*first);
    ASSERT_NE(firstDialog, 0u);
    auto second = session.startTool("Strandveil", {"Strandveil"});
    desktop::WindowHandle secondDialog = session.waitForDialog(*second);
    ASSERT_NE(secondDialog, 0u);
    EXPECT_TRUE(first->running());

    ASSERT_TRUE(activateAndWait(secondDialog));
    ASSERT_TRUE(pressReturnUntil(secondDialog, [&] { return !second->running(); }));
    ASSERT_TRUE(activateAndWait(firstDialog));
    ASSERT_TRUE(pressReturnUntil(firstDialog, [&] { return !first->running(); }));
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 2u);
    for (const auto& macro : macros)
        EXPECT_EQ(macro.value("content").toString().toStdString(),
                  expectedPlainCopy(kStrandveil.plain));
    EXPECT_EQ(ReadRegInteger("Tessa\\Strandveil", "CBPoint", -1), 1);
    EXPECT_EQ(ReadRegInteger("Tessa\\Strandveil", "CBSurface", -1), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0);
}

// The dialog, its More form with a long set name, the More form's refusal of "except" without a
// name, and the dialog's refusal when no type is ticked.
TEST(Walk, StrandveilWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBExcept", true);
    MyFunctions::WriteRegString("Tessa\\xxx", "LabelExceptGeo",
                                "Construction geometry of the left bracket, do not hide");
    OpenForm open(session);  // looked at as it opens
    tool_walk::walkWindow<strandveil::FormMore>(
        [&] { open->moreButton()->click(); },
        [](strandveil::FormMore* shown) {
            const QString name = shown->EditGeoSet->text();
            shown->EditGeoSet->clear();
            tool_walk::walkMessages({{"except without a name", [&] { shown->CloseBtn->click(); }}});
            shown->EditGeoSet->setText(name);
            shown->CloseBtn->click();
        });
    for (int type = 0; type < strandveil::kTypeCount; ++type)
        open->typeBox(strandveil::Type(type))->setChecked(false);
    tool_walk::walkMessages({{"no type ticked", [&] { open.apply()->click(); }}});
}
