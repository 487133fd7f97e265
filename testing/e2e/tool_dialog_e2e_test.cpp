// Slotmark and Purgeon started as the launcher starts them, on the test's X server, against the
// CATIA stand-in: what CATIA receives, and what ends up in the registry store.

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/tool_session.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kSlotmark = TOOL_FILES(SLOTMARK);
const ToolFiles kPurgeon = TOOL_FILES(PURGEON);

// Nothing to remove ticked: Purgeon's Apply refuses it with a message.
void storeEmptyPurgeonChoice() {
    for (const char* name : {"CBLine", "CBPoint", "CBPlane", "CBSketch", "CBAxis", "CBEmptyBody",
                             "CBEmptyGeoSet", "CBSurface"})
        WriteRegBool("Tessa\\Purgeon", name, false);
}

}  // namespace

TEST(ToolDialogEndToEnd, FullVariantBringsCatiaToFrontPurgeonDoesNot) {
    Session session({kSlotmark, kPurgeon});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    const desktop::Rect screen = desktop::primaryScreen();

    WriteRegBool("Tessa\\Purgeon", "InstantStart", true);
    auto purgeon = session.startTool("Purgeon", {"Purgeon"});
    ASSERT_EQ(purgeon->wait(10s), 0);
    ASSERT_EQ(session.waitForMacros(1).size(), 1u);
    EXPECT_LT(desktop::windowRect(session.catiaWindow())->width, screen.width);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
    EXPECT_EQ(session.macros()[0].value("content").toString().toStdString(),
              expectedPlainCopy(kPurgeon.plain));

    WriteRegBool("Tessa\\Slotmark", "InstantStart", true);
    auto slotmark = session.startTool("Slotmark", {"Slotmark"});
    ASSERT_EQ(slotmark->wait(10s), 0);
    ASSERT_EQ(session.waitForMacros(2).size(), 2u);
    // A window manager maximises and focuses in its own time.
    EXPECT_TRUE(waitUntil([&] {
        const auto rect = desktop::windowRect(session.catiaWindow());
        return rect && rect->width == desktop::workArea().width;
    }));
    EXPECT_TRUE(waitUntil([&] { return desktop::foregroundWindow() == session.catiaWindow(); }));
}

