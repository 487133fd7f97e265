#pragma once
// What the main window does with the grid's text: which row commands the selected row allows, the
// search in the names, and the text export.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bom/grid.h"

namespace bom {

// What the row-selection update reads of the selected row.
struct RowFacts {
    bool locked = true;
    std::string drawing;                 // column 9
    std::string mesh;                    // column 10
    std::string comment;                 // column 11
    std::string tagTail;                 // column 13
    bool topRow = false;                 // row 0
    bool mirroredViewerPresent = false;  // the BOM folder holds SolidscopeM
};
RowFacts rowFacts(const BomGrid& grid, size_t row, bool locked, bool mirroredViewerPresent);

// Enabled states after the row-selection update.
struct RowCommands {
    // Popup entries and sub-menus.
    bool details = false, image = false, comment = false, drawing = false, data3D = false;
    bool modifyValues = false, removePart = false, mergeProduct = false;
    bool showDrawing = false, addReplaceDrawing = false, removeDrawing = false;
    bool show3DData = false, addReplace3DData = false, remove3DData = false;
    bool showEditComment = false, addComment = false, removeComment = false;
    // The buttons of the main window and of the details window (active pictures when enabled).
    bool button2D = false, button3D = false, buttonComment = false;
    bool operator==(const RowCommands&) const = default;
};
RowCommands rowCommands(const RowFacts& row);

// The search (`SearchBtnClick`): the first row after the start row whose name (column 4)
// contains the text, letter case ignored. The start row is the current row when the text is the
// one found last, else row 0, so a new word never finds row 0. Nothing for an empty text.
std::optional<size_t> searchRow(const BomGrid& grid, std::string_view text,
                                std::string_view lastFound, size_t currentRow);
// The same search over any rows: `nameOf(row)` is the name of row 0 .. rowCount - 1.
std::optional<size_t> searchNames(size_t rowCount,
                                  const std::function<std::string_view(size_t)>& nameOf,
                                  std::string_view text, std::string_view lastFound,
                                  size_t currentRow);

// "Save as text file": the header titles each followed by ";", then one line per row with each
// of the 14 cells followed by ";" and every "." turned into ",".
std::vector<std::string> textExportLines(const std::vector<std::string>& headers,
                                         const BomGrid& grid);

}  // namespace bom
