#pragma once
// Process, shell and system routines. They never show messages; failures come back as 0, false or
// an empty text.

#include <cstdint>
#include <string>
#include <string_view>

namespace MyFunctions {

// The id of the last (highest-numbered) of this user's running processes whose program name is
// exactly Name (letter case counts, a ".exe" ending is dropped); 0 when none or Name is empty. A
// part of a name never matches, so no unrelated process is found, and another user's process
// (another user's CATIA on the same machine) is never this user's tools' business.
uint32_t FindProcessId(std::string_view name);
// Ends the process; true when it has ended. False for 0, for this process and when not allowed.
bool KillProcess(uint32_t processId);
// The program path of a process; empty for 0 or a process that is gone; the system's error text
// when the process runs but its path cannot be read.
std::string GetProcessImagePath(uint32_t processId);
// Paths of processes are already file-system paths here: an absolute path comes back unchanged,
// anything else (an error text) as empty.
std::string DevicePathToDosPath(std::string_view devicePath);
// DevicePathToDosPath(GetProcessImagePath(FindProcessId(Name))).
std::string GetProcessPathByName(std::string_view name);

// The open command of the extension (without its dot), cut at the first "%" and cleaned of the
// quotes and blanks around it: typically the program path, its closing quote and the switches
// before the file. When none is registered: the user's chosen program id for the extension
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.<Ext>\UserChoice,
// value "Progid"), unchanged.
std::string GetAssociatedProgram(std::string_view ext);
// Registers Ext (with its dot) under HKEY_CLASSES_ROOT with ProgId, Description, the icon of
// ExePath and the open command "ExePath" "%1". False as soon as a write fails.
bool RegisterFileType(std::string_view ext, std::string_view progId, std::string_view description,
                      std::string_view exePath);
// Writes the shortcut Folder/Name (Target's base name when Name is empty) to Target, with Target's
// folder as working folder; false when it already exists (left unchanged) or cannot be written.
bool CreateShortcut(std::string_view target, std::string_view folder, std::string_view name);
// Removes this program's file from disk (a running program's file can go at once) and ends the
// program: the running application's event loop is asked to quit, without one the process exits.
void SelfDelete();
// True for a web or file-transfer address ("http://", "https://", "ftp://", "ftps://", "php://",
// "www." at the start, letter case ignored).
bool IsUrl(std::string_view text);
// The logged-on user's name, whatever its length; empty when it cannot be found.
std::string GetWindowsUserName();

}  // namespace MyFunctions
