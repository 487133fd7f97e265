/*
 * Checks how a tool's command line and parameters choose the settings keys it uses, and what its
 * readers return for present and missing values. The tests that touch stored settings first make a
 * Scratch. They then either read back directly what ToolSettings wrote, or write a key directly
 * and ask ToolSettings for it. Where a direct read has the default -1, getting -1 back means that
 * the value was not written.
 */
#include "tooldialog/tool_settings.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace tooldialog;
using namespace MyFunctions;
using testing_support::Scratch;

TEST(ToolSettings, CommandLine) {
    // The first argument names the key, with xxx for a missing or empty one; the second counts
    // only when spelled exactly OptionStart. The macro is wanted when a key is named and there is
    // no option start, so "optionstart" leaves it wanted.
    struct Case {
        std::vector<std::string> args;
        std::string regKey;
        bool optionStart, macroWanted;
    } cases[] = {
        {{}, "xxx", false, false},
        {{""}, "xxx", false, false},
        {{"Slotmark"}, "Slotmark", false, true},
        {{"Slotmark", "OptionStart"}, "Slotmark", true, false},
        {{"Slotmark", "optionstart"}, "Slotmark", false, true},
        {{"", "OptionStart"}, "xxx", true, false},
    };
    for (const Case& c : cases) {
        ToolSettings s(c.args, {});
        EXPECT_EQ(s.regKey(), c.regKey);
        EXPECT_EQ(s.optionStart(), c.optionStart);
        EXPECT_EQ(s.macroWanted(), c.macroWanted);
        EXPECT_EQ(s.toolKey(), "Tessa\\" + c.regKey);
    }
}

TEST(ToolSettings, AbortFlagNames) {
    struct Case {
        AbortFlag flag;
        bool abbort, abort;
    } cases[] = {{AbortFlag::UserAbbort, true, false},
                 {AbortFlag::UserAbort, false, true},
                 {AbortFlag::Both, true, true},
                 {AbortFlag::None, false, false}};
    for (const Case& c : cases) {
        // Each case needs its own Scratch: the second expects UserAbbort to be absent although the
        // first wrote it.
        Scratch scratch;
        ToolParameters p;
        p.abortFlag = c.flag;
        ToolSettings({"T"}, p).writeAbortFlag(true);
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), c.abbort ? 1 : -1);
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), c.abort ? 1 : -1);
    }
}

TEST(ToolSettings, PositionKeys) {
    Scratch scratch;
    ToolParameters p;
    ToolSettings tool({"Slotmark"}, p);
    EXPECT_FALSE(tool.storedTop());
    tool.storePosition(-500, 7);
    EXPECT_EQ(tool.storedTop(), -500);
    EXPECT_EQ(tool.storedLeft(), 7);
    EXPECT_EQ(ReadRegInteger("Tessa\\Slotmark", "Top", 0), -500);

    p.positionKey = PositionKey::NamedKey;
    p.positionKeyName = "Shared";
    ToolSettings named({"Other"}, p);
    named.storePosition(1, 2);
    EXPECT_EQ(ReadRegInteger("Tessa\\Shared", "Left", 0), 2);

    // Slotmark still holds the -500 stored above, so the checks below show that None neither reads
    // that place nor overwrites it with 99.
    p.positionKey = PositionKey::None;
    ToolSettings none({"Slotmark"}, p);
    none.storePosition(99, 99);
    EXPECT_FALSE(none.storedTop());
    EXPECT_EQ(ReadRegInteger("Tessa\\Slotmark", "Top", 0), -500);
}

TEST(ToolSettings, MacroPathFollowsCurrentExt) {
    Scratch scratch;
    ToolSettings tool({"Slotmark"}, {});
    EXPECT_EQ(tool.macroPath("/opt/Tessa/Tools/Slotmark"), "/opt/Tessa/Tools/Slotmark.CATScript");
    // Written after `tool` was made and used once: the next call must see the new extension, so it
    // cannot be kept from construction. The stored text includes the dot.
    WriteRegString("Tessa\\Slotmark", "CurrentExt", ".catvbs");
    EXPECT_EQ(tool.macroPath("/opt/Tessa/Tools/Slotmark"), "/opt/Tessa/Tools/Slotmark.catvbs");
}

TEST(ToolSettings, RootValues) {
    Scratch scratch;
    ToolSettings tool({"Slotmark"}, {});
    EXPECT_FALSE(tool.guiOnly());
    EXPECT_EQ(tool.catiaWindowClass(), "");
    WriteRegBool("Tessa", "GUIOnly", true);
    WriteRegString("Tessa", "CatiaHwnd1", "Afx:400000:8");
    EXPECT_TRUE(tool.guiOnly());
    EXPECT_EQ(tool.catiaWindowClass(), "Afx:400000:8");
    EXPECT_FALSE(tool.instantStart());
    tool.writeInstantStart(true);
    EXPECT_TRUE(tool.instantStart());
}

TEST(ToolSettings, StoredSizeInTheToolKey) {
    Scratch scratch;
    ToolParameters p;
    p.positionKey = PositionKey::NamedKey;
    p.positionKeyName = "Shared";
    ToolSettings tool({"Sized"}, p);
    EXPECT_FALSE(tool.storedWidth());
    // A height of 0 counts as stored and comes back as 0, unlike a missing size, which comes back
    // empty.
    tool.storeSize(640, 0);
    EXPECT_EQ(tool.storedWidth(), 640);
    EXPECT_EQ(tool.storedHeight(), 0);
    // The size stays with the tool, whatever key holds its place.
    EXPECT_EQ(ReadRegInteger("Tessa\\Sized", "Width", -1), 640);
    EXPECT_EQ(ReadRegInteger("Tessa\\Shared", "Width", -1), -1);
}
