#include "bom/grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bom {
namespace {

// The grid against rows of plain strings, the same writes on both.
struct Checked {
    BomGrid grid;
    std::vector<Cells> model;

    void expectSame(const std::string& after) const {
        ASSERT_EQ(grid.rowCount(), model.size()) << after;
        for (size_t r = 0; r < model.size(); ++r)
            for (int c = 0; c < kCellCount; ++c)
                ASSERT_EQ(grid.cell(r, c), model[r][c]) << after << ": row " << r << " cell " << c;
    }
};

std::string textOf(std::mt19937& random, size_t maximum) {
    std::string text(std::uniform_int_distribution<size_t>(0, maximum)(random), ' ');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

Cells rowOf(std::mt19937& random, size_t maximum) {
    Cells cells;
    for (auto& cell : cells)
        cell = textOf(random, maximum);
    return cells;
}

TEST(BomGrid, WritesOfEveryKindReadBackAsWritten) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        Checked checked;
        // Short texts and, with some seeds, long ones: the grid's text then spans many blocks, and
        // with the longest ones many rows are too long to lie in one piece.
        const size_t longest = seed % 4 == 0 ? 2000 : seed % 5 == 0 ? 9000 : 40;
        for (int step = 0; step < 3000; ++step) {
            const size_t rows = checked.model.size();
            const int kind = static_cast<int>(random() % 10);
            const size_t r = rows ? random() % rows : 0;
            const int c = static_cast<int>(random() % kCellCount);
            if (kind <= 1 || rows == 0) {
                Cells cells = rowOf(random, longest);
                checked.grid.appendRow(cells);
                checked.model.push_back(cells);
            } else if (kind <= 4) {
                std::string text = textOf(random, longest);
                checked.grid.setCell(r, c, text);
                checked.model[r][c] = text;
            } else if (kind == 5) {
                // A part of the cell's own text.
                std::string_view own = checked.grid.cell(r, c);
                const size_t from = own.empty() ? 0 : random() % own.size();
                const size_t size = own.empty() ? 0 : random() % (own.size() - from + 1);
                checked.model[r][c] = checked.model[r][c].substr(from, size);
                checked.grid.setCell(r, c, own.substr(from, size));
            } else if (kind == 6) {
                // Another cell's text, read from the grid itself.
                const size_t other = random() % rows;
                const int otherCell = static_cast<int>(random() % kCellCount);
                checked.model[r][c] = checked.model[other][otherCell];
                checked.grid.setCell(r, c, checked.grid.cell(other, otherCell));
            } else if (kind == 7) {
                Cells cells = rowOf(random, longest);
                checked.grid.setRow(r, cells);
                checked.model[r] = cells;
            } else if (kind == 8) {
                const size_t size = random() % (rows + 3);
                checked.grid.resize(size);
                checked.model.resize(size);
            } else {
                // A row extended by a tag, as the edits mark rows.
                std::string tail(checked.grid.cell(r, kTagTailCell));
                tail += "[Removed]";
                checked.grid.setCell(r, kTagTailCell, tail);
                checked.model[r][kTagTailCell] = tail;
            }
            if (step % 100 == 0) checked.expectSame("seed " + std::to_string(seed));
        }
        checked.expectSame("seed " + std::to_string(seed));
        for (size_t r = 0; r < checked.model.size(); ++r)
            ASSERT_EQ(checked.grid.row(r), checked.model[r]);
    }
}

TEST(BomGrid, RewrittenCellsDoNotGrowTheText) {
    BomGrid grid;
    Cells cells;
    cells[FieldName] = "Frame";
    for (int r = 0; r < 100; ++r)
        grid.appendRow(cells);
    // Most writes are longer than the text they replace, so they cannot stay where it lay.
    for (int round = 0; round < 2000; ++round)
        grid.setCell(round % 100, FieldComment, std::string(static_cast<size_t>(round % 700), 'x'));
    size_t live = 0;
    for (size_t r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < kCellCount; ++c)
            live += grid.cell(r, c).size();
    EXPECT_EQ(grid.textBytes() - grid.unusedBytes(), live);
    EXPECT_LE(grid.textBytes(), 2 * live + 64 * 1024);
    EXPECT_EQ(grid.cell(99, FieldComment), std::string(1999 % 700, 'x'));
    EXPECT_EQ(grid.cell(0, FieldName), "Frame");
}

