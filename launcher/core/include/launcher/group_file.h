#pragma once
// The group file (".grp") and the order file "CBGroupList.dat".
//
// Both are text with CR LF line ends, in the Windows-1252 code page while every character fits
// and else in UTF-8 with its byte-order mark, so that a name such as "Wörk ✓" keeps its
// characters. They are read in the encoding their mark names (UTF-8, UTF-16); a file in UTF-16
// without a mark, as some editors save text, is recognised by its zero bytes. A group file holds
// exactly 120 lines: twenty blocks of six lines (target, picture, tool tip, help document, two
// empty lines), block n for button n. Lines are used by position; a shorter file reads its missing
// lines as empty.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/btn_record.h"
#include "myfunctions/text_lines.h"

namespace launcher {

constexpr int LinesPerButton = 6;
constexpr int GroupFileLines = ButtonCount * LinesPerButton;
inline constexpr const char* GroupFileExtension = ".grp";
inline constexpr const char* OrderFileName = "CBGroupList.dat";

using MyFunctions::ReadTextLines;
using MyFunctions::WriteTextLines;

// The lines of a group or order file's bytes (see above).
std::vector<std::string> LauncherTextLines(std::string_view bytes);
// Reads a group or order file as lines. False with the reason when it cannot be read.
bool ReadLauncherText(const std::filesystem::path& file, std::vector<std::string>& lines,
                      std::string* error = nullptr);
// Writes the lines, each followed by CR LF: Windows-1252 while every character fits, else UTF-8
// with its mark. The old file is replaced only by a complete new one.
bool WriteLauncherText(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       std::string* error = nullptr);

// The 120 lines of twenty records. A line break inside a field would shift every later line, so
// it is written as a blank.
std::vector<std::string> GroupLines(const ButtonRecords& records);
// Records from the lines of a group file; missing lines read as empty, fields are cut to 255.
ButtonRecords RecordsFromLines(const std::vector<std::string>& lines);
// True when the records hold every text of the lines, so that writing them back loses nothing:
// no text beyond the 120 lines, none in the two spare lines of a block, no field that was cut.
// Line ends and missing trailing lines do not count.
bool RecordsHoldAllLines(const std::vector<std::string>& lines, const ButtonRecords& records);

// Reads a group file. *whole (when given) tells whether the records hold all of its text.
bool ReadGroupFile(const std::filesystem::path& file, ButtonRecords& records,
                   std::string* error = nullptr, bool* whole = nullptr);
bool WriteGroupFile(const std::filesystem::path& file, const ButtonRecords& records,
                    std::string* error = nullptr);

}  // namespace launcher
