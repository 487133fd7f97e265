#pragma once
// The group file (".grp") and the order file "CBGroupList.dat".
//
// Both are text in the Windows-1252 code page with CR LF line ends. A group file holds exactly 120
// lines: twenty blocks of six lines (target, picture, tool tip, help document, two empty lines),
// block n for button n. Lines are used by position; a shorter file reads its missing lines as
// empty.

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

using MyFunctions::LinesFromBytes;
using MyFunctions::ReadTextLines;
using MyFunctions::WriteTextLines;

// The 120 lines of twenty records. A line break inside a field would shift every later line, so
// it is written as a blank.
std::vector<std::string> GroupLines(const ButtonRecords& records);
// Records from the lines of a group file; missing lines read as empty, fields are cut to 255.
ButtonRecords RecordsFromLines(const std::vector<std::string>& lines);

bool ReadGroupFile(const std::filesystem::path& file, ButtonRecords& records,
                   std::string* error = nullptr);
bool WriteGroupFile(const std::filesystem::path& file, const ButtonRecords& records,
                    std::string* error = nullptr);

}  // namespace launcher
