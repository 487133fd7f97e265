/*
 * Turns a typed folder into a full path and carries out the install: it unpacks an archive there,
 * adds an uninstaller, shortcuts, a file type and an uninstall entry, and records the result in a
 * log. The work runs through install() into installSteps(), which stops at the first fatal step
 * and reports menu or file type trouble only as a notice. Paths are compared as plain text
 * throughout, so they pass through cleanPath() first. The functions that list the archive must run
 * before install() has extracted it, because the archive is deleted right afterwards. Nothing is
 * rolled back here; abandonInstall() is a separate call.
 */
#include "install.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "myfunctions/files.h"
#include "myfunctions/process.h"
#include "myfunctions/text_lines.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/zip.h"

namespace tessasetup {

namespace fs = std::filesystem;
namespace reg = platform::registry;

// Takes the configuration by value, so the caller's copy keeps its spelling. An extension of "-"
// means no file type and stays; "abc" becomes ".abc", while one that already holds a dot is left
// alone.
Configuration normalized(Configuration configuration) {
    std::string& extension = configuration.extension;
    if (extension != "-" && extension.find('.') == std::string::npos) extension = "." + extension;
    return configuration;
}

// Collapses runs of "/" and drops a trailing one, so that equal folders compare equal as text:
// "/opt//tessa/" becomes "/opt/tessa". It does not resolve "." or "..".
std::string cleanPath(std::string_view path) {
    std::string clean;
    for (char c : path)
        if (c != '/' || clean.empty() || clean.back() != '/') clean += c;
    // The size check keeps the root folder "/" from becoming an empty path.
    if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    return clean;
}

bool hasSpecialCharacters(std::string_view text) {
    // Searches for strings rather than single characters, because an umlaut takes more than one
    // byte in UTF-8.
    for (std::string_view special : {" ", "ä", "ö", "ü", "ß", "Ä", "Ö", "Ü", "(", ")"})
        if (text.find(special) != std::string_view::npos) return true;
    return false;
}

std::string defaultInstallFolder(const Configuration& configuration) {
    return cleanPath((platform::shell::specialFolderPath(platform::shell::ProgramFiles) /
                      configuration.dateiName)
                         .string());
}

namespace {

// Gives an empty path when the user is unknown or the lookup fails; the caller turns that into its
// message.
fs::path homeOfUser(const std::string& user) {
    passwd entry{};
    passwd* found = nullptr;
    // The strings of the entry live in this buffer, so it has to outlast the use of pw_dir. The
    // return below copies the text into a path before the buffer goes.
    std::vector<char> buffer(16384);
    // An unknown user is not an error for getpwnam_r: it returns 0 and leaves found null, hence
    // both checks.
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

// An archive entry's name with "/" between its parts and no trailing "/".
std::string entryPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return cleanPath(name);
}

}  // namespace

// Accepts "~", "~/x", "~user/x", a full path, or a path relative to workingFolder. Home and
// working folder are passed in, so apart from the lookup of a named user the result depends only
// on the arguments. The error text is written on failure only.
std::optional<std::string> installFolderFromTyped(std::string_view typed, const fs::path& home,
                                                  const fs::path& workingFolder,
                                                  std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (error) *error = reason;
        return std::nullopt;
    };
    const std::string text(typed);
    if (text.empty()) return fail("No folder was given.");
    fs::path path;
    if (text[0] == '~') {
        const size_t slash = text.find('/');
        // For "~bob/x" the slash is at 4, so 3 characters from position 1 give "bob"; for "~/x"
        // the count is 0 and the user is empty, meaning the caller's own home. Without a slash,
        // npos takes the rest of the text.
        const std::string user = text.substr(1, slash == std::string::npos ? slash : slash - 1);
        const fs::path base = user.empty() ? home : homeOfUser(user);
        if (base.empty() || base.is_relative())
            return fail(user.empty() ? "Your home folder is not known."
                                     : "There is no user \"" + user + "\" on this computer.");
        path = slash == std::string::npos ? base : base / text.substr(slash + 1);
    } else if (text[0] == '/') {
        path = text;
    } else {
        if (workingFolder.empty() || workingFolder.is_relative())
            return fail("The folder \"" + text + "\" is no full path.");
        path = workingFolder / text;
    }
    // Normalizing works on the text alone, without looking at the disk: "/opt/a/../b" becomes
    // "/opt/b". It can leave a trailing "/", which cleanPath then removes.
    return cleanPath(path.lexically_normal().string());
}

