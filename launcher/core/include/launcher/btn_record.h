#pragma once
// The launcher's button record and the path rules every stored path of it passes through.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "myfunctions/process.h"
#include "myfunctions/text_lines.h"

namespace launcher {

using MyFunctions::IsUrl;

constexpr int ButtonCount = 20;
// Texts of a record are held as in the group file: at most this many characters.
constexpr size_t MaxFieldLength = 255;
// Stands for the launcher's program folder (with its trailing separator) in stored paths.
inline constexpr std::string_view RelPathPlaceholder = "<RelPath>";

struct TBtnRecord {
    std::string ToolPath;  // a file, a folder, a web address or "c:" + a CATIA command name
    std::string IconPath;
    std::string HelpPath;
    std::string HintText;

    bool operator==(const TBtnRecord&) const = default;
};

// Buttons 1 to 20 live at index 0 to 19.
using ButtonRecords = std::array<TBtnRecord, ButtonCount>;

// The UTF-8 text cut to MaxFieldLength characters.
std::string CutField(std::string_view text);

// The program folder as "<RelPath>" stands for it: with a trailing separator.
std::string ProgramFolderText(const std::filesystem::path& programFolder);

// Puts the program folder in place of the first "<RelPath>" (exact case).
std::string ExpandRelPath(std::string_view path, const std::filesystem::path& programFolder);
// Puts "<RelPath>" in place of the first occurrence of the program folder text (exact case).
std::string CollapseRelPath(std::string_view path, const std::filesystem::path& programFolder);

// "c:" in any case followed by anything but a path separator: a CATIA command.
bool IsCatiaCommand(std::string_view target);
// The command name of a CATIA command target (from its third character on).
std::string CatiaCommandName(std::string_view target);

// A web address, a CATIA command, an existing file or an existing folder.
bool IsValidTarget(std::string_view target);

// The tool program that belongs to a target: the executable file beside the target whose name is
// the target's name without extension (letter case ignored). Empty when there is none.
std::filesystem::path ToolProgramOf(std::string_view target);

// File name without extension, extension with its dot, and folder without trailing separator.
std::string BaseName(std::string_view path);
std::string Extension(std::string_view path);
std::string FolderOf(std::string_view path);

// Lower-cases ASCII letters only (enough for the suite's fixed texts).
std::string AsciiLower(std::string_view text);
using MyFunctions::SameTextIgnoringCase;

}  // namespace launcher
