// Slotmark and Purgeon started as the launcher starts them, on a private X server, against the
// CATIA stand-in: what CATIA receives, and what ends up in the registry store.

#include <gtest/gtest.h>

#include <thread>

#include "myfunctions/settings.h"
#include "tool_session.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] ::testing::Environment* const display =
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

const ToolFiles kSlotmark{SLOTMARK_PROGRAM, SLOTMARK_MACRO, SLOTMARK_PLAIN};
const ToolFiles kPurgeon{PURGEON_PROGRAM, PURGEON_MACRO, PURGEON_PLAIN};

}  // namespace

// Closes the tool's dialog until the tool has ended, and gives its exit code. After one of its
// own messages the dialog may have a new native window while the old one is still listed for a
// moment, so whichever dialog window is current is closed again until the tool ends.
std::optional<int> closeDialogUntilEnded(Session& session, catia_host::Child& tool) {
    std::optional<int> exitCode;
    for (int attempt = 0; attempt < 10 && !exitCode; ++attempt) {
        if (desktop::WindowHandle dialog = session.waitForDialog(tool)) desktop::postClose(dialog);
        exitCode = tool.wait(1s);
    }
    return exitCode;
}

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
    auto rect = desktop::windowRect(session.catiaWindow());
    EXPECT_EQ(rect->width, desktop::workArea().width);
    EXPECT_EQ(desktop::foregroundWindow(), session.catiaWindow());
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
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(session.macros().empty());
}

TEST(ToolDialogEndToEnd, StoredPlaceIsClampedOnScreen) {
    Session session({kSlotmark});
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger("Tessa\\Slotmark", "Top", -500);
    WriteRegInteger("Tessa\\Slotmark", "Left", 5000);
    auto tool = session.startTool("Slotmark", {"Slotmark"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    const desktop::Rect rect = *desktop::windowRect(dialog);
    const desktop::Rect screen = desktop::primaryScreen();
    EXPECT_EQ(rect.top, 25);
    EXPECT_EQ(rect.left, screen.width - rect.width - 25);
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
    ASSERT_TRUE(catia_host::waitUntil([&] { return (box = messageBoxOf(tool->pid())) != 0; }, 5s));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    desktop::postClose(box);
    ASSERT_TRUE(catia_host::waitUntil(
        [&] { return !desktop::windowExists(box) || !desktop::windowInfo(box)->visible; }, 5s));
    // No second error box comes up.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(messageBoxOf(tool->pid()), 0u);
    EXPECT_TRUE(tool->running());
    // A message suspends the dialog's stay-on-top style, which gives it a new native window.
    ASSERT_EQ(closeDialogUntilEnded(session, *tool), 0);
    EXPECT_TRUE(session.macros().empty());
}

TEST(ToolDialogEndToEnd, PurgeonRefusesAnEmptyChoice) {
    Session session({kPurgeon});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    for (const char* name : {"CBLine", "CBPoint", "CBPlane", "CBSketch", "CBAxis", "CBEmptyBody",
                             "CBEmptyGeoSet", "CBSurface"})
        WriteRegBool("Tessa\\Purgeon", name, false);

    auto tool = session.startTool("Purgeon", {"Purgeon"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return (box = messageBoxOf(tool->pid())) != 0; }));
    EXPECT_EQ(desktop::windowInfo(box)->caption, "Purgeon");
    EXPECT_FALSE(stored("Tessa\\Purgeon", "InstantStart"));  // nothing written
    desktop::postClose(box);
    ASSERT_TRUE(catia_host::waitUntil(
        [&] { return !desktop::windowExists(box) || !desktop::windowInfo(box)->visible; }, 5s));
    EXPECT_TRUE(tool->running());
    ASSERT_EQ(closeDialogUntilEnded(session, *tool), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(session.macros().empty());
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
    desktop::activate(desktop::findWindow("TFormToolBar"));
    ASSERT_TRUE(catia_host::waitUntil([&] { return desktop::foregroundWindow() != dialog; }, 3s));
    auto again = session.startTool("Slotmark", {"Slotmark"});
    ASSERT_EQ(again->wait(10s), 0);
    EXPECT_TRUE(catia_host::waitUntil([&] { return desktop::foregroundWindow() == dialog; }, 3s));
    EXPECT_TRUE(slotmark->running());
    desktop::postClose(dialog);
    ASSERT_EQ(slotmark->wait(10s), 0);
}
