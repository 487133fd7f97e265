/*
 * Drives the uninstaller's window the way a user does, over an install made by Installed. Each
 * test lays out the install, writes its log, and opens a Window on it; FormShow() has to succeed
 * before the form is shown. Buttons are then clicked by object name, and the outcome is read from
 * the head text, the button captions and the files left on disk. Two tests also run a real process
 * from the install folder, to see that the removal waits until it is closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QPushButton>

#include "form1.h"
#include "installed.h"
#include "platform/process.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/message_check.h"
#include "testing/wait.h"
#include "testing/window_check.h"

using namespace uninstall_test;
using namespace testing_support;

namespace {

// Puts the form on the install's own uninstall program, with a callback that deletes that program
// and notes that it ran. The form comes last among the members because its construction uses
// program, and the callback writes selfDeleted. The callback holds this, so a Window must stay
// where it was made.
struct Window {
    explicit Window(const Installed& installed)
        : program(fs::path(installed.folder) / "uninstall"), form(program, [this] {
              fs::remove(program);
              selfDeleted = true;
          }) {}
    fs::path program;
    bool selfDeleted = false;
    uninstaller::TForm1 form;
};

// The installed program "Tessa" itself, running; none when it did not come up.
std::unique_ptr<Child> runInstalledProgram(const Installed& installed) {
    const fs::path program = fs::path(installed.folder) / "Tessa";
    // Installed has put a script at this path; it makes way for a program that keeps running.
    fs::remove(program);
    idleProgramNamed(installed.folder, "Tessa");
    // A started child is not enough: the platform must report this very path for its pid before a
    // test can count on the component being found.
    auto idle = std::make_unique<Child>(program, std::vector<std::string>{"600"});
    if (!idle->started() || !waitUntil([&] {
            return platform::process::programPath(uint32_t(idle->pid())) == program;
        }))
        return nullptr;
    return idle;
}

}  // namespace

// Covers the full course: the window opens, Uninstall removes what the log names, the button turns
// from Cancel to Close, and closing runs the self-delete callback.
TEST(UninstallWindow, RemovesTheInstallThenItsOwnProgramOnClose) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    installed.writeLog();
    Window window(installed);
    ASSERT_TRUE(window.form.FormShow());
    EXPECT_EQ(window.form.headText(), "This will remove Tessarix from your computer.");
    window.form.show();
    expectShownWhole(&window.form);
    ASSERT_TRUE(clickButton(&window.form, "UninstallBtn"));
    // The removal's end shows in the head text, so the test polls for it, for up to ten seconds.
    ASSERT_TRUE(
        waitUntil([&] { return window.form.headText() == "Setup successfully removed Tessarix"; },
                  std::chrono::seconds(10)));
    EXPECT_EQ(window.form.findChild<QPushButton*>("CancelBtn")->text(), "Close");
    expectShownWhole(&window.form);
    EXPECT_EQ(
        filesBelow(scratch.path("Suite")),
        (std::set<std::string>{"notes.txt", "Tools", "Tools/mine.txt", "Data", "Data/.hidden"}));
    ASSERT_TRUE(clickButton(&window.form, "CancelBtn"));
    // The file set above already lacks the uninstall program, so it is this flag, not the missing
    // file, that shows the callback ran.
    EXPECT_TRUE(window.selfDeleted);
    EXPECT_FALSE(fs::exists(window.program));
}

TEST(UninstallWindow, ARunningComponentBlocks) {
    requireDisplay();
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    // Named "Tessa" so that the log lists the very file that runInstalledProgram() starts; the
    // default name carries the pid.
    Installed installed(scratch, ".tsx", "Tessa");
    installed.writeLog();
    auto idle = runInstalledProgram(installed);
    ASSERT_TRUE(idle);
    Window window(installed);
    ASSERT_TRUE(window.form.FormShow());
    window.form.show();
    // Set up before the click, because the message comes up and is answered while the click is
    // still being handled.
    auto seen = lookAtAndAnswerNextMessage("OK");
    ASSERT_TRUE(clickButton(&window.form, "UninstallBtn"));
    EXPECT_EQ(seen->text, "Please close all components of the Software before you continue!");
    EXPECT_TRUE(fs::exists(fs::path(installed.folder) / installed.name));
    EXPECT_TRUE(fs::exists(installed.desktop / "Tessarix.desktop"));
    // The caption is still Cancel, so the removal did not begin.
    EXPECT_EQ(window.form.findChild<QPushButton*>("CancelBtn")->text(), "Cancel");
}

TEST(UninstallWindow, WithoutALogThereIsNoWindow) {
    testApplication();
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch);
    // writeLog() was not called, so there is no uninstall.log beside the program and FormShow()
    // must refuse.
    Window window(installed);
    EXPECT_FALSE(window.form.FormShow());
}

// The window walk: the window before and after it removed an install, and its two messages (a
// component of the install still runs; the log went before Uninstall was pressed).
TEST(Walk, UninstallWindowAndMessages) {
    testApplication();  // before the walk puts its rule in force on the application
    TESSA_WALK_ONLY();
    Scratch scratch(Scratch::Home::Own);
    Installed installed(scratch, ".tsx", "Tessa");
    installed.writeLog();
    auto idle = runInstalledProgram(installed);
    ASSERT_TRUE(idle);
    {
        Window window(installed);
        ASSERT_TRUE(window.form.FormShow());
        window.form.show();
        expectShownWhole(&window.form, "Uninstall before");
        auto running = answerNextMessage("OK");
        ASSERT_TRUE(clickButton(&window.form, "UninstallBtn"));
        EXPECT_TRUE(running->shown);
        // Ending the program must be enough for the next press in the same window, so the check
        // for running components has to be made anew at each press.
        idle.reset();
        ASSERT_TRUE(clickButton(&window.form, "UninstallBtn"));
        ASSERT_TRUE(waitUntil(
            [&] { return window.form.headText() == "Setup successfully removed Tessarix"; },
            std::chrono::seconds(10)));
        expectShownWhole(&window.form, "Uninstall done");
    }
    // The first window is gone by now, and the second install takes the same paths in the same
    // scratch folder.
    Installed again(scratch);
    again.writeLog();
    Window window(again);
    ASSERT_TRUE(window.form.FormShow());
    window.form.show();
    // Deleted after FormShow() has accepted the log, so its absence is first met when Uninstall is
    // pressed.
    fs::remove(fs::path(again.folder) / uninstaller::kLogName);
    auto noLog = answerNextMessage("OK");
    ASSERT_TRUE(clickButton(&window.form, "UninstallBtn"));
    EXPECT_TRUE(noLog->shown);
}
