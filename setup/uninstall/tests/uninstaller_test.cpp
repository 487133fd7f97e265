/*
 * Tests the uninstaller's functions without a window: reading the log, finding running components
 * and removing an install. Each test builds an Installed in a scratch folder with a home of its
 * own, changes the log or the files where needed, calls remove() and then looks at the files and
 * registry keys left. The log is treated as untrusted input: what it names outside the install
 * must survive, while a sound log must lead to a complete removal. The last test starts real
 * processes, because components are told apart by the path they run from.
 */
#include "uninstaller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "installed.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "testing/child.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
using testing_support::Scratch;
using namespace uninstaller;
namespace reg = platform::registry;

using namespace uninstall_test;

// The files that stay are those the log does not list, and Tools and Data stay because such files
// are in them. The remaining checks cover the traces outside the folder: shortcuts, uninstall key
// and file type.
TEST(Uninstaller, RemovesTheInstallAndKeepsTheUsersFiles) {
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    EXPECT_TRUE(installed.remove());
    EXPECT_EQ(
        filesBelow(scratch.path("Suite")),
        (std::set<std::string>{"notes.txt", "Tools", "Tools/mine.txt", "Data", "Data/.hidden"}));
    EXPECT_TRUE(fs::exists(scratch.path("outside.txt")));
    EXPECT_FALSE(fs::exists(installed.desktop / "Tessarix.desktop"));
    // The desktop folder belongs to the user and stays, while the menu folder was made for this
    // program and goes.
    EXPECT_TRUE(fs::exists(installed.desktop));
    EXPECT_FALSE(fs::exists(installed.menu));
    EXPECT_FALSE(keyExists(reg::Root::LocalMachine, kKey));
    EXPECT_FALSE(keyExists(reg::Root::ClassesRoot, ".tsx"));
    EXPECT_FALSE(keyExists(reg::Root::ClassesRoot, "Tessarix"));
    // The whole key must go, including the UserChoice below it that names Tessarix.
    EXPECT_FALSE(keyExists(reg::Root::CurrentUser, kFileExts + ".tsx"));
}

// Without the three unlisted files nothing keeps Data, Tools or the install folder itself, so the
// whole tree must disappear.
TEST(Uninstaller, EmptiedInstallFolderGoes) {
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    fs::remove(scratch.path("Suite/notes.txt"));
    fs::remove(scratch.path("Suite/Tools/mine.txt"));
    fs::remove(scratch.path("Suite/Data/.hidden"));
    EXPECT_TRUE(installed.remove());
    EXPECT_FALSE(fs::exists(scratch.path("Suite")));
}

