#include "tool_session.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "myfunctions/settings.h"
#include "platform/registry.h"

namespace tool_session {

using catia_host::waitUntil;
namespace desktop = platform::desktop;

Session::Session(const std::vector<ToolFiles>& tools) {
    toolsFolder_ = scratch_.path("Tessa/Tools");
    std::filesystem::create_directories(toolsFolder_);
    for (const ToolFiles& files : tools) {
        // File names are kept because tools are later started by name from this folder. copy_file
        // throws if the target exists, so two entries must not share a file name.
        std::filesystem::copy_file(files.program, toolsFolder_ / files.program.filename());
        std::filesystem::copy_file(files.macro, toolsFolder_ / files.macro.filename());
    }
    catia_host::registerCatScriptAssociation(catia_host::hostProgram());
}

bool Session::startCatia() {
    catia_ =
        std::make_unique<catia_host::Child>(catia_host::hostProgram(), std::vector<std::string>{});
    // The window handle comes from the ready event, so front() below is valid only after this wait
    // has succeeded.
    if (!waitUntil([] { return !catia_host::readEvents("ready").empty(); }, 8s)) return false;
    catiaWindow_ = static_cast<desktop::WindowHandle>(
        catia_host::readEvents("ready").front().value("window").toInteger());
    auto info = desktop::windowInfo(catiaWindow_);
    if (!info) return false;
    return MyFunctions::WriteRegString("Tessa", "CatiaHwnd1", info->className);
}

bool Session::startLauncher() {
    launcher_ = std::make_unique<catia_host::Child>(catia_host::toolbarProgram(),
                                                    std::vector<std::string>{});
    return waitUntil([] { return desktop::findWindow("TFormToolBar") != 0; }, 8s);
}

void Session::stopLauncher() {
    launcher_.reset();
    waitUntil([] { return desktop::findWindow("TFormToolBar") == 0; }, 5s);
}

std::unique_ptr<catia_host::Child> Session::startTool(const std::string& name,
                                                      const std::vector<std::string>& arguments) {
    return std::make_unique<catia_host::Child>(tool(name), arguments);
}

desktop::WindowHandle Session::waitForDialog(catia_host::Child& tool,
                                             std::chrono::milliseconds timeout) {
    desktop::WindowHandle found = 0;
    waitUntil(
        [&] {
            // A tool that has ended can't show a dialog any more, so the wait stops early and 0 is
            // returned without using up the timeout.
            if (!tool.running()) return true;
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                if (w.className != "TOptionFormTB" || w.processId != uint32_t(tool.pid())) continue;
                auto rect = desktop::windowRect(w.handle);
                // A dialog still at a negative position, say top -500, is passed over and looked
                // at again on the next poll.
                if (w.visible && rect && rect->top >= 0 && rect->left >= 0) {
                    found = w.handle;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

std::vector<QJsonObject> Session::waitForMacros(size_t count, std::chrono::milliseconds timeout) {
    waitUntil([&] { return macros().size() >= count; }, timeout);
    return macros();
}

void Session::clearRecord() const {
    // Keep the host's ready line; drop what came after it.
    std::vector<QJsonObject> ready = catia_host::readEvents("ready");
    // This drops the whole record, so the ready events must be read before it and appended again
    // after it.
    std::filesystem::remove(catia_host::recordPath());
    for (const QJsonObject& event : ready)
        catia_host::appendEvent(event);
}

bool pressReturnUntil(desktop::WindowHandle window, const std::function<bool()>& done, int tries) {
    for (int i = 0; i < tries; ++i) {
        desktop::postKey(window, kReturn);
        if (waitUntil(done, 1s)) return true;
    }
    return false;
}

bool stored(const std::string& key, const char* name) {
    // The default doubles as the "missing" mark: a stored 0 counts as stored, but a stored -12345
    // would not.
    return MyFunctions::ReadRegInteger(key, name, -12345) != -12345;
}

void resetProductRoot(const std::string& catiaClass) {
    // The delete must come first, or it would take the newly written class name with it.
    platform::registry::Registry().deleteKey(platform::registry::Root::CurrentUser,
                                             "Software\\Tessa");
    MyFunctions::WriteRegString("Tessa", "CatiaHwnd1", catiaClass);
}

std::string className(desktop::WindowHandle window) {
    auto info = desktop::windowInfo(window);
    return info ? info->className : std::string();
}

desktop::WindowHandle messageBoxOf(pid_t pid) {
    // Not "the other window than the dialog": a message suspends the dialog's stay-on-top style,
    // which gives the dialog a new native window.
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        if (w.processId == uint32_t(pid) && w.className != "TOptionFormTB" && w.visible)
            return w.handle;
    return 0;
}

std::string expectedPlainCopy(const std::filesystem::path& plain) {
    std::ifstream in(plain, std::ios::binary);
    std::string line, result;
    while (std::getline(in, line)) {
        // getline removes only the LF. Without this, "a\r\n" would become "a\r\r\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result += line + "\r\n";
    }
    return result;
}

}  // namespace tool_session
