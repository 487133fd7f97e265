// The start of targets through the real desktop, shell and process layers on an X display.
#include "launcher_ui/desktop_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "myfunctions/settings.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/window_class.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace launcher_ui;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

void ensureApp() {
    static int argc = 1;
    static char arg0[] = "launcher_ui_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// A window that looks like CATIA's main window and counts the Escape keys it gets.
class FakeCatia : public QWidget {
public:
    FakeCatia() {
        platform::desktop::setFormClassName(this, "Afx:400000:8:10003:0:0");
        setWindowTitle("CATIA V5 - [Part1]");
        resize(300, 200);
    }
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) ++escapes;
    }
};

}  // namespace

TEST(DesktopPlatform, DiscoveryResetAndProgramStartOnRealWindowsAndProcesses) {
    ensureApp();
    if (!platform::desktop::available()) GTEST_SKIP() << "no X display";
    Scratch scratch;
    std::vector<QString> messages;
    FormHooks hooks;
    hooks.message = [&](launcher::MessageKind, const QString& title, const QString& text) {
        messages.push_back(title + ": " + text);
    };
    std::vector<std::string> reports;
    DesktopPlatform platform(hooks, [&](const std::string& s) { reports.push_back(s); });
    launcher::RegistrySettings settings;
    const fs::path prog = scratch.path("Tessa");
    launcher::TargetStarter starter(platform, settings, prog);

    FakeCatia catia;
    catia.show();
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return platform::desktop::findWindow("Afx:400000:8:10003:0:0") != 0; }));

    // Discovery finds our window's class.
    const std::vector<std::string> classes = starter.GetCatiaHandleClick();
    ASSERT_FALSE(classes.empty());
    EXPECT_EQ(classes.front(), "Afx:400000:8:10003:0:0");
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CatiaHwnd1", ""), "Afx:400000:8:10003:0:0");
    EXPECT_TRUE(messages.empty());

    // Reset of a document macro: this installation's running Paperella ends, CATIA gets three
    // Escapes. A Paperella of another folder (another copy of the suite) runs on.
    const fs::path paperella = testing_support::idleProgramNamed(prog / "Tools", "Paperella");
    const fs::path other = testing_support::idleProgramNamed(scratch.path("bin"), "Paperella");
    testing_support::Child decoy(other, {"30"});
    auto id = platform::process::startDetached(paperella, {"30"});
    ASSERT_TRUE(id);
    // Once the children run their programs.
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return platform::process::programPath(*id) == paperella &&
               platform::process::programPath(uint32_t(decoy.pid())) == other;
    }));
    catia.activateWindow();
    starter.Resettoolwindowposition1Click({"<RelPath>Tools/Twinnel.CATScript", "", "", ""});
    EXPECT_TRUE(testing_support::waitUntil([&] { return !platform::process::isRunning(*id); }));
    EXPECT_TRUE(decoy.running());
    EXPECT_TRUE(testing_support::waitUntil([&] { return catia.escapes == 3; }));
    EXPECT_TRUE(MyFunctions::ReadRegBool("Tessa", "UserAbbort", false));

    // A macro with its program beside it: the program runs with the macro's name, in its folder.
    const fs::path out = scratch.path("started.txt");
    scratch.write("Tessa/Tools/Slotmark.CATScript", "x");
    const fs::path tool = scratch.write(
        "Tessa/Tools/Slotmark", "#!/bin/sh\necho \"$@\" > '" + out.string() + ".part'\npwd >> '" +
                                    out.string() + ".part'\nmv '" + out.string() + ".part' '" +
                                    out.string() + "'\n");
    fs::permissions(tool, fs::perms::owner_all);
    starter.Btn1Click({"<RelPath>Tools/Slotmark.CATScript", "", "", ""});
    ASSERT_TRUE(testing_support::waitUntil([&] { return fs::exists(out); }));
    EXPECT_EQ(Scratch::read(out), "Slotmark\n" + (prog / "Tools").string() + "\n");
    EXPECT_EQ(reports, (std::vector<std::string>{" started tool: Slotmark"}));
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa", "CurrentRegKey", ""), "Slotmark");
}
