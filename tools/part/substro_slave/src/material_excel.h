#pragma once
// A registered material list to and from the spreadsheet program: the export fills a new
// workbook (header in row 1, the nine fields of each line in columns A to I, as text) and hands it
// to the user; the import reads the sheet the user has open, the workbook last handed over.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace substro {

inline constexpr const char* kMaterialManagement = "Material Management";
inline constexpr const char* kTransferFailed = "Errors occurred while transfer data to Excel!";
// The longest list name a sheet can carry.
inline constexpr size_t kMaxSheetName = 30;

// A message a transfer shows: an error box titled "Material Management", or a plain message.
struct TransferMessage {
    std::string text;
    bool plain = false;
    bool operator==(const TransferMessage&) const = default;
};

// Exports the list file under the list's name. nullopt when the workbook was handed over;
// otherwise what to tell the user (a name too long or a file that cannot be read: nothing is
// started; a failure on the way: what was written so far is handed over all the same).
std::optional<TransferMessage> exportMaterialList(const std::string& listName,
                                                  const std::filesystem::path& listFile);

struct ImportedSheet {
    // Set when nothing is to be imported: no workbook open, one that does not read as a workbook
    // (with the reader's reason), or a sheet whose lines would be more than a list file can hold.
    std::optional<TransferMessage> refused;
    // Rows 1, 2, ... up to the first with an empty column A: columns A to I joined by ";" (a ";"
    // inside a cell becomes "_" and a line break a blank, so every line keeps nine fields).
    std::vector<std::string> lines;
    // Set when the reading broke off; the lines read before it stay.
    std::optional<TransferMessage> failure;
};
ImportedSheet importMaterialSheet();

// The refusal of a workbook that does not read, with the reader's reason.
std::string unreadableSheetMessage(const std::string& reason);
// The refusal of a sheet whose lines would be more than a list file can hold.
std::string tooLargeSheetMessage();

}  // namespace substro
