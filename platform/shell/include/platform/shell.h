#pragma once
// The shell: opening files, folders, programs and web addresses; file associations; special
// folders; shortcuts.
//
// Associations are read from HKEY_CLASSES_ROOT in the registry store: the extension's key names a
// program id, whose "shell\open\command" holds the command line ("%1" for the file). Command lines
// are split into arguments as Windows splits them and started directly, without a shell, so a file
// name can never add arguments or commands. Without an association the desktop's `xdg-open` opens
// the target.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// Splits a command line into arguments by the Windows rules: blanks and tabs separate; double
// quotes group; 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give
// n backslashes and a literal quote; other backslashes are literal; "" inside quotes is a quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The open command registered for an extension ("txt" or ".txt"): "<.ext>\shell\open\command",
// else "<program id>\shell\open\command" where the program id is the default value of ".ext".
// nullopt when none is registered.
std::optional<std::string> associatedCommand(std::string_view extension);

// Registers the extension ("txt" or ".txt") under HKEY_CLASSES_ROOT: ".ext" names the program id,
// whose key holds `description`, the program's icon and the open command "<program>" "%1".
// False with the reason in *error when a value cannot be written.
bool registerFileType(std::string_view extension, std::string_view progId,
                      std::string_view description, const std::filesystem::path& program,
                      std::string* error = nullptr);

// The program id the user chose for an extension in the desktop, which wins over the registered
// association (the "UserChoice" of the extension under the current user's Explorer FileExts
// key); nullopt when there is none.
std::optional<std::string> userChoice(std::string_view extension);
// Removes that choice, so that the registered association counts again. True when no choice is
// left (also when there was none).
bool clearUserChoice(std::string_view extension, std::string* error = nullptr);

// The arguments that open `file` with `command`: split first, then "%1" and "%L" inside each
// argument become the file; a command without either gets the file as its last argument.
std::vector<std::string> commandArguments(std::string_view command,
                                          const std::filesystem::path& file);

// The program behind a name: an executable file as given, else the executable in the same folder
// (this program's folder when the name has none) whose name matches without regard to letter case,
// with a ".exe" ending dropped ("Pictorama.exe" -> <folder>/pictorama). nullopt when none.
std::optional<std::filesystem::path> resolveProgram(const std::filesystem::path& name);

// True for an address to hand to the web browser or file-transfer program: "http://",
// "https://", "ftp://", "ftps://", "php://" or "www." at the start, ignoring letter case.
bool isUrl(std::string_view text);

// Opens the target without waiting, as the shell's "open" does: a web address in the browser; a
// program (see resolveProgram) started with `parameters` (split as a command line); a file through
// its association, else xdg-open; a folder through xdg-open. False with the reason in *error when
// nothing could be started (missing target, no program for it).
bool open(std::string_view target, std::string_view parameters = {},
          const std::filesystem::path& workingFolder = {}, std::string* error = nullptr);

// Shell special folders by their Windows numbers (CSIDL values).
enum SpecialFolder : int {
    Desktop = 0x0000,
    Programs = 0x0002,  // start menu programs: ~/.local/share/applications
    Personal = 0x0005,
    Startup = 0x0007,
    DesktopDirectory = 0x0010,
    CommonPrograms = 0x0017,  // every user's menu: the first writable "applications" folder of
                              // $XDG_DATA_DIRS (/usr/local/share, /usr/share), else the first
    CommonDesktopDirectory = 0x0019,
    AppData = 0x001a,
    LocalAppData = 0x001c,
    CommonAppData = 0x0023,
    ProgramFiles = 0x0026,
};
// The folder's path; empty for a number without a folder here. The temporary folder is not a
// special folder: use platform::tempFolder().
std::filesystem::path specialFolderPath(int csidl);

// How a desktop entry shows in the desktop's menus.
struct ShortcutLook {
    std::filesystem::path icon;  // picture of the entry (a full path); none when empty
    std::string categories;      // menu categories, each followed by ";"; none when empty
};

// Writes a shortcut to `target` as the desktop entry `<folder>/<name>.desktop` (name: the target's
// file name without extension when empty), with `description` and the target's folder as working
// folder, creating the folder when missing. False when that file already exists (it is left
// unchanged) or cannot be written.
bool createShortcut(const std::filesystem::path& target, const std::filesystem::path& folder,
                    std::string_view name, std::string_view description,
                    const ShortcutLook& look = {}, std::string* error = nullptr);

// The description of a file's type: the registered program id's default value, else the
// desktop's MIME type comment; empty when unknown.
std::string fileTypeName(const std::filesystem::path& file);

}  // namespace platform::shell
