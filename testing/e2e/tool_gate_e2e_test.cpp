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
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kSlotmark = TOOL_FILES(SLOTMARK);

}  // namespace

// (no args / key / key + "OptionStart") x GUIOnly x InstantStart x launcher window present or not
// -> whether CATIA got the macro, its plain text, the final abort flag, what was stored.
TEST(ToolDialogEndToEnd, GateTable) {
    Session session({kSlotmark});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    const std::string catia = className(session.catiaWindow());
    const std::string plain = expectedPlainCopy(kSlotmark.plain);

    struct Case {
        std::vector<std::string> args;
        bool guiOnly, instantStart, launcher;
    };
    std::vector<Case> cases;
    for (bool launcher : {true, false})
        for (const auto& args :
             std::vector<std::vector<std::string>>{{}, {"Slotmark"}, {"Slotmark", "OptionStart"}})
            for (bool guiOnly : {false, true})
                for (bool instant : {false, true}) {
                    if (!launcher && (guiOnly || instant)) continue;  // the tool ends before
                    cases.push_back({args, guiOnly, instant, launcher});
                }

    for (const Case& c : cases) {
        if (!c.launcher) session.stopLauncher();
        const bool named = !c.args.empty();
        const bool optionStart = c.args.size() > 1;
        const std::string toolKey = named ? "Tessa\\Slotmark" : "Tessa\\xxx";
        SCOPED_TRACE(testing::Message()
                     << "args " << c.args.size() << " GUIOnly " << c.guiOnly << " InstantStart "
                     << c.instantStart << " launcher " << c.launcher);
        resetProductRoot(catia);
        WriteRegBool("Tessa", "GUIOnly", c.guiOnly);
        WriteRegBool(toolKey, "InstantStart", c.instantStart);
        session.clearRecord();

        const bool dialogShows = c.launcher && !(c.instantStart && !c.guiOnly);
        const bool macroExpected = c.launcher && named && !optionStart;

        auto tool = session.startTool("Slotmark", c.args);
        if (dialogShows) {
            desktop::WindowHandle dialog = session.waitForDialog(*tool);
            ASSERT_NE(dialog, 0u);
            // Apply is the active control.
            ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
        }
        ASSERT_EQ(tool->wait(10s), 0);

        const std::vector<QJsonObject> macros = session.settledMacros();
        ASSERT_EQ(macros.size(), macroExpected ? 1u : 0u);
        if (macroExpected) {
            EXPECT_EQ(macros[0].value("content").toString().toStdString(), plain);
            EXPECT_EQ(macros[0].value("path").toString().toStdString(),
                      (session.scratch().temp() / "tmp.catscript").string());
        }
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), c.launcher ? 0 : 1);
        EXPECT_EQ(stored(toolKey, "WithHistory"), dialogShows);
        EXPECT_EQ(stored(toolKey, "Top"), dialogShows);
        EXPECT_EQ(stored(toolKey, "Left"), dialogShows);
    }
}
