#include "bom/grid.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/memory.h"

namespace bom {
namespace {

// Small grids (a test's, an edit's) start with a small block; large ones soon use whole blocks.
constexpr size_t kFirstBlockSize = 4096;
// Unused text is dropped once it is this large and more than half of all text.
constexpr size_t kCompactionMinimum = 64 * 1024;

}  // namespace

BomGrid::BomGrid(const BomGrid& other) {
    copyFrom(other);
}

BomGrid& BomGrid::operator=(const BomGrid& other) {
    if (this != &other) copyFrom(other);
    return *this;
}

BomGrid::BomGrid(BomGrid&& other) noexcept
    : rows_(std::move(other.rows_)),
      blocks_(std::move(other.blocks_)),
      blockUsed_(std::exchange(other.blockUsed_, 0)),
      blockCapacity_(std::exchange(other.blockCapacity_, 0)),
      used_(std::exchange(other.used_, 0)),
      unused_(std::exchange(other.unused_, 0)) {
    other.rows_.clear();
    other.blocks_.clear();
}

BomGrid& BomGrid::operator=(BomGrid&& other) noexcept {
    if (this == &other) return *this;
    rows_ = std::move(other.rows_);
    blocks_ = std::move(other.blocks_);
    blockUsed_ = std::exchange(other.blockUsed_, 0);
    blockCapacity_ = std::exchange(other.blockCapacity_, 0);
    used_ = std::exchange(other.used_, 0);
    unused_ = std::exchange(other.unused_, 0);
    other.rows_.clear();
    other.blocks_.clear();
    return *this;
}

void BomGrid::copyFrom(const BomGrid& other) {
    clear();
    reserve(other.rowCount(), other.used_ - other.unused_);
    for (size_t r = 0; r < other.rowCount(); ++r) {
        Row& row = rows_.emplace_back();
        for (int c = 0; c < kCellCount; ++c)
            put(row, c, append(other.cell(r, c)));
    }
}

Cells BomGrid::row(size_t row) const {
    Cells cells;
    for (int c = 0; c < kCellCount; ++c)
        cells[c] = cell(row, c);
    return cells;
}

BomGrid::Ref BomGrid::refOf(const Blocks& blocks, const Row& row, int column) {
    const uint8_t size = row.size[column];
    if (size != kLongCell) return {row.at[column], size};
    return {row.at[column], longSizeBefore(textAt(blocks, row.at[column]))};
}

std::string_view BomGrid::textOf(const Blocks& blocks, const Row& row, int column) {
    const Ref ref = refOf(blocks, row, column);
    if (ref.size == 0) return {};
    return {textAt(blocks, ref.at), ref.size};
}

// A long text's size must already lie before it.
void BomGrid::put(Row& row, int column, Ref ref) {
    row.at[column] = ref.size == 0 ? 0 : ref.at;
    row.size[column] = static_cast<uint8_t>(std::min<uint32_t>(ref.size, kLongCell));
}

void BomGrid::newBlock(size_t size) {
    if (blocks_.size() >= kMaxBlocks) throw std::length_error("The grid's text is too large.");
    // Left uninitialised: only the pages written to are taken from the system.
    blocks_.emplace_back(new char[size]);
    blockUsed_ = 0;
    blockCapacity_ = size;
}

BomGrid::Ref BomGrid::append(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > UINT32_MAX) throw std::length_error("A cell of the grid is too large.");
    const size_t header = text.size() >= kLongCell ? sizeof(uint32_t) : 0;
    const size_t bytes = header + text.size();
    if (blockCapacity_ - blockUsed_ < bytes) {
        if (bytes > kBlockSize) {
            // A block of its own, full at once: the next text opens another.
            newBlock(bytes);
        } else {
            newBlock(std::min(kBlockSize, std::max({kFirstBlockSize, 2 * blockCapacity_, bytes})));
        }
    }
    // Blocks never move, so `text` may lie in this grid (even in the block just filled).
    const size_t block = blocks_.size() - 1;
    char* at = blocks_[block].get() + blockUsed_ + header;
    std::memcpy(at, text.data(), text.size());
    if (header) setLongSizeBefore(at, static_cast<uint32_t>(text.size()));
    Ref ref{static_cast<uint32_t>(block << kBlockBits | (blockUsed_ + header)),
            static_cast<uint32_t>(text.size())};
    blockUsed_ += bytes;
    used_ += text.size();
    return ref;
}