TEST(BomGrid, CellsLongerThanABlockAndEmptyOnes) {
    BomGrid grid;
    Cells cells;
    cells[kTagTailCell] = std::string(3 << 20, 't');  // more than a block holds
    cells[FieldName] = "after the long one";
    grid.appendRow(cells);
    grid.appendRow(Cells{});
    grid.resize(4);
    EXPECT_EQ(grid.row(0), cells);
    for (size_t r = 1; r < 4; ++r)
        EXPECT_EQ(grid.row(r), Cells{}) << r;
    grid.setCell(3, FieldImage, "img");
    EXPECT_EQ(grid.cell(3, FieldImage), "img");
    EXPECT_EQ(grid.cell(0, FieldName), "after the long one");

    // A part that lies megabytes into the long cell's block.
    std::string tail = std::string(2 << 20, 't') + std::string(300, 'u') + "end";
    grid.setCell(1, kTagTailCell, tail);
    grid.setCell(1, kTagTailCell, grid.cell(1, kTagTailCell).substr(2 << 20));
    EXPECT_EQ(grid.cell(1, kTagTailCell), tail.substr(2 << 20));
    EXPECT_EQ(grid.row(0), cells);
}

TEST(BomGrid, PartsOfLongCellsAroundTheSizeKeptInTheRow) {
    // Sizes up to 254 are kept in the row; longer ones before the text.
    const std::string text = [] {
        std::string made;
        for (int i = 0; i < 600; ++i)
            made += static_cast<char>('a' + i % 26);
        return made;
    }();
    for (size_t from : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{100}})
        for (size_t size : {size_t{0}, size_t{254}, size_t{255}, size_t{256}, size_t{400}}) {
            if (from + size > text.size()) continue;
            BomGrid grid;
            Cells cells;
            cells[FieldName] = text;
            cells[FieldComment] = "beside";
            grid.appendRow(cells);
            grid.setCell(0, FieldName, grid.cell(0, FieldName).substr(from, size));
            EXPECT_EQ(grid.cell(0, FieldName), text.substr(from, size)) << from << "+" << size;
            // Written over by a shorter text from elsewhere, then by a longer one.
            const std::string shorter = text.substr(1, size > 300 ? size - 50 : size / 2);
            grid.setCell(0, FieldName, shorter);
            EXPECT_EQ(grid.cell(0, FieldName), shorter) << from << "+" << size;
            grid.setCell(0, FieldName, text);
            EXPECT_EQ(grid.cell(0, FieldName), text);
            EXPECT_EQ(grid.cell(0, FieldComment), "beside");
        }
}

// A row lies in one piece of text while its cells' offsets in it fit in 2 bytes; a longer one is
// spread, and goes back to one piece when it is written short again.
TEST(BomGrid, RowsTooLongForOnePieceAreSpread) {
    BomGrid grid;
    Cells shortRow;
    for (int c = 0; c < kCellCount; ++c)
        shortRow[c] = "cell" + std::to_string(c);
    Cells longRow;
    for (int c = 0; c < kCellCount; ++c)
        longRow[c] = std::string(6000, static_cast<char>('a' + c));  // 13 x 6000 > 65535
    grid.appendRow(shortRow);
    grid.appendRow(longRow);
    EXPECT_EQ(grid.row(1), longRow);

    Cells grown = shortRow;  // one piece, until a cell grows beyond what the offsets reach
    grid.appendRow(grown);
    for (int c = 0; c < kCellCount; ++c) {
        grown[c] = longRow[c];
        grid.setCell(2, c, grown[c]);
        ASSERT_EQ(grid.row(2), grown) << c;
    }
    grid.setRow(1, shortRow);
    EXPECT_EQ(grid.row(1), shortRow);
    grid.setCell(1, kTagTailCell, longRow[kTagTailCell]);
    grid.setCell(2, FieldComment, grid.cell(2, FieldComment).substr(5990));
    grown[FieldComment] = grown[FieldComment].substr(5990);
    EXPECT_EQ(grid.row(2), grown);
    Cells expected = shortRow;
    expected[kTagTailCell] = longRow[kTagTailCell];
    EXPECT_EQ(grid.row(1), expected);
    EXPECT_EQ(grid.row(0), shortRow);
    BomGrid copy = grid;
    for (size_t r = 0; r < grid.rowCount(); ++r)
        EXPECT_EQ(copy.row(r), grid.row(r)) << r;
}

TEST(BomGrid, CopiesAreIndependentAndAMovedFromGridIsEmpty) {
    BomGrid grid;
    Cells cells;
    cells[FieldName] = "Bracket*IPFrame";
    grid.appendRow(cells);
    BomGrid copy = grid;
    copy.setCell(0, FieldName, "Plate");
    EXPECT_EQ(grid.cell(0, FieldName), "Bracket*IPFrame");
    EXPECT_EQ(copy.cell(0, FieldName), "Plate");

    BomGrid moved = std::move(grid);
    EXPECT_EQ(moved.cell(0, FieldName), "Bracket*IPFrame");
    EXPECT_EQ(grid.rowCount(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from grid is empty
    grid.appendRow(cells);           // and usable
    EXPECT_EQ(grid.cell(0, FieldName), "Bracket*IPFrame");
    copy = moved;
    EXPECT_EQ(copy.row(0), moved.row(0));
}

}  // namespace
}  // namespace bom
