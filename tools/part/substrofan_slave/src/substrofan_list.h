#pragma once
// Substrofan_slave's material list: the hand-back file its macro leaves (and the ".mat" files the
// dialog saves and loads), the rows the dialog shows, and the two macros it writes for CATIA.
//
// File layout (Windows-1252, CR LF): line 1 the product's name; every further line one part,
// "part number, name and version;material;density;hint". A hint is a single blank when there is
// none.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tooldialog/parameters.h"

namespace substrofan {

struct PartRow {
    std::string partNumber;  // part number, name and version as one text
    std::string material;
    std::string density;
    std::string hint;
    bool operator==(const PartRow&) const = default;
};

struct MaterialList {
    std::string productName;
    std::vector<PartRow> rows;
    int hints = 0;  // rows whose hint is anything but a single blank
};

// The hint codes the filter keeps; what they mean is the macro's business.
inline constexpr std::array<const char*, 7> kHintCodes = {"#2>",  "#3>",  "#6a>", "#6b>",
                                                          "#6c>", "#6d>", "#7>"};

tooldialog::ToolParameters parameters();

// The lines of a list file, converted to UTF-8; nullopt when it does not exist or cannot be read.
std::optional<std::vector<std::string>> readListFile(const std::filesystem::path& file);

// The rows from the lines of a list file: every "," becomes "."; with the filter on, every line
// after the first without a hint code goes; of equal lines the first stays.
MaterialList buildList(std::vector<std::string> lines, bool filterHints);

// Writes the product's name, then one line per row: the four cells joined by ";", with every "."
// of the line turned into ",". False with *error when the file cannot be written; a file that was
// there before is then left as it was.
bool saveListFile(const std::filesystem::path& file, const std::string& productName,
                  const std::vector<PartRow>& rows, std::string* error);

// The part-number prefix of a column-1 text that "Copy Part Number to Clipboard" copies: empty
// without a "+" or with the first "+" at position 1 to 3; else 10 characters, 14 when the 11th is
// "V", 11 when the text begins with "A", everything before the first "+" when it begins with "N",
// 6 when the 7th character is "+" (each later rule overriding the earlier ones).
std::string cutPartNumber(const std::string& text);

// The next row, after `current`, whose text holds `search` (letters a-z compared as capitals);
// nullopt past the last row.
std::optional<int> searchRows(const std::vector<std::string>& texts, int current,
                              const std::string& search);

// A generated macro, or why none can be written.
struct GeneratedMacro {
    std::string text;   // UTF-8, lines joined by CR LF
    std::string error;  // set when the value cannot go into a macro
    bool ok() const { return error.empty(); }
};

// The value as a CATScript string literal: in double quotes, each '"' doubled. nullopt for a value
// that is no valid text or holds a line break, another control character or a character outside
// Windows-1252: such a value could end the literal's line or change in the macro file.
std::optional<std::string> macroLiteral(const std::string& value);

// The material-match template with its fifth line replaced by MatDatei = "<list file>".
GeneratedMacro materialMatchMacro(const std::string& templateText, const std::string& listFile);
// The open-document template with its fifth line replaced by DocToOpen = "<part number>".
GeneratedMacro openDocumentMacro(const std::string& templateText, const std::string& partNumber);

// Writes the macro as "tmp.catscript" into the folder (Windows-1252), overwriting it; its path, or
// nullopt with *error.
std::optional<std::filesystem::path> writeGeneratedMacro(const std::filesystem::path& folder,
                                                         const std::string& text,
                                                         std::string* error);

}  // namespace substrofan
