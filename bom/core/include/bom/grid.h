#pragma once
// The grid the build fills: one row per shown record, 14 cells (the 13 fields and the tag tail).
//
// A grid of many rows holds no string per cell: every cell is a place (offset and size) in the
// grid's own text, which grows in blocks that never move. A row's cells most often lie together in
// one piece of text, so a row keeps where that piece begins and, per cell, 2 bytes of offset in it
// and one of size. A view from cell() therefore stays valid while other cells are written, until
// the grid is cleared, resized smaller or compacted (a write that leaves much text unused
// compacts it: hold no view across setCell/setRow).

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bom/record.h"

namespace bom {

using CellViews = std::array<std::string_view, kCellCount>;

class BomGrid {
public:
    BomGrid() = default;
    BomGrid(const BomGrid& other);
    BomGrid& operator=(const BomGrid& other);
    BomGrid(BomGrid&& other) noexcept;
    BomGrid& operator=(BomGrid&& other) noexcept;

    size_t rowCount() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::string_view cell(size_t row, int column) const {
        const Row& cells = rows_[row];
        const uint8_t size = cells.size[column];
        if (size == 0) return {};
        const char* text = textAt(blocks_, placeOf(spread_, cells, column));
        return {text, size == kLongCell ? longSizeBefore(text) : size};
    }
    // The row key of a row ("[ROW-ID<n>]" of its tag tail).
    std::string rowKey(size_t row) const { return GetRowIdTag(cell(row, kTagTailCell)); }
    // A copy of a row's cells.
    Cells row(size_t row) const;

    // The texts may lie in this grid (another cell's view, or a part of the cell's own).
    void setCell(size_t row, int column, std::string_view text);
    void setRow(size_t row, const Cells& cells);
    void appendRow(const Cells& cells);
    void appendRow(const CellViews& cells);
    // New rows have empty cells.
    void resize(size_t rows);
    void clear();
    // Room for `rows` rows and `textBytes` bytes of their cells' text, so that a fill of a known
    // size grows nothing in steps.
    void reserve(size_t rows, size_t textBytes = 0);

    // Bytes of text no cell uses any more, and of all text held (for the tests and benchmarks).
    size_t unusedBytes() const { return unused_; }
    size_t textBytes() const { return used_; }

private:
    // A cell's place, block (the high bits) and offset in it, and its size. A row keeps the places
    // and a byte per size: a text of kLongCell bytes or more has its size in the 4 bytes before it.
    struct Ref {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    static constexpr uint8_t kLongCell = 255;
    using Places = std::array<uint32_t, kCellCount>;
    // The cells of a row lie in one piece of text that begins at `base`, each `at` bytes into it;
    // a row whose piece would be too long (a cell longer than a block, or beyond what 2 bytes of
    // offset reach) is spread: its cells lie anywhere, their places kept in spread_[base].
    struct Row {
        uint32_t base = 0;
        std::array<uint16_t, kCellCount> at{};
        std::array<uint8_t, kCellCount> size{};
        bool spread = false;
    };
    // Blocks of 256 KiB: they fit into room the build's steps left in the heap, where larger
    // ones would take new memory.
    static constexpr int kBlockBits = 18;
    static constexpr uint32_t kInBlock = (1u << kBlockBits) - 1;
    static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
    static constexpr size_t kMaxBlocks = size_t{1} << (32 - kBlockBits);
    using Blocks = std::vector<std::unique_ptr<char[]>>;

    static const char* textAt(const Blocks& blocks, uint32_t at) {
        return blocks[at >> kBlockBits].get() + (at & kInBlock);
    }
    char* textAt(uint32_t at) { return blocks_[at >> kBlockBits].get() + (at & kInBlock); }
    static uint32_t placeOf(const std::vector<Places>& spread, const Row& row, int column) {
        return row.spread ? spread[row.base][column] : row.base + row.at[column];
    }
    static uint32_t longSizeBefore(const char* text) {
        uint32_t size;
        std::memcpy(&size, text - sizeof size, sizeof size);
        return size;
    }
    static void setLongSizeBefore(char* text, uint32_t size) {
        std::memcpy(text - sizeof size, &size, sizeof size);
    }
    static Ref refOf(const Blocks& blocks, const std::vector<Places>& spread, const Row& row,
                     int column);
    static CellViews viewsOf(const Blocks& blocks, const std::vector<Places>& spread,
                             const Row& row);
    // A long text's size must already lie before it.
    void put(Row& row, int column, Ref ref);

    // Copies text into the grid's text (a text longer than a block gets a block of its own).
    Ref append(std::string_view text);
    void newBlock(size_t size);
    // Writes the cells as the row's text (which may lie in this grid), in one piece where it can.
    void layOut(Row& row, const CellViews& cells);
    void setRef(Row& row, int column, std::string_view text);
    // Leaves all of the row's text unused.
    void dropText(const Row& row);
    // The text again without the unused parts, when they have grown large.
    void compactIfWasteful();
    void compact();
    void copyFrom(const BomGrid& other);

    std::vector<Row> rows_;
    Blocks blocks_;
    std::vector<Places> spread_;  // the places of spread rows
    size_t blockUsed_ = 0;        // bytes used in the last block
    size_t blockCapacity_ = 0;    // its size
    size_t used_ = 0;             // bytes of text appended since the last compaction
    size_t unused_ = 0;           // of them, bytes no cell points at
};

// Progress of long work. The defaults do nothing, so a caller without a window passes nullptr or
// overrides only what it shows.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    virtual void show(const std::string& text, int maximum) {}
    virtual void setMaximum(int maximum) {}
    virtual void setPosition(int position) {}
    virtual void advance() {}
    virtual void hide() {}
    // Lets pending window messages run.
    virtual void processEvents() {}
};

}  // namespace bom