// Supplies the surroundings for the overload above: HOME if it is set and not empty, otherwise the
// home from the user database. A home or working folder that cannot be found is passed on empty,
// and matters only if the typed text needs it.
std::optional<std::string> installFolderFromTyped(std::string_view typed, std::string* error) {
    fs::path home;
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        home = variable;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    return installFolderFromTyped(typed, home, ec ? fs::path() : working, error);
}

// Pairs each executable entry of the archive with each of the folders and asks which of those
// paths are running. The result holds bare file names, so a program running from two folders
// appears once.
std::vector<std::string> runningPrograms(const fs::path& archive,
                                         const std::vector<std::string>& folders) {
    std::vector<platform::zip::ListedEntry> entries;
    std::vector<std::string> running;
    // An archive that cannot be read shows itself when it is extracted.
    if (!platform::zip::listArchive(archive, entries, nullptr)) return running;
    std::vector<fs::path> programs;
    for (const auto& entry : entries)
        if (entry.executable)
            for (const std::string& folder : folders)
                programs.push_back(fs::path(folder) / entryPath(entry.name));
    for (const fs::path& program : platform::process::runningPrograms(programs)) {
        const std::string name = program.filename().string();
        if (std::find(running.begin(), running.end(), name) == running.end())
            running.push_back(name);
    }
    return running;
}

// The default folder comes first, followed by the folder of a registered install if that differs.
// The second is derived from the uninstaller's path that writeUninstallEntry stored:
// "/opt/tessa/remove" gives "/opt/tessa".
std::vector<std::string> knownInstallFolders(const Configuration& configuration) {
    std::vector<std::string> folders = {defaultInstallFolder(configuration)};
    auto command = reg::Registry().value(reg::Root::LocalMachine,
                                         std::string(kUninstallKeyBase) + configuration.dateiName,
                                         "UninstallString");
    // Only a value starting with "/" is taken as a path; any other text would give no usable
    // parent folder.
    if (command && !command->text.empty() && command->text[0] == '/') {
        const std::string folder = cleanPath(fs::path(command->text).parent_path().string());
        if (folder != folders.front()) folders.push_back(folder);
    }
    return folders;
}

// Returns the first symbolic link that an archive entry would pass through or replace below the
// folder, or an empty string if there is none. The folder itself is not examined. An unreadable
// archive also gives an empty string; installSteps notices that in plannedWrites.
std::string linkOnTheWay(const fs::path& archive, const std::string& folder) {
    std::vector<std::string> names;
    if (!platform::zip::listArchive(archive, names, nullptr)) return {};
    const std::string base = cleanPath(folder);
    for (const std::string& name : names) {
        const std::string relative = entryPath(name);
        std::string path = base;
        // Extends the path part by part: for "a/b/c" it checks folder/a, then folder/a/b, then
        // folder/a/b/c.
        for (size_t start = 0; start < relative.size();) {
            size_t end = relative.find('/', start);
            if (end == std::string::npos) end = relative.size();
            path += "/" + relative.substr(start, end - start);
            // lstat describes the link itself, where stat would follow it and never report one.
            struct stat info {};
            // What does not exist yet is made by the install itself.
            if (::lstat(path.c_str(), &info) != 0) break;
            if (S_ISLNK(info.st_mode)) return path;
            start = end + 1;
        }
    }
    return {};
}

// The first eight lines have fixed positions, and the items follow from index 8, where addOlderLog
// starts reading. Adding or removing a fixed line means changing that index too. The log's own
// path comes last.
std::vector<std::string> logLines(const Configuration& configuration, const std::string& folder,
                                  const std::string& desktopShortcut,
                                  const std::string& startMenuFolder,
                                  const std::vector<std::string>& items) {
    std::vector<std::string> lines = {configuration.softwareName,
                                      folder,
                                      std::string(kUninstallKeyBase) + configuration.dateiName,
                                      desktopShortcut,
                                      startMenuFolder,
                                      configuration.extension,
                                      "empty",
                                      "empty"};
    lines.insert(lines.end(), items.begin(), items.end());
    lines.push_back(folder + "/" + std::string(kLogName));
    return lines;
}

