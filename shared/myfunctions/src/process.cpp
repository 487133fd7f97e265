/*
 * Finds and ends processes, looks up programs for file types and registers them, mostly by handing
 * the work to the platform layer. The process lookups form a chain: a name gives an id, the id a
 * path, and DevicePathToDosPath lets only absolute paths through. An id of 0 means no process was
 * found.
 */
#include "myfunctions/process.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/process.h"
#include "platform/shell.h"

namespace MyFunctions {
namespace fs = std::filesystem;

uint32_t FindProcessId(std::string_view name) {
    auto ids = platform::process::findProcesses(name);
    // With several matches the last one returned is taken.
    return ids.empty() ? 0 : ids.back();
}

bool KillProcess(uint32_t processId) {
    return platform::process::endProcess(processId);
}

std::string GetProcessImagePath(uint32_t processId) {
    if (processId == 0) return {};
    if (auto path = platform::process::programPath(processId)) return path->string();
    // errno is saved at once because the check that follows may change it.
    const int reason = errno;
    if (!platform::process::isRunning(processId)) return {};
    // For a running process whose path cannot be read, the result is the error text, not a path.
    // GetProcessPathByName turns it into empty text, since it does not start with "/".
    return std::strerror(reason == 0 ? EACCES : reason);
}

std::string DevicePathToDosPath(std::string_view devicePath) {
    if (devicePath.empty() || devicePath[0] != '/') return {};
    return std::string(devicePath);
}

std::string GetProcessPathByName(std::string_view name) {
    return DevicePathToDosPath(GetProcessImagePath(FindProcessId(name)));
}

std::string GetAssociatedProgram(std::string_view ext) {
    std::string text = platform::shell::associatedCommand(ext).value_or("");
    // Cuts the command at its first placeholder, then strips quotes and blanks: "/usr/bin/app" in
    // quotes followed by %1 leaves /usr/bin/app. Arguments before the placeholder stay.
    if (size_t percent = text.find('%'); percent != std::string::npos) text.resize(percent);
    if (!text.empty() && text.front() == '"') {
        text.erase(text.begin());
        if (!text.empty() && text.back() == '"') text.pop_back();
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '"'))
        text.pop_back();
    if (!text.empty()) return text;
    return platform::shell::userChoice(ext).value_or("");
}

bool RegisterFileType(std::string_view ext, std::string_view progId, std::string_view description,
                      std::string_view exePath) {
    return platform::shell::registerFileType(ext, progId, description,
                                             fs::path(std::string(exePath)));
}

bool CreateShortcut(std::string_view target, std::string_view folder, std::string_view name) {
    return platform::shell::createShortcut(fs::path(std::string(target)),
                                           fs::path(std::string(folder)), name, "Description ...");
}

// Linux lets the file of a running program be removed; a failure to do so is ignored. With a Qt
// application this only asks the event loop to end and returns to the caller, otherwise the
// process exits here.
void SelfDelete() {
    std::error_code ec;
    const fs::path program = platform::process::ownProgramPath();
    if (!program.empty()) fs::remove(program, ec);
    if (QCoreApplication::instance())
        QCoreApplication::quit();
    else
        std::exit(0);
}

bool IsUrl(std::string_view text) {
    return platform::shell::isUrl(text);
}

// The name of the effective user, then the USER variable, then empty text.
std::string GetWindowsUserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

}  // namespace MyFunctions
