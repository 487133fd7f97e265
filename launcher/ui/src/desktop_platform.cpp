#include "launcher_ui/desktop_platform.h"

#include <chrono>

#include "platform/catia.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace launcher_ui {

namespace desktop = platform::desktop;

DesktopPlatform::DesktopPlatform(FormHooks hooks, std::function<void(const std::string&)> report)
    : hooks_(std::move(hooks)), report_(std::move(report)) {}

void DesktopPlatform::openWithShell(const std::string& target) {
    // The launcher does not report a failed open: what the desktop could not open stays as the
    // desktop left it (the missing target was already reported before).
    platform::shell::open(target);
}

void DesktopPlatform::startProgram(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments,
                                   const std::filesystem::path& workingFolder) {
    std::string error;
    if (!platform::process::startDetached(program, arguments, workingFolder, &error))
        ShowMessage(hooks_, launcher::MessageKind::Error, launcher::MessageTitle,
                    QString::fromStdString(error));
}

std::vector<launcher::TopLevelWindow> DesktopPlatform::topLevelWindows() {
    std::vector<launcher::TopLevelWindow> windows;
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        windows.push_back({w.handle, w.className, w.caption, w.visible});
    return windows;
}

void DesktopPlatform::bringToFrontMaximised(const std::string& className) {
    const desktop::WindowHandle window = desktop::findWindow(className);
    if (!window) return;
    desktop::maximize(window);
    desktop::activate(window);
}

void DesktopPlatform::postEscapeKeys(const std::string& className) {
    // Three times key-down Escape, 50 ms, key-up Escape, 50 ms: the wake-up the tool dialogs
    // use. Without CATIA's window nothing is posted.
    platform::catia::wakeUpTriple(className, std::chrono::milliseconds(50));
}

bool DesktopPlatform::endProcess(const std::filesystem::path& program) {
    bool ended = false;
    for (uint32_t id : platform::process::processesRunning(program))
        ended = platform::process::endProcess(id) || ended;
    return ended;
}

void DesktopPlatform::showMessage(launcher::MessageKind kind, const std::string& title,
                                  const std::string& text) {
    ShowMessage(hooks_, kind, QString::fromStdString(title), QString::fromStdString(text));
}

void DesktopPlatform::reportToServer(const std::string& status) {
    if (report_) report_(status);
}

}  // namespace launcher_ui
