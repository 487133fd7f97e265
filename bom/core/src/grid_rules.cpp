/*
 * Decides which commands a grid row offers, finds rows by name and turns the grid into lines of
 * text. rowFacts gathers what the decision needs, and rowCommands works from those facts alone,
 * without the grid. Nothing is remembered between calls, so a repeated search relies on the caller
 * passing in the last text and row.
 */
#include "bom/grid_rules.h"

#include <QString>
#include <algorithm>

namespace bom {
namespace {

// Case is ignored but blanks are not trimmed: "x" counts, "x " does not.
bool marked(const std::string& cell) {
    return QString::fromStdString(cell).toUpper() == "X";
}

QString upper(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper();
}

}  // namespace

RowFacts rowFacts(const BomGrid& grid, size_t row, bool locked, bool mirroredViewerPresent) {
    RowFacts facts;
    facts.locked = locked;
    facts.mirroredViewerPresent = mirroredViewerPresent;
    // Past the last row the cell facts keep their defaults; only the two passed in are set.
    if (row >= grid.rowCount()) return facts;
    facts.drawing = grid.cell(row, Field2D);
    facts.mesh = grid.cell(row, Field3D);
    facts.comment = grid.cell(row, FieldComment);
    facts.tagTail = grid.cell(row, kTagTailCell);
    facts.topRow = row == 0;
    return facts;
}

// Later steps override earlier ones, so the order matters: the removed tag has to come after the
// tail check, which would switch modifyValues and removePart back on in an unlocked row.
RowCommands rowCommands(const RowFacts& row) {
    RowCommands c;
    const bool unlocked = !row.locked;
    c.details = c.image = c.comment = c.drawing = c.data3D = true;

    c.modifyValues = c.addReplaceDrawing = c.addReplace3DData = c.addComment = c.removePart =
        c.mergeProduct = unlocked;

    if (isProductTail(row.tagTail)) {
        c.modifyValues = c.removePart = false;
        c.mergeProduct = unlocked;
    } else {
        c.modifyValues = c.removePart = unlocked;
        c.mergeProduct = false;
    }

    const bool drawing = marked(row.drawing);
    c.showDrawing = c.button2D = drawing;
    c.removeDrawing = drawing && unlocked;

    const bool mesh = marked(row.mesh);
    c.show3DData = c.button3D = mesh;
    c.remove3DData = mesh && unlocked;

    const bool comment = marked(row.comment);
    c.showEditComment = c.buttonComment = comment;
    c.removeComment = comment && unlocked;
    if (comment) c.addComment = false;

    if (contains(row.tagTail, kRemovedTag))
        c.modifyValues = c.removePart = c.data3D = c.drawing = c.comment = c.image = c.details =
            false;

    // Comes last so that the top row can get button3D with an unmarked mesh cell, and loses
    // mergeProduct even as a product tail.
    if (row.topRow) {
        if (row.mirroredViewerPresent) c.button3D = true;
        c.mergeProduct = false;
    }
    return c;
}

std::optional<size_t> searchRow(const BomGrid& grid, std::string_view text,
                                std::string_view lastFound, size_t currentRow) {
    return searchNames(
        grid.rowCount(), [&](size_t row) -> std::string_view { return grid.cell(row, FieldName); },
        text, lastFound, currentRow);
}

// The same text again searches on below currentRow: from row 4 it starts at 5. Other text starts
// at row 1, leaving out row 0. The search ends at the last row without wrapping.
std::optional<size_t> searchNames(size_t rowCount,
                                  const std::function<std::string_view(size_t)>& nameOf,
                                  std::string_view text, std::string_view lastFound,
                                  size_t currentRow) {
    if (text.empty()) return std::nullopt;
    const size_t start = text == lastFound ? currentRow : 0;
    const QString wanted = upper(text);
    for (size_t row = start + 1; row < rowCount; ++row)
        if (upper(nameOf(row)).contains(wanted)) return row;
    return std::nullopt;
}

std::vector<std::string> textExportLines(const std::vector<std::string>& headers,
                                         const BomGrid& grid) {
    std::vector<std::string> lines;
    lines.reserve(grid.rowCount() + 1);
    std::string& head = lines.emplace_back();
    for (const auto& title : headers)
        head += title + ";";
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        std::string& line = lines.emplace_back();
        for (int c = 0; c < kCellCount; ++c) {
            line += grid.cell(r, c);
            line += ';';
        }
        // Runs over the finished line, so text cells change as well as numbers; the header line
        // keeps its points.
        std::replace(line.begin(), line.end(), '.', ',');
    }
    return lines;
}

}  // namespace bom
