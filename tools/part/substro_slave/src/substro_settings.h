#pragma once
// Substro_slave's parameters as a tool dialog, the settings it keeps under its tool key, and the
// small rules of its windows that need no window: where the material list window goes, how its
// grid scrolls after a move, what the treatment list holds.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tooldialog/parameters.h"
#include "tooldialog/placement.h"

namespace substro {

inline constexpr const char* kTitle = "Substro";
inline constexpr const char* kTreatmentFile = "Substro.lst";
inline constexpr const char* kZephornEdition = "zephorn";

tooldialog::ToolParameters parameters();

// The registered material lists (full paths), "#OfMatList" and "MatList<n>" of the tool key.
std::vector<std::string> readRegisteredLists(const std::string& toolKey);
void writeRegisteredLists(const std::string& toolKey, const std::vector<std::string>& paths);

// The widths of the list window's nine columns, "ColWidth0" to "ColWidth8".
inline constexpr int kListColumns = 9;
std::array<int, kListColumns> readColumnWidths(const std::string& toolKey);
void writeColumnWidths(const std::string& toolKey, const std::array<int, kListColumns>& widths);

// The values the dialog reads at show and writes back at close.
struct BodyDialogSettings {
    bool edbParams = false;
    bool superOrAdvancedUser = true;
    int mode = 2;
};
BodyDialogSettings readBodyDialogSettings(const std::string& toolKey);
void writeBodyDialogSettings(const std::string& toolKey, const BodyDialogSettings& settings);

// A list's name: its file name without folder and extension.
std::string listName(const std::string& path);

// "ModelType" for a list name that holds "metal", "plastic" or "foam" (any case; the last match
// counts); nullopt for any other.
std::optional<std::string> modelTypeOf(const std::string& listName);

// The material list window's place for its size: centred on the only screen, or on the second of
// several (taken to lie right of the first), unless a place is stored; kept 25 pixels inside the
// left, right and top and 40 above the bottom of those screens.
tooldialog::FormPosition placeListWindow(const std::vector<tooldialog::ScreenRect>& monitors,
                                         int width, int height, std::optional<int> storedTop,
                                         std::optional<int> storedLeft);

// Visible rows of the list window's grid for its height.
int visibleRows(int windowHeight);
// The grid's top row after a line moved to `row` (rows counted from 0 below the titles), from
// the top row before the move, so that the moved line stays in view.
int topRowAfterMove(bool up, int row, int topRow, int visRows);

// The caption of the grid menu's search entry for the clicked cell.
std::string searchForCaption(const std::string& cellText);

// The treatments, one a line of the file beside the program; nullopt when it cannot be read.
std::optional<std::vector<std::string>> readTreatments(const std::filesystem::path& file);

}  // namespace substro
