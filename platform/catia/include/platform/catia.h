#pragma once
// The ways the suite meets CATIA, which runs beside it: macro run, command start, main window,
// wake-up keys and installation folder (automation: catia_automation.h).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace platform::catia {

// Macro run: opens a plain macro through the ".CATScript" association (CATIA's program with its
// macro switch) and does not wait. False with *error when nothing could be started.
bool runMacro(const std::filesystem::path& macro, std::string* error = nullptr);

// Command start: the one-line macro that makes CATIA start one of its own commands by name.
std::string commandMacroText(std::string_view command);
// Writes that macro as "tmp.CATScript" into the shared temporary folder (Windows-1252, no line
// break) and returns its path; empty with *error when it cannot be written.
std::filesystem::path writeCommandFile(std::string_view command, std::string* error = nullptr);

// Main window: a visible top-level window whose caption or class contains "CATIA" (in any case)
// and whose class begins "Afx" or "CATDlg".
bool isMainWindowCandidate(std::string_view caption, std::string_view className);
// The top-level window of the given class (CatiaHwnd1); 0 when the class is empty or no window
// has it.
desktop::WindowHandle findMainWindow(std::string_view className);
// Shows the window of that class maximised and makes it the foreground window; false (and
// nothing happens) when there is none.
bool bringToFront(std::string_view className);

// Wake-up: Escape keys posted to the window of that class, for a macro that waits for them.
// Once: one key-down. Triple: three times key-down, pause, key-up, pause.
bool wakeUpOnce(std::string_view className);
bool wakeUpTriple(std::string_view className, std::chrono::milliseconds pause);

// Installation folder: the part of CATIA's program path before "code/bin" (compared without
// regard to case), with its trailing separator; nullopt when the path has no "code/bin".
std::optional<std::filesystem::path> installationFolderOf(const std::filesystem::path& program);
// The installation folder of this user's running CATIA (program "cnext"; the last started of
// several); nullopt when none runs.
std::optional<std::filesystem::path> installationFolder();

}  // namespace platform::catia
