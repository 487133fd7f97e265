#pragma once
// The install sequence: unpacks the suite from its archive into the install folder, writes the
// uninstaller, the shortcuts, the file association and the uninstall entry, and the log from which
// the uninstaller removes exactly what this install wrote.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/embedded.h"

namespace tessasetup {

// The product the installer installs.
struct Configuration {
    std::string softwareName = "Tessarix";  // captions, shortcut names, uninstall entry
    std::string dateiName = "Tessa";        // program, default folder, uninstall key, menu folder
    std::string herausgeber = "Tessarix";   // publisher of the uninstall entry
    std::string extension = "-";            // extension to associate; "-" for none
    // Where the desktop's menu files the entries ("Main;Additional;" categories).
    std::string categories = "Graphics;Science;Engineering;";
};

// The configuration as the installer uses it: an extension other than "-" without a "." gets one.
Configuration normalized(Configuration configuration);

// The suite's archive is not encrypted; it is read with an empty password.
inline constexpr std::string_view kArchivePassword = "";

inline constexpr std::string_view kUninstallKeyBase =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr std::string_view kLogName = "uninstall.log";
// The uninstaller as the archive of resources knows it, and its file in the install folder.
inline constexpr std::string_view kUninstallerResource = "Uninstaller";
inline constexpr std::string_view kUninstallerFile = "uninstall.exe";
// The suite's picture for its desktop and menu entries, at the top of the install folder.
inline constexpr std::string_view kIconPicture = "icon.png";

// A path as the installer writes it: doubled slashes reduced to one, no trailing slash.
std::string cleanPath(std::string_view path);

// True when the text holds a blank or one of "ä", "ö", "ü", "ß", "Ä", "Ö", "Ü", "(", ")".
bool hasSpecialCharacters(std::string_view text);

// The default install folder: the per-user program-files folder and the program's name.
std::string defaultInstallFolder(const Configuration& configuration);

// The install folder a user typed, as a full path: "~" and "~name" at its start stand for the
// user's and that user's home folder, a relative path starts in `workingFolder`, "." and ".."
// are resolved and doubled slashes reduced. nullopt with the reason in *error when it cannot be
// made a full path (nothing typed, an unknown user, no home or working folder).
std::optional<std::string> installFolderFromTyped(std::string_view typed,
                                                  const std::filesystem::path& home,
                                                  const std::filesystem::path& workingFolder,
                                                  std::string* error = nullptr);
// The same from this user's home and this program's working folder.
std::optional<std::string> installFolderFromTyped(std::string_view typed,
                                                  std::string* error = nullptr);

// The file names of the archive's programs (its executable entries) that run now from one of the
// install folders. The same program run from anywhere else is another installation's business.
std::vector<std::string> runningPrograms(const std::filesystem::path& archive,
                                         const std::vector<std::string>& folders);

// The install folders known before the user chooses one: the default folder and the folder of
// the install that the uninstall entry names, when there is one.
std::vector<std::string> knownInstallFolders(const Configuration& configuration);

// The first link below the folder that the archive's files would be written through (a folder
// on their way, or a file they would replace); empty when there is none. The install refuses to
// write through it: it would lead the files out of the folder, where no uninstall finds them.
std::string linkOnTheWay(const std::filesystem::path& archive, const std::string& folder);

struct Tasks {
    bool desktop = true;
    bool menu = true;
    bool allUsers = true;
    bool association = true;  // the association box is enabled and ticked
};

// Messages the sequence shows on its way; it goes on after each.
enum class Notice {
    WrongDesktopShortcut,  // the program is missing where the desktop shortcut points
    RegistrationFailed,    // the start-menu shortcut or the file association failed
};

struct InstallHooks {
    std::function<void(double percent, const std::string& path)> progress;
    std::function<bool()> stopRequested;  // asked between the archive's entries
    std::function<void(Notice)> notice;
};

struct InstallRequest {
    std::filesystem::path folder;
    std::filesystem::path archive;  // tmp.zip; deleted once extracted
    Configuration configuration;
    Tasks tasks;
    std::span<const resources::Resource> resources;  // carries the uninstaller
};

enum class InstallResult {
    Installed,
    FolderNotCreated,  // nothing was unpacked (also for a folder that is no full path)
    LinkInFolder,      // the files would be written through a link (linkOnTheWay); nothing was
                       // unpacked
    ArchiveError,      // the archive could not be read or extracted, or a file not written
    Stopped,           // stopped between the archive's entries
};

// *error (when given) receives the reason of an ArchiveError as the system gave it ("No space left
// on device").
InstallResult install(const InstallRequest& request, const InstallHooks& hooks,
                      std::string* error = nullptr);

// After the user gave up during an install (once the extraction has stopped): the install folder
// goes with everything in it when it did not exist before; an existing folder stays. False when
// a new folder could not be removed.
bool abandonInstall(const std::string& folder, bool existedBefore);

// The lines of uninstall.log: the header, then the items (full paths), the log's own path last.
std::vector<std::string> logLines(const Configuration& configuration, const std::string& folder,
                                  const std::string& desktopShortcut,
                                  const std::string& startMenuFolder,
                                  const std::vector<std::string>& items);

}  // namespace tessasetup
