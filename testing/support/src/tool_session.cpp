#include "testing/tool_session.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "myfunctions/settings.h"
#include "platform/registry.h"

namespace tool_session {

namespace desktop = platform::desktop;

Session::Session(const std::vector<ToolFiles>& tools) {
    toolsFolder_ = scratch_.path("Tessa/Tools");
    std::filesystem::create_directories(toolsFolder_);
    for (const ToolFiles& files : tools) {
        // copy_file throws when the target exists, so two tools with the same file name cannot
        // share a session.
        std::filesystem::copy_file(files.program, toolsFolder_ / files.program.filename());
        toolNames_.push_back(files.program.filename().string());
        if (!files.macro.empty())
            std::filesystem::copy_file(files.macro, toolsFolder_ / files.macro.filename());
    }
    catia_host::registerCatScriptAssociation(catia_host::hostProgram());
}

Session::~Session() {
    // The windows of the stand-ins are gone before the next session looks for its own.
    stopLauncher();
    catia_.reset();
    // A zero handle means no host window was ever learned, and the wait ends at once.
    waitUntil([&] { return !catiaWindow_ || !desktop::windowExists(catiaWindow_); });
}

bool Session::startCatia(const std::vector<std::string>& arguments) {
    catia_ = std::make_unique<Child>(catia_host::hostProgram(), arguments);
    // A started process is not enough: the window handle read below exists only once the ready
    // event is recorded.
    if (!waitUntil([] { return !catia_host::readEvents("ready").empty(); }, 8s)) return false;
    catiaWindow_ = static_cast<desktop::WindowHandle>(
        catia_host::readEvents("ready").front().value("window").toInteger());
    auto info = desktop::windowInfo(catiaWindow_);
    if (!info) return false;
    return MyFunctions::WriteRegString("Tessa", "CatiaHwnd1", info->className);
}

bool Session::startLauncher() {
    // One that runs already stays: a dialog of the test looking for it meanwhile would find none
    // and end.
    if (launcher_ && launcher_->running()) {
        // The process id is compared because the window found by class name may belong to another
        // process.
        const auto info = desktop::windowInfo(desktop::findWindow("TFormToolBar"));
        if (info && info->processId == uint32_t(launcher_->pid())) return true;
    }
    // The new process starts before the assignment destroys the old Child, so both may briefly
    // exist. The check of the process id below keeps the old one's window from passing as the new
    // one's.
    launcher_ = std::make_unique<Child>(catia_host::toolbarProgram(), std::vector<std::string>{});
    const uint32_t pid = uint32_t(launcher_->pid());
    return waitUntil(
        [&] {
            const auto info = desktop::windowInfo(desktop::findWindow("TFormToolBar"));
            return info && info->processId == pid;
        },
        8s);
}

void Session::stopLauncher() {
    if (!launcher_) return;
    launcher_.reset();
    // The window can outlast the process for a moment, since the display server removes it on its
    // own time.
    waitUntil([] { return desktop::findWindow("TFormToolBar") == 0; }, 5s);
}

std::unique_ptr<Child> Session::startTool(const std::string& name,
                                          const std::vector<std::string>& arguments) {
    return std::make_unique<Child>(tool(name), arguments);
}

desktop::WindowHandle Session::waitForDialog(Child& tool, std::chrono::milliseconds timeout,
                                             const std::string& formClass) {
    desktop::WindowHandle found = 0;
    waitUntil(
        [&] {
            // An ended tool will show no dialog, so the wait stops and the result stays 0, the
            // same as after a timeout.
            if (!tool.running()) return true;
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                if (w.className != formClass || w.processId != uint32_t(tool.pid())) continue;
                auto rect = desktop::windowRect(w.handle);
                // A visible form parked off the screen, say at left -100, does not count as shown
                // yet.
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

std::optional<int> Session::closeDialogUntilEnded(Child& tool, const std::string& formClass) {
    std::optional<int> exitCode;
    // Each round closes one dialog, so a tool that opens another after the first is closed too.
    // Ten rounds of at most 8 s and 1 s bound this to about 90 s. Once the tool has ended, the
    // dialog wait returns at once and wait() gives its code.
    for (int attempt = 0; attempt < 10 && !exitCode; ++attempt) {
        if (desktop::WindowHandle dialog = waitForDialog(tool, 8s, formClass))
            desktop::postClose(dialog);
        exitCode = tool.wait(1s);
    }
    return exitCode;
}

std::vector<QJsonObject> Session::waitForMacros(size_t count, std::chrono::milliseconds timeout) {
    waitUntil([&] { return macros().size() >= count; }, timeout);
    // Also reached on timeout, and the record may have grown meanwhile, so the size can be below
    // or above count.
    return macros();
}

std::vector<QJsonObject> Session::settledMacros(std::chrono::milliseconds timeout) {
    // The tools run from this session's folder and hand CATIA macros from its temporary folder;
    // other test programs run their own tools and hosts at the same time. The host runs on.
    const std::string root = scratch_.root().string();
    const pid_t host = catiaPid();
    waitUntil(
        [&] {
            for (pid_t pid : testing_support::processesMentioning(root))
                if (pid != host) return false;
            return true;
        },
        timeout);
    // A timeout returns the macros as well, so the result alone does not prove that the tools have
    // ended.
    return macros();
}

void Session::clearRecord() const {
    // Keep the host's ready line; drop what came after it.
    std::vector<QJsonObject> ready = catia_host::readEvents("ready");
    std::filesystem::remove(catia_host::recordPath());
    for (const QJsonObject& event : ready)
        catia_host::appendEvent(event);
}

bool pressReturnUntil(desktop::WindowHandle window, const std::function<bool()>& done, int tries) {
    for (int i = 0; i < tries; ++i) {
        // The condition is tested only after a key, so at least one Return is posted even if it
        // already holds, provided tries is positive.
        desktop::postKey(window, kReturn);
        if (waitUntil(done, 1s)) return true;
    }
    return false;
}

size_t escapeDowns() {
    size_t downs = 0;
    // Only the down event counts, so one press and release adds one.
    for (const QJsonObject& key : catia_host::readEvents("key"))
        if (key.value("key").toString() == "Esc" && key.value("type").toString() == "down") ++downs;
    return downs;
}

bool keySentinelArrived(desktop::WindowHandle catia) {
    desktop::postKey(catia, 0xffc2);  // F5
    // An F5 already in the record satisfies this at once; a repeated use needs the record cleared
    // first.
    return waitUntil([] {
        for (const QJsonObject& key : catia_host::readEvents("key"))
            if (key.value("key").toString() == "F5") return true;
        return false;
    });
}

bool activateAndWait(desktop::WindowHandle window, std::chrono::milliseconds timeout) {
    desktop::activate(window);
    return waitUntil([&] { return desktop::foregroundWindow() == window; }, timeout);
}

bool stored(const std::string& key, const char* name) {
    // The number stands for "no value", so a stored -12345 would be reported as absent.
    return MyFunctions::ReadRegInteger(key, name, -12345) != -12345;
}

void resetProductRoot(const std::string& catiaClass) {
    platform::registry::Registry().deleteKey(platform::registry::Root::CurrentUser,
                                             "Software\\Tessa");
    // The deletion also takes the class name that startCatia stored, so it is written again.
    MyFunctions::WriteRegString("Tessa", "CatiaHwnd1", catiaClass);
}

std::string className(desktop::WindowHandle window) {
    auto info = desktop::windowInfo(window);
    return info ? info->className : std::string();
}

desktop::WindowHandle messageBoxOf(pid_t pid) {
    for (const desktop::WindowInfo& w : desktop::topLevelWindows())
        if (w.processId == uint32_t(pid) && w.className == "TMessageForm" && w.visible)
            return w.handle;
    return 0;
}

bool answerMessageBox(desktop::WindowHandle box, uint32_t key, int tries) {
    // A hidden box counts as answered just like a destroyed one.
    const auto gone = [&] {
        const auto info = desktop::windowInfo(box);
        return !info || !info->visible;
    };
    // A box that is gone already gets no key, and the result is still true.
    for (int i = 0; i < tries && !gone(); ++i) {
        desktop::activate(box);
        // If the box does not reach the foreground within the second, the key is posted all the
        // same.
        waitUntil([&] { return gone() || desktop::foregroundWindow() == box; }, 1s);
        desktop::postKey(box, key);
        if (waitUntil(gone, 1s)) return true;
    }
    return gone();
}

std::string expectedPlainCopy(const std::filesystem::path& plain) {
    std::ifstream in(plain, std::ios::binary);
    std::string line, result;
    while (std::getline(in, line)) {
        // "a\nb" becomes "a\r\nb\r\n": existing CRLF endings are not doubled, and a last line
        // without a break gains one. An empty or unreadable file gives an empty string.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result += line + "\r\n";
    }
    return result;
}

}  // namespace tool_session
