// The bill-of-materials run as the user starts it from the bar: the launcher's form in this
// process, with an install folder whose locked group holds Struktonrun, the program started by
// the bar, its Apply, and the CATIA stand-in that gets the BOM macro.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "form_toolbar.h"
#include "launcher/group_file.h"
#include "myfunctions/settings.h"
#include "platform/shell.h"
#include "testing/display.h"
#include "testing/tool_session.h"

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace tool_session;
using testing_support::Scratch;

TEST(BomRunThroughTheBar, ApplyFillsBothFoldersAndHandsTheMacroToCatia) {
    Session session({TOOL_FILES(STRUKTONRUN)});
    ASSERT_TRUE(session.startCatia());
    const fs::path install = session.toolsFolder().parent_path();
    fs::create_directories(install / "Data");
    fs::copy_file(fs::path(LAUNCHER_DATA_DIR) / "Client.ini", install / "Data" / "Client.ini");
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Struktonrun.CATScript", "", "", "Struktonrun"};
    ASSERT_TRUE(launcher::WriteGroupFile(install / "Data" / "Tessa Tools.grp", records));
    MyFunctions::WriteRegBool("Tessa\\Struktonrun", "3DData", true);
    MyFunctions::WriteRegBool("Tessa\\Struktonrun", "3dxml", true);
    MyFunctions::WriteRegBool("Tessa\\Struktonrun", "v5native", false);

    tessa_app::ToolBarOptions options;
    options.programFolder = install;
    options.appDataFolder = session.scratch().path("appdata");
    options.intro = false;
    options.runTimers = false;
    std::vector<QString> messages;
    options.message = [&](launcher::MessageKind, const QString& title, const QString& text) {
        messages.push_back(title + ": " + text);
    };
    tessa_app::TFormToolBar bar(options);
    bar.startUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.Btn1Click(1);

    desktop::WindowHandle dialog = 0;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                const auto rect = desktop::windowRect(w.handle);
                if (w.className == "TOptionFormTB" && w.visible && w.caption == "Strukton" &&
                    rect && rect->top >= 0)
                    dialog = w.handle;
            }
            return dialog != 0;
        },
        8s));
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""), "Struktonrun");
    ASSERT_TRUE(activateAndWait(dialog));
    ASSERT_TRUE(pressReturnUntil(dialog, [&] {
        return testing_support::processesMentioning(session.toolsFolder().string()).empty();
    }));

    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(STRUKTONRUN_PLAIN));
    const fs::path unpack = session.scratch().temp() / "-OldVZKStuff";
    const fs::path working = session.scratch().temp() / "-BOMtemp";
    for (const char* program : {"Strukton.exe", "Meshflip.exe", "meshpress.exe", "densilook.exe"})
        EXPECT_TRUE(platform::shell::resolveProgram(unpack / program)) << program;
    for (const char* program : {"pictorama.exe", "Solidscope.exe"})
        EXPECT_TRUE(platform::shell::resolveProgram(working / program)) << program;
    EXPECT_TRUE(fs::exists(working / "solidscope.ttf"));
    EXPECT_TRUE(fs::exists(working / "BOMNotLocked.vzk"));
    EXPECT_FALSE(fs::exists(working / "facetraviewer"));
    // The converter runs from the unpack folder, as the macro starts it.
    testing_support::Child meshpress(unpack / "meshpress", {"--help"},
                                     {{}, false, session.scratch().path("out")});
    EXPECT_EQ(meshpress.wait(10s), 0);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    bar.close();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
