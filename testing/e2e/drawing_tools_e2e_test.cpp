// The drawing tools as the user reaches them through the bar: the launcher's form in this
// process, with an install folder whose locked group holds the tool, the tool program started
// by the bar and the CATIA stand-in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "form_toolbar.h"
#include "launcher/group_file.h"
#include "myfunctions/settings.h"
#include "platform/desktop.h"
#include "testing/display.h"
#include "testing/tool_session.h"

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace tool_session;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;

// "Change Options" on the Latticer button: the tool shows its dialog although InstantStart is
// ticked, Apply stores its options, and no macro reaches CATIA.
TEST(DrawingToolsThroughTheBar, ChangeOptionsStoresTheOptionsWithoutAMacro) {
    Session session({TOOL_FILES(LATTICER)});
    ASSERT_TRUE(session.startCatia());
    const fs::path install = session.toolsFolder().parent_path();
    const fs::path appData = session.scratch().path("appdata");
    fs::create_directories(install / "Data");
    fs::copy_file(fs::path(LAUNCHER_DATA_DIR) / "Client.ini", install / "Data" / "Client.ini");
    launcher::ButtonRecords records;
    records[0] = {"<RelPath>Tools/Latticer.CATScript", "", "", "Latticer"};
    ASSERT_TRUE(launcher::WriteGroupFile(install / "Data" / "Tessa Tools.grp", records));
    MyFunctions::WriteRegBool("Tessa\\Latticer", "InstantStart", true);

    tessa_app::ToolBarOptions options;
    options.programFolder = install;
    options.appDataFolder = appData;
    options.intro = false;
    options.runTimers = false;
    std::vector<QString> messages;
    options.message = [&](launcher::MessageKind, const QString& title, const QString& text) {
        messages.push_back(title + ": " + text);
    };
    options.confirm = [](const QString&, const QString&) { return true; };
    tessa_app::TFormToolBar bar(options);
    bar.startUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    bar.CurrentBtn = 1;
    bar.BtnPopupPopup();
    ASSERT_TRUE(bar.Options1->isVisible() && bar.Options1->isEnabled());
    bar.Options1Click();

    // The tool with its name and "OptionStart" (/proc gives the arguments separated by NULs).
    const std::string commandLine =
        session.tool("Latticer").string() + std::string("\0Latticer\0OptionStart\0", 22);
    std::vector<pid_t> started;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !(started = testing_support::processesMentioning(commandLine)).empty(); },
        5s));
    desktop::WindowHandle dialog = 0;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                const auto rect = desktop::windowRect(w.handle);
                if (w.className == "TOptionFormTB" && w.visible &&
                    w.processId == uint32_t(started.front()) && rect && rect->top >= 0)
                    dialog = w.handle;
            }
            return dialog != 0;
        },
        8s));
    ASSERT_TRUE(activateAndWait(dialog));
    ASSERT_TRUE(pressReturnUntil(dialog, [&] {
        return testing_support::processesMentioning(session.toolsFolder().string()).empty();
    }));

    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_TRUE(ReadRegBool("Tessa", "GUIOnly", false));
    EXPECT_EQ(ReadRegString("Tessa", "CurrentRegKey", ""), "Latticer");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
    EXPECT_EQ(ReadRegInteger("Tessa\\Latticer", "GridOffset", -5), 2);
    EXPECT_EQ(ReadRegString("Tessa\\Latticer", "sGridOffset", ""), "75");
    EXPECT_EQ(ReadRegString("Tessa\\Latticer", "Layer", ""), "0");
    EXPECT_EQ(ReadRegString("Tessa\\Latticer", "Orientation", ""), "xy");
    EXPECT_TRUE(ReadRegBool("Tessa\\Latticer", "InstantStart", false));
    EXPECT_TRUE(stored("Tessa\\Latticer", "Top"));
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    bar.close();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
