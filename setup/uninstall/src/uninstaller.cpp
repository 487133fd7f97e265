#include "uninstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "myfunctions/text_lines.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace uninstaller {

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

std::string cleanPath(std::string_view path) {
    std::string clean;
    for (char c : path)
        if (c != '/' || clean.empty() || clean.back() != '/') clean += c;
    if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
}

// True when the path lies below the folder, also after resolving links on the way: a folder
// swapped for a link never leads the deletion elsewhere.
bool isInside(const std::string& path, const std::string& folder) {
    if (!path.starts_with(folder + "/")) return false;
    std::error_code ec;
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path name = fs::path(path).filename();
    const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), ec);
    if (ec || name.empty() || name == "." || name == "..") return false;
    const std::string base = realFolder.string() + "/";
    const std::string at = parent.string() + "/";
    return at.starts_with(base);
}

bool isExecutableFile(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111);
}

// True when the desktop entry starts one of the programs (as the shell layer writes them).
bool pointsToOneOf(const fs::path& shortcut, const std::set<std::string>& programs) {
    std::vector<std::string> lines;
    if (!fs::is_regular_file(fs::symlink_status(shortcut)) ||
        !MyFunctions::ReadTextLines(shortcut, lines))
        return false;
    for (const std::string& program : programs)
        for (const std::string& line : lines)
            if (line == "Exec=\"" + program + "\"" || line == "URL=file://" + program) return true;
    return false;
}

// True when the folder is the menu folder an install of this product makes: its program name
// (the last part of the uninstall key) in the user's or in every user's menu.
bool isMenuFolderOfTheProduct(const UninstallLog& log) {
    const std::string base = kUninstallKeyBase;
    if (!log.regeditKey.starts_with(base)) return false;
    const std::string name = log.regeditKey.substr(base.size());
    if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == "." ||
        name == "..")
        return false;
    const std::string folder = cleanPath(log.startMenuFolder);
    for (int menu : {platform::shell::Programs, platform::shell::CommonPrograms}) {
        const fs::path programs = platform::shell::specialFolderPath(menu);
        if (!programs.empty() && folder == cleanPath((programs / name).string())) return true;
    }
    return false;
}

}  // namespace

fs::path logBeside(const fs::path& program) {
    return fs::path(cleanPath(program.parent_path().string())) / kLogName;
}

std::optional<UninstallLog> readLog(const fs::path& file) {
    std::vector<std::string> lines;
    if (!MyFunctions::ReadTextLines(file, lines)) return std::nullopt;
    lines.resize(std::max<size_t>(lines.size(), 8));
    UninstallLog log{lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], {}};
    log.items.assign(lines.begin() + 8, lines.end());
    return log;
}

std::vector<std::string> runningComponents(const UninstallLog& log, const fs::path& self) {
    // The install's own programs, by their files: the same program run from another folder, or
    // by another user whose processes cannot be looked at, is no component of this install.
    const std::string own = cleanPath(log.instDir);
    std::error_code ec;
    const fs::path realSelf = fs::weakly_canonical(self, ec);
    std::vector<fs::path> programs;
    for (const std::string& item : log.items) {
        const fs::path path = cleanPath(item);
        if (!isInside(path.string(), own) || !isExecutableFile(path) ||
            fs::weakly_canonical(path, ec) == realSelf)
            continue;
        programs.push_back(path);
    }
    std::vector<std::string> running;
    for (const fs::path& program : platform::process::runningPrograms(programs))
        running.push_back(program.filename().string());
    return running;
}

bool removeInstallation(const UninstallLog& log, const fs::path& folder, const fs::path& self,
                        const Hooks& hooks) {
    const std::string own = cleanPath(folder.string());
    // A log that names another folder is not this install's: nothing is touched.
    if (cleanPath(log.instDir) != own) return false;

    bool complete = true;
    const int count = static_cast<int>(log.items.size());
    if (hooks.start) hooks.start(count);
    std::set<std::string> programs;
    for (const std::string& item : log.items)
        if (isInside(item, own) && isExecutableFile(item)) programs.insert(cleanPath(item));

    // Files first; the folders of the items, and listed folders, afterwards when empty.
    std::set<std::string> folders;
    for (int i = 0; i < count; ++i) {
        const std::string item = cleanPath(log.items[i]);
        if (isInside(item, own)) {
            struct stat info {};
            if (::lstat(item.c_str(), &info) == 0) {
                if (S_ISDIR(info.st_mode))
                    folders.insert(item);
                else if (::unlink(item.c_str()) != 0)
                    complete = false;
            }
            for (fs::path up = fs::path(item).parent_path(); up.string().size() > own.size();
                 up = up.parent_path())
                folders.insert(up.string());
        } else {
            complete = false;  // refused: it lies outside the install
        }
        if (hooks.step) hooks.step(i + 1, fs::path(item).filename().string());
    }
    folders.insert(own);
    // Deepest first, each only when empty: files the log does not name stay, and so do their
    // folders (on purpose: they are the user's).
    std::vector<std::string> ordered(folders.begin(), folders.end());
    std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& path : ordered)
        ::rmdir(path.c_str());

    // Shortcuts only when they start a program of the install; the menu folder only when it is
    // the one an install of this product makes, and empty.
    if (!log.desktopShortCut.empty() && pointsToOneOf(log.desktopShortCut, programs))
        ::unlink(log.desktopShortCut.c_str());
    if (!log.startMenuFolder.empty()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(log.startMenuFolder, ec))
            if (entry.path().extension() == ".desktop" && pointsToOneOf(entry.path(), programs))
                ::unlink(entry.path().c_str());
        if (isMenuFolderOfTheProduct(log)) ::rmdir(log.startMenuFolder.c_str());
    }

    reg::Registry registry;
    // The uninstall entry only when it is one of the uninstall keys and names this program.
    const std::string base = kUninstallKeyBase;
    const std::string key = log.regeditKey;
    if (key.size() > base.size() && key.starts_with(base) &&
        key.find('\\', base.size()) == std::string::npos) {
        auto command = registry.value(reg::Root::LocalMachine, key, "UninstallString");
        if (command && (command->text == self.string() ||
                        command->text == own + "/" + self.filename().string()))
            registry.deleteKey(reg::Root::LocalMachine, key);
    }
    // The extension's keys only when they name the product's class.
    const std::string& ext = log.fileExtension;
    if (ext != "-" && ext.size() > 1 && ext[0] == '.' && ext.find('\\') == std::string::npos &&
        !log.softwareName.empty() && log.softwareName.find('\\') == std::string::npos) {
        auto id = registry.value(reg::Root::ClassesRoot, ext, "");
        if (id && id->text == log.softwareName) {
            registry.deleteKey(
                reg::Root::CurrentUser,
                "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + ext);
            registry.deleteKey(reg::Root::ClassesRoot, ext);
            registry.deleteKey(reg::Root::ClassesRoot, log.softwareName);
        }
    }

    // Every listed item that is still there counts as left behind.
    for (const std::string& item : log.items) {
        std::error_code ec;
        const fs::path path = cleanPath(item);
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        if (!fs::is_directory(fs::symlink_status(path, ec)) || fs::is_empty(path, ec))
            complete = false;
    }
    return complete;
}

}  // namespace uninstaller
