#pragma once
// A tool program run as the launcher runs it, on the test's X server, against the CATIA
// stand-in: the tool and its scrambled macro copied into a Tools folder of the test's scratch
// folder, the ".CATScript" association pointing at the stand-in, CatiaHwnd1 naming its main
// window.

#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catia_host/programs.h"
#include "catia_host/record.h"
#include "platform/desktop.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace tool_session {

using namespace std::chrono_literals;
using testing_support::Child;
using testing_support::waitUntil;

struct ToolFiles {
    std::filesystem::path program;  // the built program
    std::filesystem::path macro;    // its scrambled macro (may be empty)
    std::filesystem::path plain;    // the plain macro it was made from (may be empty)
};

// The files of a tool named to the test by tessa_use_tools: TOOL_FILES(SLOTMARK).
#define TOOL_FILES(UPPER)                             \
    ::tool_session::ToolFiles {                       \
        UPPER##_PROGRAM, UPPER##_MACRO, UPPER##_PLAIN \
    }

class Session {
public:
    explicit Session(const std::vector<ToolFiles>& tools);
    ~Session();

    const testing_support::Scratch& scratch() const { return scratch_; }
    std::filesystem::path tool(const std::string& name) const { return toolsFolder_ / name; }
    const std::filesystem::path& toolsFolder() const { return toolsFolder_; }

    // The CATIA stand-in; its main window's class becomes CatiaHwnd1.
    bool startCatia(const std::vector<std::string>& arguments = {});
    platform::desktop::WindowHandle catiaWindow() const { return catiaWindow_; }
    pid_t catiaPid() const { return catia_ ? catia_->pid() : 0; }
    // The stand-in launcher window; one this session started that still runs stays.
    bool startLauncher();
    void stopLauncher();

    std::unique_ptr<Child> startTool(const std::string& name,
                                     const std::vector<std::string>& arguments);
    // The tool's dialog (of `formClass`) once it is placed on the screen; 0 when it does not
    // show in time.
    platform::desktop::WindowHandle waitForDialog(Child& tool,
                                                  std::chrono::milliseconds timeout = 8s,
                                                  const std::string& formClass = "TOptionFormTB");

    // Closes the tool's dialog until the tool has ended, and gives its exit code. After one of
    // its own messages the dialog may have a new native window while the old one is still listed
    // for a moment, so whichever dialog window is current is closed again until the tool ends.
    std::optional<int> closeDialogUntilEnded(Child& tool,
                                             const std::string& formClass = "TOptionFormTB");

    std::vector<QJsonObject> macros() const { return catia_host::readEvents("macro"); }
    // Waits until `count` macros have arrived (or the timeout passes).
    std::vector<QJsonObject> waitForMacros(size_t count, std::chrono::milliseconds timeout = 5s);
    // Every macro the tools handed to CATIA so far, once none can still be on its way: the tools
    // started by this session have ended and no macro start of the stand-in still runs (a
    // macro's start is complete when its "cnext -macro" process runs, see startDetached).
    std::vector<QJsonObject> settledMacros(std::chrono::milliseconds timeout = 10s);
    void clearRecord() const;

private:
    testing_support::Scratch scratch_;
    std::filesystem::path toolsFolder_;
    std::unique_ptr<Child> catia_;
    std::unique_ptr<Child> launcher_;
    std::vector<std::string> toolNames_;
    platform::desktop::WindowHandle catiaWindow_ = 0;
};

inline constexpr uint32_t kReturn = 0xff0d;
inline constexpr uint32_t kEscape = 0xff1b;

// Presses Return in the window, again every second while `done` does not hold (a key that arrives
// before the window has the focus is lost, as it would be for the user); true once `done` holds.
bool pressReturnUntil(platform::desktop::WindowHandle window, const std::function<bool()>& done,
                      int tries = 5);
// The Escape key-downs the CATIA stand-in has recorded.
size_t escapeDowns();
// Posts F5 to the stand-in's window and waits until it is recorded: every key posted before has
// been recorded by then (the sentinel that proves no further key came).
bool keySentinelArrived(platform::desktop::WindowHandle catia);
// Activates the window and waits until it is the foreground window.
bool activateAndWait(platform::desktop::WindowHandle window,
                     std::chrono::milliseconds timeout = 3s);

// True when the integer or boolean value is stored.
bool stored(const std::string& key, const char* name);
// Empties the product root, keeping CATIA's window class.
void resetProductRoot(const std::string& catiaClass);
std::string className(platform::desktop::WindowHandle window);
// A visible message box of the process (window class "TMessageForm"); 0 when none.
platform::desktop::WindowHandle messageBoxOf(pid_t pid);
// Answers the message box as a user does, through the program's event loop: gives it the focus
// and presses `key` (Return: its default button) until it is gone, since a key that arrives
// before the box has the focus is lost. False when the box is still there after the tries.
bool answerMessageBox(platform::desktop::WindowHandle box, uint32_t key = kReturn, int tries = 5);

// The plain text CATIA receives for a plain macro file: every line ends in CR LF.
std::string expectedPlainCopy(const std::filesystem::path& plain);

}  // namespace tool_session
