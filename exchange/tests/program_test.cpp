// Parcelwing_slave as its macro starts it, against the CATIA stand-in.

#include <gtest/gtest.h>

#include "catia_host/record.h"
#include "core/recipients.h"
#include "myfunctions/settings.h"
#include "testing/hostile_files.h"
#include "testing/tool_session.h"

using namespace tool_session;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
namespace desktop = platform::desktop;
namespace fs = std::filesystem;

TEST(Program, CloseWakesTheMacroStoresAndRemovesTheExchangeFolder) {
    Session session({ToolFiles{PARCELWING_SLAVE_PROGRAM, {}, {}}});
    ASSERT_TRUE(session.startCatia());
    const auto& scratch = session.scratch();
    scratch.write("ex/Bracket.CATPart", "part");
    fs::create_directories(scratch.path("out"));
    WriteRegString("Tessa", "CurrentUserPath", scratch.path("user/Tessa").string());
    const std::string folder = scratch.path("ex").string();
    const std::string key = "Tessa\\" + folder;  // the folder is the settings key
    WriteRegInteger(key, "Top", 90);
    WriteRegInteger(key, "Left", 130);
    const std::vector<std::string> arguments{folder, scratch.path("out").string(), "Bracket"};

    auto tool = session.startTool("Parcelwing_slave", arguments);
    const desktop::WindowHandle window = session.waitForDialog(*tool, 10s, "TForm1");
    ASSERT_NE(window, 0u);
    const desktop::Rect rect = *desktop::windowRect(window);
    EXPECT_EQ(rect.top, 90);
    EXPECT_EQ(rect.left, 130);
    // The caption alone: the application title is no suffix of it (nor of the message boxes').
    EXPECT_EQ(desktop::windowInfo(window)->caption, "Parcelwing");

    // One copy runs: a second start ends at once.
    auto second = session.startTool("Parcelwing_slave", arguments);
    EXPECT_EQ(second->wait(10s), 0);
    EXPECT_TRUE(tool->running());

    session.clearRecord();
    ASSERT_TRUE(activateAndWait(window));
    desktop::postKey(window, kEscape);
    ASSERT_EQ(tool->wait(10s), 0);

    // Three key-down and key-up pairs of Escape woke the waiting macro.
    auto escapes = [] {
        std::vector<std::string> keys;
        for (const QJsonObject& event : catia_host::readEvents("key"))
            if (event.value("key").toString() == "Esc")
                keys.push_back(event.value("type").toString().toStdString());
        return keys;
    };
    EXPECT_TRUE(waitUntil([&] { return escapes().size() >= 6; }, 5s));
    EXPECT_EQ(escapes(), (std::vector<std::string>{"down", "up", "down", "up", "down", "up"}));
    EXPECT_FALSE(fs::exists(scratch.path("ex")));
    EXPECT_TRUE(fs::exists(scratch.path("user/Tessa/RecipientList.dat")));
    EXPECT_EQ(ReadRegInteger(key, "Top", -1), 90);
    EXPECT_EQ(ReadRegInteger(key, "LastRecipientAddress", 5), -1);
}

// A recipients list that is no file (a folder, a FIFO, a device) or far larger than any list
// neither holds the program up nor is replaced: the window comes, and closing it says that the
// list was not saved, and why.
TEST(Program, RecipientsListThatIsNoListIsLeftAsItIs) {
    Session session({ToolFiles{PARCELWING_SLAVE_PROGRAM, {}, {}}});
    ASSERT_TRUE(session.startCatia());
    const auto& scratch = session.scratch();
    WriteRegString("Tessa", "CurrentUserPath", scratch.path("user/Tessa").string());
    const fs::path list = scratch.path("user/Tessa/RecipientList.dat");
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        SCOPED_TRACE(testing_support::describe(kind));
        fs::remove_all(scratch.path("user"));
        testing_support::makeHostile(kind, list, exchange::kMaxRecipientListBytes);
        scratch.write("ex/Bracket.CATPart", "part");
        fs::create_directories(scratch.path("out"));
        auto tool = session.startTool(
            "Parcelwing_slave",
            {scratch.path("ex").string(), scratch.path("out").string(), "Bracket"});
        const desktop::WindowHandle window = session.waitForDialog(*tool, 20s, "TForm1");
        ASSERT_NE(window, 0u) << (tool->running() ? "no window" : "the program ended");
        desktop::postClose(window);
        desktop::WindowHandle box = 0;
        ASSERT_TRUE(waitUntil([&] { return (box = messageBoxOf(tool->pid())) != 0; }, 10s));
        ASSERT_TRUE(answerMessageBox(box));
        EXPECT_EQ(tool->wait(10s), 0);
        EXPECT_EQ(fs::status(list).type(), testing_support::typeOf(kind));
        if (kind == testing_support::Hostile::Huge) {
            EXPECT_EQ(fs::file_size(list), exchange::kMaxRecipientListBytes + 1);
        }
    }
}

// Under a window manager too, the window comes back where it was closed, start after start.
TEST(Program, KeepsItsPlaceFromStartToStart) {
    Session session({ToolFiles{PARCELWING_SLAVE_PROGRAM, {}, {}}});
    ASSERT_TRUE(session.startCatia());
    const auto& scratch = session.scratch();
    WriteRegString("Tessa", "CurrentUserPath", scratch.path("user/Tessa").string());
    fs::create_directories(scratch.path("out"));
    const std::string folder = scratch.path("ex").string();
    const std::string key = "Tessa\\" + folder;
    WriteRegInteger(key, "Top", 240);
    WriteRegInteger(key, "Left", 310);
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        scratch.write("ex/Bracket.CATPart", "part");
        auto tool = session.startTool("Parcelwing_slave",
                                      {folder, scratch.path("out").string(), "Bracket"});
        const desktop::WindowHandle window = session.waitForDialog(*tool, 10s, "TForm1");
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto rect = desktop::windowRect(window);
                return rect && rect->top == 240 && rect->left == 310;
            },
            5s));
        ASSERT_TRUE(activateAndWait(window));
        desktop::postKey(window, kEscape);
        ASSERT_EQ(tool->wait(10s), 0);
        EXPECT_EQ(ReadRegInteger(key, "Top", -1), 240);
        EXPECT_EQ(ReadRegInteger(key, "Left", -1), 310);
    }
}