TEST(ToolDialogEndToEnd, SecondDialogClosesTheFirst) {
    Session session({kSlotmark, kPurgeon});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());

    auto purgeon = session.startTool("Purgeon", {"Purgeon"});
    ASSERT_NE(session.waitForDialog(*purgeon), 0u);
    auto slotmark = session.startTool("Slotmark", {"Slotmark"});
    ASSERT_EQ(purgeon->wait(10s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_TRUE(stored("Tessa\\Purgeon", "Top"));
    EXPECT_FALSE(stored("Tessa\\Purgeon", "CBLine"));  // closed, not applied

    desktop::WindowHandle dialog = session.waitForDialog(*slotmark);
    ASSERT_NE(dialog, 0u);  // it did not close itself
    EXPECT_TRUE(slotmark->running());
    desktop::postClose(dialog);
    ASSERT_EQ(slotmark->wait(10s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    EXPECT_TRUE(stored("Tessa\\Slotmark", "Top"));
    EXPECT_TRUE(session.settledMacros().empty());
}

TEST(ToolDialogEndToEnd, StoredPlaceIsClampedOnScreen) {
    Session session({kSlotmark});
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger("Tessa\\Slotmark", "Top", -500);
    WriteRegInteger("Tessa\\Slotmark", "Left", 5000);
    auto tool = session.startTool("Slotmark", {"Slotmark"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    // A window manager may show the dialog where it first put it before it moves to its place.
    const desktop::Rect screen = desktop::primaryScreen();
    desktop::Rect rect;
    EXPECT_TRUE(waitUntil([&] {
        const auto now = desktop::windowRect(dialog);
        if (now) rect = *now;
        return now && rect.top == 25 && rect.left == screen.width - rect.width - 25;
    })) << rect.left
        << "," << rect.top;
    desktop::postClose(dialog);
    ASSERT_EQ(tool->wait(10s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa\\Slotmark", "Top", 0), 25);
}

// A missing macro at an instant start: the dialog shows with the error, once, and the macro is
// not tried again at the activations that follow.
TEST(ToolDialogEndToEnd, FailedInstantStartShowsTheDialogOnce) {
    Session session({kSlotmark});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    std::filesystem::remove(session.tool("Slotmark.CATScript"));
    WriteRegBool("Tessa\\Slotmark", "InstantStart", true);

    auto tool = session.startTool("Slotmark", {"Slotmark"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(waitUntil([&] { return (box = messageBoxOf(tool->pid())) != 0; }, 5s));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    ASSERT_TRUE(answerMessageBox(box));
    EXPECT_TRUE(tool->running());
    // The dialog is back, open. Escape now cancels it; had a second error box come up, the box
    // would take the key and the tool would still run.
    dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(activateAndWait(dialog));
    EXPECT_EQ(messageBoxOf(tool->pid()), 0u);
    desktop::postKey(dialog, kEscape);
    EXPECT_EQ(tool->wait(5s), 0);
    EXPECT_TRUE(session.settledMacros().empty());
}

TEST(ToolDialogEndToEnd, PurgeonRefusesAnEmptyChoice) {
    Session session({kPurgeon});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    storeEmptyPurgeonChoice();

    auto tool = session.startTool("Purgeon", {"Purgeon"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return (box = messageBoxOf(tool->pid())) != 0; }));
    EXPECT_EQ(desktop::windowInfo(box)->caption, "Purgeon");
    EXPECT_FALSE(stored("Tessa\\Purgeon", "InstantStart"));  // nothing written
    ASSERT_TRUE(answerMessageBox(box));
    EXPECT_TRUE(tool->running());
    ASSERT_EQ(session.closeDialogUntilEnded(*tool), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_TRUE(session.settledMacros().empty());
}

TEST(ToolDialogEndToEnd, SecondStartOfTheSameTool) {
    Session session({kSlotmark, kPurgeon});
    ASSERT_TRUE(session.startLauncher());

    // Purgeon (MaxNewInstances 0): the second start ends silently, the first stays as it was.
    auto first = session.startTool("Purgeon", {"Purgeon"});
    desktop::WindowHandle dialog = session.waitForDialog(*first);
    ASSERT_NE(dialog, 0u);
    const desktop::Rect before = *desktop::windowRect(dialog);
    auto second = session.startTool("Purgeon", {"Purgeon"});
    ASSERT_EQ(second->wait(10s), 0);
    EXPECT_TRUE(first->running());
    EXPECT_EQ(*desktop::windowRect(dialog), before);
    desktop::postClose(dialog);
    ASSERT_EQ(first->wait(10s), 0);

    // Slotmark (MaxNewInstances 1): the second start brings the first to the front and ends.
    auto slotmark = session.startTool("Slotmark", {"Slotmark"});
    dialog = session.waitForDialog(*slotmark);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(activateAndWait(desktop::findWindow("TFormToolBar")));
    auto again = session.startTool("Slotmark", {"Slotmark"});
    ASSERT_EQ(again->wait(10s), 0);
    EXPECT_TRUE(waitUntil([&] { return desktop::foregroundWindow() == dialog; }, 3s));
    EXPECT_TRUE(slotmark->running());
    desktop::postClose(dialog);
    ASSERT_EQ(slotmark->wait(10s), 0);
}

// Coming back to an open dialog from CATIA or from the bar leaves it as the user left it: not
// moved to its stored place, and a ticked InstantStart does not start the macro. One of its own
// message boxes closing runs the activation steps again, and then InstantStart acts.
TEST(ToolDialogEndToEnd, ComingBackFromAnotherProgramRunsNoSteps) {
    Session session({kPurgeon});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    // An empty choice, so that Apply shows a message of the dialog's own; InstantStart ticked,
    // kept from acting at the start by GUIOnly.
    storeEmptyPurgeonChoice();
    WriteRegBool("Tessa\\Purgeon", "InstantStart", true);
    WriteRegBool("Tessa", "GUIOnly", true);

    auto tool = session.startTool("Purgeon", {"Purgeon"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    const desktop::Rect shown = *desktop::windowRect(dialog);
    // From now on the activation steps would start the macro; and they would move the dialog
    // to a stored place other than where it is.
    WriteRegBool("Tessa", "GUIOnly", false);
    WriteRegInteger("Tessa\\Purgeon", "Top", shown.top + 100);
    WriteRegInteger("Tessa\\Purgeon", "Left", shown.left + 120);

    const desktop::WindowHandle bar = desktop::findWindow("TFormToolBar");
    for (desktop::WindowHandle other : {session.catiaWindow(), bar, session.catiaWindow()}) {
        ASSERT_TRUE(activateAndWait(other));
        ASSERT_TRUE(activateAndWait(dialog));
    }
    // The sentinel: Apply refuses the empty choice with a message. Had an activation run the
    // steps, the macro would have started and the tool ended instead.
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return (box = messageBoxOf(tool->pid())) != 0; }));
    EXPECT_TRUE(tool->running());
    EXPECT_TRUE(session.macros().empty());
    // While its message shows, the dialog is a normal window: a new native one.
    // The old native window may still be listed for a moment after it went: ask until the
    // window found answers.
    std::optional<desktop::Rect> rect;
    ASSERT_TRUE(waitUntil([&] {
        dialog = session.waitForDialog(*tool, 2s);
        rect = dialog ? desktop::windowRect(dialog) : std::nullopt;
        return rect.has_value();
    }));
    EXPECT_EQ(rect, shown);

    ASSERT_TRUE(answerMessageBox(box));
    ASSERT_EQ(tool->wait(10s), 0);
    EXPECT_EQ(session.settledMacros().size(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
}
