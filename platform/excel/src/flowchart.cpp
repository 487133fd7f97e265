// The assembly flowchart: the BOM sheet that the bill of materials leaves in the temporary folder
// drawn as a tree, one bordered box per row, indented by level and joined to its parent by lines
// made of cell borders.

#include <algorithm>
#include <cstdlib>

#include "platform/excel.h"
#include "platform/temp_folder.h"

namespace platform::excel {

namespace {

struct Node {
    int level = 1;
    std::string number, name;
};

int findColumn(const Worksheet& sheet, int row, const std::string& title, int last) {
    for (int c = 1; c <= last; ++c)
        if (const Cell* cell = sheet.cell(row, c); cell && cell->value.toString() == title)
            return c;
    return 0;
}

std::vector<Node> readNodes(const Worksheet& sheet) {
    const auto [lastRow, lastColumn] = sheet.lastCell();
    int titleRow = 0, levelColumn = 0;
    for (int r = 1; r <= std::min(lastRow, 20) && !levelColumn; ++r)
        if ((levelColumn = findColumn(sheet, r, "Level", lastColumn))) titleRow = r;
    if (!levelColumn) throw AutomationError("the BOM sheet has no \"Level\" column");
    const int numberColumn = findColumn(sheet, titleRow, "Design #", lastColumn);
    const int nameColumn = findColumn(sheet, titleRow, "Design Name", lastColumn);
    auto text = [&sheet](int row, int column) {
        const Cell* cell = column ? sheet.cell(row, column) : nullptr;
        return cell ? cell->value.toString() : std::string();
    };
    std::vector<Node> nodes;
    for (int r = titleRow + 1; r <= lastRow; ++r) {
        const std::string level = text(r, levelColumn);
        if (level.empty()) continue;
        Node node;
        node.level = std::clamp(std::atoi(level.c_str()), 1, 100);
        node.number = text(r, numberColumn);
        node.name = text(r, nameColumn);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

}  // namespace

void drawAssemblyFlowchart(Application& application) {
    std::string error;
    const auto temp = tempFolder(&error);
    if (temp.empty()) throw AutomationError("no temporary folder: " + error);
    Workbook data;
    if (!readXlsx(temp / "tmp.xlsx", data, &error)) throw AutomationError(error);
    const std::vector<Node> nodes = readNodes(data.worksheet(1));

    Worksheet& sheet = application.activeSheet();
    constexpr int kFirstRow = 2;
    constexpr double kBoxWidth = 32, kGapWidth = 4, kBoxHeight = 33;
    int deepest = 1;
    for (const Node& n : nodes)
        deepest = std::max(deepest, n.level);
    for (int level = 1; level <= deepest; ++level) {
        sheet.setColumnWidth(2 * level - 1, kBoxWidth);
        sheet.setColumnWidth(2 * level, kGapWidth);
    }
    // The row of the last box drawn on each level: the parent of the next deeper box.
    std::vector<int> lastRowOfLevel(static_cast<size_t>(deepest) + 2, 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        const int row = kFirstRow + static_cast<int>(i);
        const int column = 2 * node.level - 1;
        sheet.setRowHeight(row, kBoxHeight);
        Range box = sheet.cells(row, column);
        box.setValue(
            CellValue::ofText(node.name.empty() ? node.number : node.number + "\n" + node.name));
        box.setVerticalAlignment(xlCenter);
        box.setHorizontalAlignment(xlCenter);
        Cell& cell = sheet.cellAt(row, column);
        Style wrapped = cell.style;
        wrapped.wrapText = true;
        sheet.setStyle(cell, wrapped);
        box.interior().setColorIndex(node.level == 1 ? 15 : 19);
        if (node.level == 1) box.font().setBold(true);
        box.borderAround(xlContinuous, xlThin, 16);

        const int parentRow = lastRowOfLevel[static_cast<size_t>(node.level - 1)];
        if (node.level > 1 && parentRow > 0) {
            // Down from the parent's box along its right edge, then across to this box.
            const int gap = column - 1;
            for (int r = parentRow + 1; r <= row; ++r)
                sheet.cells(r, gap).borders(xlEdgeLeft).setWeight(xlThin);
            sheet.cells(row, gap).borders(xlEdgeBottom).setWeight(xlThin);
        }
        lastRowOfLevel[static_cast<size_t>(node.level)] = row;
        std::fill(lastRowOfLevel.begin() + node.level + 1, lastRowOfLevel.end(), 0);
    }
}

}  // namespace platform::excel