namespace {

// What the archive will write below the folder: its files, and the folders it creates (those
// that do not exist yet), as full paths.
struct Written {
    // Looked up by exact text against the walk of the folder, so each path must be spelled as the
    // cleaned folder, "/" and the cleaned relative name.
    std::set<std::string> paths;
};

// Must run before extraction, since afterwards all folders exist and new ones can't be told from
// old. With "bin/tool" and no bin yet, both folder/bin and folder/bin/tool are noted; if bin is
// there already, only the file is.
bool plannedWrites(const fs::path& archive, const std::string& folder, Written& written,
                   std::string* error) {
    std::vector<std::string> names;
    if (!platform::zip::listArchive(archive, names, error)) return false;
    for (std::string name : names) {
        std::replace(name.begin(), name.end(), '\\', '/');
        // Has to be read before cleanPath, which drops the trailing "/" that marks a folder entry.
        const bool isFolder = !name.empty() && name.back() == '/';
        const std::string relative = cleanPath(name);
        // The folders on the way, from the top.
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1)) {
            const std::string sub = folder + "/" + relative.substr(0, slash);
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(sub, ec))) written.paths.insert(sub);
        }
        const std::string path = folder + "/" + relative;
        std::error_code ec;
        // A file is noted even if it exists, because extraction writes it anyway; an existing
        // folder is not this install's own.
        if (!isFolder || !fs::exists(fs::symlink_status(path, ec))) written.paths.insert(path);
    }
    return true;
}

// The items of an older log in the folder that lie below it: a former install wrote them.
void addOlderLog(const std::string& folder, Written& written) {
    std::vector<std::string> lines;
    if (!MyFunctions::ReadTextLines(fs::path(folder) / kLogName, lines)) return;
    for (size_t i = 8; i < lines.size(); ++i)
        if (lines[i].starts_with(folder + "/")) written.paths.insert(lines[i]);
}

void removeFile(const fs::path& file) {
    // Only a file: a folder of that name is not this install's business. A missing file is fine.
    ::unlink(file.c_str());
}

void writeUninstallEntry(const Configuration& c, const std::string& folder,
                         const std::string& uninstallerPath) {
    const std::string key = std::string(kUninstallKeyBase) + c.dateiName;
    reg::Registry registry;
    // Without the rights for the machine's keys there is no entry, on purpose without a word.
    registry.setValue(reg::Root::LocalMachine, key, "DisplayName",
                      reg::Value::string(c.softwareName));
    registry.setValue(reg::Root::LocalMachine, key, "DisplayIcon",
                      reg::Value::string(folder + "/icon.ico"));
    registry.setValue(reg::Root::LocalMachine, key, "UninstallString",
                      reg::Value::string(uninstallerPath));
    registry.setValue(reg::Root::LocalMachine, key, "Publisher", reg::Value::string(c.herausgeber));
}

}  // namespace

// existedBefore has to be determined before install() runs, because that creates the folder. A
// folder that was there before is left untouched and counts as success, as does one that is
// already gone.
bool abandonInstall(const std::string& folder, bool existedBefore) {
    if (existedBefore) return true;
    return MyFunctions::DeletePath(cleanPath(folder)) || !fs::exists(folder);
}

