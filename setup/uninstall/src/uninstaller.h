#pragma once
// Removes an installation from its uninstall.log, and nothing else: only the files the log lists
// inside the uninstaller's own folder, folders only once empty, shortcuts only when they point to
// a program of the install, the menu folder only when it is the one the product's install makes,
// registry keys only when they are the install's own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uninstaller {

inline constexpr const char* kLogName = "uninstall.log";
inline constexpr const char* kUninstallKeyBase =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The header of the log and its items.
struct UninstallLog {
    std::string softwareName;        // line 1
    std::string instDir;             // line 2
    std::string regeditKey;          // line 3, below HKEY_LOCAL_MACHINE
    std::string desktopShortCut;     // line 4, empty for none
    std::string startMenuFolder;     // line 5, empty for none
    std::string fileExtension;       // line 6, "-" for none
    std::vector<std::string> items;  // line 9 on: files and folders, full paths
};

// The log beside the program; nullopt when it cannot be read.
std::optional<UninstallLog> readLog(const std::filesystem::path& file);

// The log's path for a program: its folder and "uninstall.log".
std::filesystem::path logBeside(const std::filesystem::path& program);

// The file names of the log's programs (executable files inside the install folder, other than
// `self`) that run now: a process counts only when it runs one of these very files.
std::vector<std::string> runningComponents(const UninstallLog& log,
                                           const std::filesystem::path& self);

struct Hooks {
    std::function<void(int maximum)> start;
    std::function<void(int done, const std::string& name)> step;  // after each item
};

// Removes what the log names, as far as it belongs to the install in `folder` (the uninstaller's
// own folder) and the program `self` of that folder. True when every listed item went; false
// when any stayed (also when the log names another folder, which leaves everything untouched).
bool removeInstallation(const UninstallLog& log, const std::filesystem::path& folder,
                        const std::filesystem::path& self, const Hooks& hooks = {});

}  // namespace uninstaller
