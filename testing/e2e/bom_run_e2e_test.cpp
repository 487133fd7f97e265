// The bill-of-materials run as the user starts it from the bar: the launcher's form in this
// process on the group the suite ships, the Struktonrun program its button starts, its Apply, and
// the CATIA stand-in that gets the BOM macro. Once in an install folder laid out from the build,
// once in the suite as the installer's wizard installs it into a fresh home.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "form_toolbar.h"
#include "launcher/group_file.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/shell.h"
#include "testing/display.h"
#include "testing/tool_session.h"

#ifdef SETUP_ARCHIVE
#include "wizard.h"
#endif

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace tool_session;
using testing_support::Scratch;

namespace {

const std::string kStruktonrunButton = "<RelPath>Tools/Struktonrun.CATScript";

// Starts a BOM run from the button of the bar's group that names Struktonrun's macro, and checks
// what the run leaves for CATIA and Strukton: the macro handed over, both folders filled.
void runBomFromTheBar(Session& session, const fs::path& install, const fs::path& tools) {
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
    // The group as shipped, locked.
    EXPECT_EQ(bar.groups().loadedGroupFile(), install / "Data" / "Tessa Tools.grp");
    std::optional<size_t> button;
    for (size_t i = 0; i < launcher::ButtonCount; ++i)
        if (bar.groups().records()[i].ToolPath == kStruktonrunButton) button = i;
    ASSERT_TRUE(button) << "no button for Struktonrun";
    // Its picture and hint as shipped.
    EXPECT_EQ(bar.Btn[*button]->toolTip(), "Struktonrun");
    EXPECT_EQ(bar.Btn[*button]->style(), TOutlookBtn::bsMSOffice);
    EXPECT_EQ(bar.Btn[*button]->bitmap().size(), QSize(24, 24));
    QTest::mouseClick(bar.Btn[*button], Qt::LeftButton);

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
    ASSERT_TRUE(pressReturnUntil(
        dialog, [&] { return testing_support::processesMentioning(tools.string()).empty(); }));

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

}  // namespace

TEST(BomRunThroughTheBar, TheShippedGroupsButtonStartsTheRun) {
    Session session({TOOL_FILES(STRUKTONRUN)});
    ASSERT_TRUE(session.startCatia());
    const fs::path install = session.toolsFolder().parent_path();
    for (const char* file : {"Struktonrun.bmp", "Struktonrun.txt"})
        fs::copy_file(fs::path(STRUKTONRUN_FOLDER) / file, session.toolsFolder() / file);
    fs::create_directories(install / "Data");
    for (const char* file : {"Client.ini", "Tessa Tools.grp"})
        fs::copy_file(fs::path(LAUNCHER_DATA_DIR) / file, install / "Data" / file);
    runBomFromTheBar(session, install, session.toolsFolder());
}

#ifdef SETUP_ARCHIVE
namespace {

std::string bytesOf(const fs::path& file) {
    return Scratch::read(file);
}

const unsigned char* begin(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

void click(QWidget* page, const char* name) {
    auto* button = page->findChild<QPushButton*>(name);
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// The suite as the wizard installs it from the built archive into a fresh home, with the tasks as
// preset: the installed bar's shipped group starts a BOM run.
TEST(BomRunThroughTheBar, AnInstalledSuiteStartsTheRunFromItsShippedGroup) {
    Scratch home(Scratch::Home::Own);
    Session session({});
    ASSERT_TRUE(session.startCatia());
    const std::string archive = bytesOf(SETUP_ARCHIVE);
    const std::string license = "The agreement\r\n";
    const std::string uninstaller = bytesOf(UNINSTALL_PROGRAM);
    const resources::Resource table[] = {
        {"ZIPArchive", begin(archive), begin(archive) + archive.size(), resources::Kind::File},
        {"Lizenz", begin(license), begin(license) + license.size(), resources::Kind::File},
        {"Uninstaller", begin(uninstaller), begin(uninstaller) + uninstaller.size(),
         resources::Kind::Program},
    };
    fs::path folder;
    {
        tessasetup::TFormMain setup(tessasetup::Configuration{}, table);
        setup.show();
        click(&setup, "OKBtn");
        ASSERT_TRUE(setup.FormWelcome->isVisible()) << "the first window refused";
        click(setup.FormWelcome, "NextBtn");
        // On the circle of "I accept the agreement".
        QRadioButton* accept = setup.FormLicense->RBAccept;
        QTest::mouseClick(accept, Qt::LeftButton, {}, QPoint(6, accept->height() / 2));
        click(setup.FormLicense, "NextBtn");
        ASSERT_TRUE(setup.FormInstDirectory->isVisible());
        folder = setup.FormInstDirectory->Edit1->text().toStdString();
        EXPECT_EQ(folder, home.home() / ".local/opt/Tessa");
        click(setup.FormInstDirectory, "NextBtn");
        ASSERT_TRUE(setup.FormOptions->isVisible());
        click(setup.FormOptions, "NextBtn");
        ASSERT_TRUE(setup.FormOverview->isVisible());
        click(setup.FormOverview, "InstallBtn");
        ASSERT_TRUE(testing_support::waitUntil([&] { return setup.FormFinish->isVisible(); }, 120s))
            << "the install did not finish";
        // The bar runs in this test: the installed one is not started.
        setup.FormFinish->CBLaunch->setChecked(false);
        click(setup.FormFinish, "FinishBtn");
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    EXPECT_FALSE(fs::exists(session.scratch().temp() / "tmp.zip"));
    // The menu and desktop entries start the installed programs, with the suite's picture.
    const std::string menuEntry =
        Scratch::read(home.systemData() / "applications/Tessa/Tessarix.desktop");
    EXPECT_NE(menuEntry.find("Exec=\"" + (folder / "Tessa").string() + "\""), std::string::npos)
        << menuEntry;
    EXPECT_NE(menuEntry.find("Icon=" + (folder / "icon.png").string()), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(folder / "icon.png"));
    EXPECT_NE(Scratch::read(home.systemData() / "applications/Tessa/Uninstall Tessarix.desktop")
                  .find("Exec=\"" + (folder / "uninstall").string() + "\""),
              std::string::npos);

    runBomFromTheBar(session, folder, folder / "Tools");
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