namespace {

// The order matters: checks that need the untouched folder come first, then extraction, then what
// refers to the extracted files, and the log last, when all it names is known.
InstallResult installSteps(const InstallRequest& request, const InstallHooks& hooks,
                           std::string& error) {
    const Configuration& configuration = request.configuration;
    const std::string folder = cleanPath(request.folder.string());
    // Every path the install writes down (shortcuts, log, uninstall entry) must hold wherever it
    // is read: a folder that is no full path is not installed into.
    if (!request.folder.is_absolute()) return InstallResult::FolderNotCreated;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Decides by the result rather than by ec, so a folder that existed already is accepted and a
    // file of that name is not.
    if (!fs::is_directory(folder)) return InstallResult::FolderNotCreated;
    if (!linkOnTheWay(request.archive, folder).empty()) return InstallResult::LinkInFolder;

    // Looked up before anything is extracted, so a setup without an uninstaller fails with no
    // program files written.
    const resources::Resource* uninstaller =
        resources::findResource(request.resources, kUninstallerResource);
    Written written;
    if (!uninstaller) {
        error = "Setup carries no uninstaller";
        return InstallResult::ArchiveError;
    }
    if (!plannedWrites(request.archive, folder, written, &error))
        return InstallResult::ArchiveError;
    addOlderLog(folder, written);

    const bool extracted = platform::zip::extractArchive(
        request.archive, folder, kArchivePassword,
        [&](double percent) {
            if (hooks.progress) hooks.progress(percent, folder);
        },
        &error, hooks.stopRequested);
    if (!extracted)
        return error == platform::zip::kStoppedMessage ? InstallResult::Stopped
                                                       : InstallResult::ArchiveError;
    if (hooks.progress) hooks.progress(100, {});
    // From here on the archive is gone, so nothing below may list it again.
    removeFile(request.archive);

    // These two may still be in written, but the log leaves them out because the walk no longer
    // finds them.
    removeFile(fs::path(folder) / "Tessa_NetStart.pdf");
    removeFile(fs::path(folder) / "Tessa_NetStart");

    if (!resources::unpack(*uninstaller, folder, kUninstallerFile, &error))
        return InstallResult::ArchiveError;
    const std::string uninstallerPath =
        folder + "/" + resources::unpackedName(*uninstaller, kUninstallerFile);
    // The uninstaller does not come from the archive, so it is added by hand to get into the log.
    written.paths.insert(uninstallerPath);

    const fs::path program = fs::path(folder) / configuration.dateiName;
    auto notice = [&](Notice n) {
        if (hooks.notice) hooks.notice(n);
    };
    platform::shell::ShortcutLook look;
    look.categories = configuration.categories;
    if (fs::is_regular_file(fs::path(folder) / kIconPicture))
        look.icon = fs::path(folder) / kIconPicture;
    std::string desktopShortcut;
    if (request.tasks.desktop) {
        // Only a notice: the shortcut is still created and the install goes on.
        if (!fs::is_regular_file(program)) notice(Notice::WrongDesktopShortcut);
        const fs::path desktop =
            platform::shell::specialFolderPath(platform::shell::DesktopDirectory);
        fs::create_directories(desktop, ec);
        // An existing shortcut of that name stays as it is.
        platform::shell::createShortcut(program, desktop, configuration.softwareName,
                                        configuration.softwareName, look);
        desktopShortcut = cleanPath((desktop / (configuration.softwareName + ".desktop")).string());
    }
    std::string startMenuFolder;
    bool registrationFailed = false;
    if (request.tasks.menu) {
        // "All users" writes where the desktop looks for every user's menu: without the rights
        // for it the step fails, and no per-user entry pretends otherwise.
        const fs::path base = platform::shell::specialFolderPath(
            request.tasks.allUsers ? platform::shell::CommonPrograms : platform::shell::Programs);
        const fs::path menu = base / configuration.dateiName;
        // The program, and its removal, from the menu.
        const std::pair<fs::path, std::string> entries[] = {
            {program, configuration.softwareName},
            {uninstallerPath, "Uninstall " + configuration.softwareName}};
        // With no base folder, complete starts as false, so no entry is attempted and the step
        // counts as failed. After the first failure the remaining entry is skipped as well.
        bool complete = !base.empty();
        for (const auto& [target, name] : entries) {
            // An entry of that name that is there already stays as it is.
            if (complete && !platform::shell::createShortcut(target, menu, name, name, look) &&
                !fs::exists(fs::symlink_status(menu / (name + ".desktop"), ec)))
                complete = false;
        }
        registrationFailed = !complete;
        // The log names the folder once it holds the program's entry.
        if (!base.empty() &&
            fs::exists(fs::symlink_status(menu / (configuration.softwareName + ".desktop"), ec)))
            startMenuFolder = cleanPath(menu.string());
    }
    // The file type is registered only when the task is chosen and the extension is not "-"; the
    // conditions are tested in that order, so otherwise the call is never made.
    if (request.tasks.association && configuration.extension != "-" &&
        !MyFunctions::RegisterFileType(configuration.extension, configuration.softwareName,
                                       configuration.softwareName + " file", program.string()))
        registrationFailed = true;
    // One notice covers both the menu and the file type, however many of them failed.
    if (registrationFailed) notice(Notice::RegistrationFailed);

    writeUninstallEntry(configuration, folder, uninstallerPath);

    // The log names what this install wrote, in the order of a walk of the folder.
    std::vector<std::string> walk;
    MyFunctions::FindFilesRecursive(folder + "/*", walk);
    std::vector<std::string> items;
    // Keeps only paths found in both: files the user placed in the folder are not in written, and
    // planned paths that do not exist are not in the walk.
    for (const std::string& path : walk)
        if (written.paths.count(path)) items.push_back(path);
    const auto lines = logLines(configuration, folder, desktopShortcut, startMenuFolder, items);
    // A log that cannot be written leaves an install the uninstaller cannot remove.
    if (!MyFunctions::WriteTextLines(fs::path(folder) / kLogName, lines, &error))
        return InstallResult::ArchiveError;
    return InstallResult::Installed;
}

}  // namespace

InstallResult install(const InstallRequest& request, const InstallHooks& hooks,
                      std::string* failure) {
    std::string error;
    const InstallResult result = installSteps(request, hooks, error);
    // The text is passed on for ArchiveError only. For other results it is cleared, including
    // Stopped, where error still holds the stop message.
    if (failure) *failure = result == InstallResult::ArchiveError ? error : std::string();
    return result;
}

}  // namespace tessasetup