// Each case changes one thing in a fresh install and then removes it. What remove() returns is not
// looked at here; two tests further down check it for a foreign folder and for an item outside.
TEST(Uninstaller, TamperedLogsTouchNothingOutside) {
    struct Case {
        const char* what;
        // May change the log, the disk and the registry; it runs after the install is laid out and
        // before the removal.
        std::function<void(Installed&, const Scratch&)> tamper;
    };
    const Case cases[] = {
        {"line 2 names the home folder",
         [](Installed& i, const Scratch& s) { i.log.instDir = s.home().string(); }},
        {"an item outside",
         [](Installed& i, const Scratch& s) { i.log.items.push_back(s.path("outside.txt")); }},
        {"an item climbing out",
         [](Installed& i, const Scratch&) { i.log.items.push_back(i.folder + "/../outside.txt"); }},
        {"an item through a link",
         [](Installed& i, const Scratch& s) {
             // By its text the item lies below Suite, but the link leads up to the scratch root,
             // so the path ends at outside.txt. A check of the path's prefix alone would let it
             // through.
             fs::create_directory_symlink(s.root(), s.path("Suite/link"));
             i.log.items.push_back(i.folder + "/link/outside.txt");
         }},
        {"start-menu line names the home folder",
         [](Installed& i, const Scratch& s) { i.log.startMenuFolder = s.home().string(); }},
        {"start-menu line names an empty folder outside",
         [](Installed& i, const Scratch& s) { i.log.startMenuFolder = s.path("empty").string(); }},
        {"start-menu line names another empty menu folder",
         [](Installed& i, const Scratch& s) {
             // A sibling of the real menu folder, made empty by the loop below. Being empty and in
             // the right place must not be enough for it to be removed.
             i.log.startMenuFolder = (s.home() / ".local/share/applications/Other").string();
         }},
        {"desktop line names a foreign shortcut",
         [](Installed& i, const Scratch& s) {
             // It lies on the same desktop as the real shortcut but leads to outside.txt instead
             // of a program of the install.
             platform::shell::createShortcut(s.path("outside.txt"), i.desktop, "Foreign", "");
             i.log.desktopShortCut = (i.desktop / "Foreign.desktop").string();
         }},
        {"a foreign uninstall key",
         [](Installed& i, const Scratch&) {
             // The key is in the right place and even begins with this install's key name, but its
             // command belongs to another program.
             reg::Registry().setValue(reg::Root::LocalMachine, kKey + "Other", "UninstallString",
                                      reg::Value::string("/usr/bin/other"));
             i.log.regeditKey = kKey + "Other";
         }},
        {"a key outside the uninstall keys",
         [](Installed& i, const Scratch&) {
             // The reverse of the case before: the command is this install's own, but the key lies
             // outside the uninstall keys.
             reg::Registry().setValue(reg::Root::LocalMachine, "SOFTWARE\\Other", "UninstallString",
                                      reg::Value::string(i.folder + "/uninstall"));
             i.log.regeditKey = "SOFTWARE\\Other";
         }},
        {"a foreign extension class",
         [](Installed& i, const Scratch&) {
             // The class is registered to "Other", not to Tessarix, so naming it in the log must
             // not remove it.
             reg::Registry().setValue(reg::Root::ClassesRoot, ".foreign", "",
                                      reg::Value::string("Other"));
             i.log.fileExtension = ".foreign";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scratch folder for each case, so nothing a case leaves behind can affect the next.
        Scratch scratch(Scratch::Home::Own);
        Installed installed(scratch);
        fs::create_directories(scratch.path("empty"));
        fs::create_directories(scratch.home() / ".local/share/applications/Other");
        c.tamper(installed, scratch);
        // Taken after the tampering, so files the case itself made, such as Foreign.desktop, are
        // among those that must survive.
        const auto homeBefore = filesBelow(scratch.home());
        installed.remove();
        EXPECT_EQ(Scratch::read(scratch.path("outside.txt")), "elsewhere");
        EXPECT_TRUE(fs::is_directory(scratch.path("empty")));
        EXPECT_TRUE(fs::exists(scratch.home() / "Desktop"));
        for (const auto& file : homeBefore) {
            // The install's own shortcut and menu folder may go. The neighbouring folder Other
            // does not match either prefix and stays under the check.
            if (!file.starts_with("Desktop/Tessarix") &&
                !file.starts_with(".local/share/applications/Tessa")) {
                // symlink_status looks at the entry itself, so a link counts as present even if
                // its target is gone.
                EXPECT_TRUE(fs::exists(fs::symlink_status(scratch.home() / file))) << file;
            }
        }
        // These checks bind just in the case that set the matching log field. With fileExtension
        // ".foreign" the second half is false and the key must exist; with ".tsx" the second half
        // is true and the check passes.
        EXPECT_TRUE(fs::exists(installed.desktop / "Foreign.desktop") ||
                    installed.log.desktopShortCut.find("Foreign") == std::string::npos);
        EXPECT_TRUE(keyExists(reg::Root::LocalMachine, kKey + "Other") ||
                    installed.log.regeditKey != kKey + "Other");
        EXPECT_TRUE(keyExists(reg::Root::LocalMachine, "SOFTWARE\\Other") ||
                    installed.log.regeditKey != "SOFTWARE\\Other");
        EXPECT_TRUE(keyExists(reg::Root::ClassesRoot, ".foreign") ||
                    installed.log.fileExtension != ".foreign");
    }
}

// A log whose folder is not the one the uninstaller stands in must stop the removal before its
// first change, to files and registry alike.
TEST(Uninstaller, AnotherFolderInTheLogLeavesEverything) {
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    installed.log.instDir = scratch.home().string();
    // remove() writes the log as well. Writing it before the snapshot keeps uninstall.log from
    // showing up as a new file in the comparison.
    installed.writeLog();
    const auto before = filesBelow(scratch.root());
    EXPECT_FALSE(installed.remove());
    EXPECT_EQ(filesBelow(scratch.root()), before);
    EXPECT_TRUE(keyExists(reg::Root::LocalMachine, kKey));
}

// One item that may not be removed makes the result false, yet the rest of the install is removed
// all the same.
TEST(Uninstaller, LeftBehindItemsAreReported) {
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    installed.log.items.push_back(scratch.path("outside.txt").string());
    EXPECT_FALSE(installed.remove());
    EXPECT_FALSE(fs::exists(fs::path(installed.folder) / installed.name));
}

TEST(Uninstaller, NoExtensionTouchesNoClassKey) {
    Scratch scratch(Scratch::Home::Own);
    // Installed registers .tsx in any case, so the keys are there to be lost if the "-" in the log
    // were taken for an extension.
    Installed installed(scratch, "-");
    EXPECT_TRUE(installed.remove());
    EXPECT_TRUE(keyExists(reg::Root::ClassesRoot, ".tsx"));
    EXPECT_TRUE(keyExists(reg::Root::ClassesRoot, "Tessarix"));
    EXPECT_TRUE(keyExists(reg::Root::CurrentUser, kFileExts + ".tsx"));
}

// Reads back what writeLog() wrote, then starts three programs one after another and asks each
// time which of them counts as a component.
TEST(Uninstaller, ReadsItsLogAndFindsRunningComponents) {
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch, ".tsx", "Tessa");
    installed.writeLog();
    const fs::path self = fs::path(installed.folder) / "uninstall";
    EXPECT_EQ(logBeside(self), fs::path(installed.folder) / "uninstall.log");
    auto log = readLog(logBeside(self));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->softwareName, "Tessarix");
    EXPECT_EQ(log->startMenuFolder, installed.menu.string());
    EXPECT_EQ(log->items, installed.log.items);

    // A program of the same name from another folder is no component of this install.
    auto becomes = [](const testing_support::Child& child, const fs::path& program) {
        // A new process may not report its own program at once, so each check waits until the
        // platform gives the expected path for the pid.
        return testing_support::waitUntil(
            [&] { return platform::process::programPath(uint32_t(child.pid())) == program; });
    };
    const fs::path elsewhere = testing_support::idleProgramNamed(scratch.path("bin"), "Tessa");
    testing_support::Child decoy(elsewhere, {"600"});
    ASSERT_TRUE(becomes(decoy, elsewhere));
    EXPECT_TRUE(runningComponents(*log, self).empty());

    // The installed program itself is; the uninstaller running is not.
    const fs::path program = fs::path(installed.folder) / "Tessa";
    // The script from Installed makes way for a program that keeps running under the path listed
    // in the log.
    fs::remove(program);
    testing_support::idleProgramNamed(installed.folder, "Tessa");
    testing_support::Child own(program, {"600"});
    ASSERT_TRUE(becomes(own, program));
    fs::remove(self);
    testing_support::idleProgramNamed(installed.folder, "uninstall");
    testing_support::Child uninstaller(self, {"600"});
    ASSERT_TRUE(becomes(uninstaller, self));
    // All three programs are running now. The decoy shares the name but not the path, and self is
    // left out, which leaves a single "Tessa".
    EXPECT_EQ(runningComponents(*log, self), std::vector<std::string>{"Tessa"});
}
