#pragma once
// A tool program run as the launcher runs it, on a private X server, against the CATIA stand-in:
// the tool and its scrambled macro copied into a Tools folder of the test's scratch folder, the
// ".CATScript" association pointing at the stand-in, CatiaHwnd1 naming its main window.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catia_host/record.h"
#include "catia_host/session.h"
#include "platform/desktop.h"
#include "testing/scratch.h"

namespace tool_session {

using namespace std::chrono_literals;

// One private X server for the whole test program.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<catia_host::PrivateDisplay>();
        ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<catia_host::PrivateDisplay> display_;
};

struct ToolFiles {
    std::filesystem::path program;  // the built program
    std::filesystem::path macro;    // its scrambled macro
    std::filesystem::path plain;    // the plain macro it was made from
};

class Session {
public:
    explicit Session(const std::vector<ToolFiles>& tools);

    const testing_support::Scratch& scratch() const { return scratch_; }
    std::filesystem::path tool(const std::string& name) const { return toolsFolder_ / name; }

    // The CATIA stand-in; its main window's class becomes CatiaHwnd1.
    bool startCatia();
    platform::desktop::WindowHandle catiaWindow() const { return catiaWindow_; }
    // The stand-in launcher window.
    bool startLauncher();
    void stopLauncher();

    std::unique_ptr<catia_host::Child> startTool(const std::string& name,
                                                 const std::vector<std::string>& arguments);
    // The tool's dialog once it is placed on the screen; 0 when it does not show in time.
    platform::desktop::WindowHandle waitForDialog(catia_host::Child& tool,
                                                  std::chrono::milliseconds timeout = 8s);

    std::vector<QJsonObject> macros() const { return catia_host::readEvents("macro"); }
    // Waits until `count` macros have arrived (or the timeout passes).
    std::vector<QJsonObject> waitForMacros(size_t count, std::chrono::milliseconds timeout = 5s);
    void clearRecord() const;

private:
    testing_support::Scratch scratch_;
    std::filesystem::path toolsFolder_;
    std::unique_ptr<catia_host::Child> catia_;
    std::unique_ptr<catia_host::Child> launcher_;
    platform::desktop::WindowHandle catiaWindow_ = 0;
};

inline constexpr uint32_t kReturn = 0xff0d;

// Presses Return in the window, again every second while `done` does not hold (a key that arrives
// before the window has the focus is lost, as it would be for the user); true once `done` holds.
bool pressReturnUntil(platform::desktop::WindowHandle window, const std::function<bool()>& done,
                      int tries = 5);

// True when the integer or boolean value is stored.
bool stored(const std::string& key, const char* name);
// Empties the product root, keeping CATIA's window class.
void resetProductRoot(const std::string& catiaClass);
std::string className(platform::desktop::WindowHandle window);
// A visible window of the process that is not its tool dialog (a message box); 0 when none.
platform::desktop::WindowHandle messageBoxOf(pid_t pid);

// The plain text CATIA receives for a plain macro file: every line ends in CR LF.
std::string expectedPlainCopy(const std::filesystem::path& plain);

}  // namespace tool_session