void BomGrid::setRef(Row& row, int column, std::string_view text) {
    const Ref ref = refOf(blocks_, row, column);
    if (ref.size == 0) {
        put(row, column, append(text));
        return;
    }
    char* current = textAt(ref.at);
    if (text.size() <= ref.size) {
        // A part of the cell's own text is only pointed at; any other shorter text is written over
        // the old one (cells never share text, so no other cell sees it).
        // (A place reaches only a block's first megabyte: a part further into a longer cell's
        // block of its own is moved to the cell's start instead.)
        uint32_t at = ref.at;
        const bool ownPart =
            text.data() >= current && text.data() + text.size() <= current + ref.size;
        if (ownPart && (ref.at & kInBlock) + (text.data() - current) <= kInBlock) {
            at += static_cast<uint32_t>(text.data() - current);
        } else if (!text.empty()) {
            std::memmove(current, text.data(), text.size());
        }
        // A long text is no longer than the old one, which was long too: the 4 bytes before it
        // are the old size's or the old text's.
        if (text.size() >= kLongCell)
            setLongSizeBefore(textAt(at), static_cast<uint32_t>(text.size()));
        unused_ += ref.size - text.size();
        put(row, column, {at, static_cast<uint32_t>(text.size())});
        return;
    }
    const Ref written = append(text);
    unused_ += ref.size;
    put(row, column, written);
}

void BomGrid::setCell(size_t row, int column, std::string_view text) {
    setRef(rows_.at(row), column, text);
    compactIfWasteful();
}

void BomGrid::setRow(size_t row, const Cells& cells) {
    Row& refs = rows_.at(row);
    for (int c = 0; c < kCellCount; ++c)
        setRef(refs, c, cells[c]);
    compactIfWasteful();
}

void BomGrid::appendRow(const Cells& cells) {
    CellViews views;
    for (int c = 0; c < kCellCount; ++c)
        views[c] = cells[c];
    appendRow(views);
}

void BomGrid::appendRow(const CellViews& cells) {
    Row row;
    for (int c = 0; c < kCellCount; ++c)
        put(row, c, append(cells[c]));
    rows_.push_back(row);
}

void BomGrid::resize(size_t rows) {
    for (size_t r = rows; r < rows_.size(); ++r)
        for (int c = 0; c < kCellCount; ++c)
            unused_ += refOf(blocks_, rows_[r], c).size;
    rows_.resize(rows);
    if (rows == 0) {
        clear();
        return;
    }
    compactIfWasteful();
}

void BomGrid::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    blocks_.clear();
    blockUsed_ = blockCapacity_ = used_ = unused_ = 0;
}

void BomGrid::reserve(size_t rows, size_t textBytes) {
    if (rows > rows_.capacity()) {
        std::vector<Row> larger;
        larger.reserve(rows);
        platform::preferHugePages(larger.data(), rows * sizeof(Row));
        larger.assign(rows_.begin(), rows_.end());
        rows_ = std::move(larger);
    }
    if (textBytes > blockCapacity_ - blockUsed_)
        newBlock(std::min(kBlockSize, std::max(kFirstBlockSize, textBytes)));
}

void BomGrid::compactIfWasteful() {
    if (unused_ >= kCompactionMinimum && 2 * unused_ > used_) compact();
}

void BomGrid::compact() {
    Blocks old = std::move(blocks_);
    blocks_.clear();
    blockUsed_ = blockCapacity_ = used_ = unused_ = 0;
    for (Row& row : rows_)
        for (int c = 0; c < kCellCount; ++c)
            put(row, c, append(textOf(old, row, c)));
}

}  // namespace bom
