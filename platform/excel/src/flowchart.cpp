// The assembly flowchart: the BOM sheet that the bill of materials leaves in the temporary folder
// drawn as a tree, one bordered box per row, indented by level and joined to its parent by lines
// made of cell borders.

#include <algorithm>

#include "platform/excel.h"
#include "platform/temp_folder.h"

namespace platform::excel {

namespace {

struct Node {
    int level = 0;
    std::string number, name;
};

// The depth of a level cell as the BOM sheet writes it: "0" for the top product, ".1" (arriving
// as the number 0.1 under the format ".1"), "..2", "...3" and so on as texts; a plain "2" is
// depth 2. -1 for a cell that holds no level.
int levelDepth(const CellValue& value) {
    std::string text = value.toString();
    if (text.starts_with("0.")) text.erase(0, 1);
    const size_t digits = text.find_first_not_of('.');
    if (digits == std::string::npos) return -1;
    int depth = 0;
    for (size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        depth = std::min(depth * 10 + (text[i] - '0'), 100);
    }
    return depth;
}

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
    int shallowest = 100;
    for (int r = titleRow + 1; r <= lastRow; ++r) {
        const Cell* level = sheet.cell(r, levelColumn);
        const int depth = level ? levelDepth(level->value) : -1;
        if (depth < 0) continue;
        Node node;
        node.level = depth;
        node.number = text(r, numberColumn);
        node.name = text(r, nameColumn);
        nodes.push_back(std::move(node));
        shallowest = std::min(shallowest, depth);
    }
    // The shallowest level (the top product's) is drawn in the first column.
    for (Node& node : nodes)
        node.level = node.level - shallowest + 1;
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
        std::string label = node.number;
        if (!node.name.empty()) label += (label.empty() ? "" : "\n") + node.name;
        box.setValue(CellValue::ofText(label));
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
