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
      spread_(std::move(other.spread_)),
      blockUsed_(std::exchange(other.blockUsed_, 0)),
      blockCapacity_(std::exchange(other.blockCapacity_, 0)),
      used_(std::exchange(other.used_, 0)),
      unused_(std::exchange(other.unused_, 0)) {
    other.rows_.clear();
    other.blocks_.clear();
    other.spread_.clear();
}

BomGrid& BomGrid::operator=(BomGrid&& other) noexcept {
    if (this == &other) return *this;
    rows_ = std::move(other.rows_);
    blocks_ = std::move(other.blocks_);
    spread_ = std::move(other.spread_);
    blockUsed_ = std::exchange(other.blockUsed_, 0);
    blockCapacity_ = std::exchange(other.blockCapacity_, 0);
    used_ = std::exchange(other.used_, 0);
    unused_ = std::exchange(other.unused_, 0);
    other.rows_.clear();
    other.blocks_.clear();
    other.spread_.clear();
    return *this;
}

void BomGrid::copyFrom(const BomGrid& other) {
    clear();
    reserve(other.rowCount(), other.used_ - other.unused_);
    for (const Row& row : other.rows_)
        layOut(rows_.emplace_back(), viewsOf(other.blocks_, other.spread_, row));
}

Cells BomGrid::row(size_t row) const {
    Cells cells;
    for (int c = 0; c < kCellCount; ++c)
        cells[c] = cell(row, c);
    return cells;
}

BomGrid::Ref BomGrid::refOf(const Blocks& blocks, const std::vector<Places>& spread, const Row& row,
                            int column) {
    const uint8_t size = row.size[column];
    if (size == 0) return {};
    const uint32_t at = placeOf(spread, row, column);
    return {at, size == kLongCell ? longSizeBefore(textAt(blocks, at)) : size};
}

CellViews BomGrid::viewsOf(const Blocks& blocks, const std::vector<Places>& spread,
                           const Row& row) {
    CellViews views;
    for (int c = 0; c < kCellCount; ++c) {
        const Ref ref = refOf(blocks, spread, row, c);
        if (ref.size) views[c] = {textAt(blocks, ref.at), ref.size};
    }
    return views;
}

void BomGrid::put(Row& row, int column, Ref ref) {
    row.size[column] = static_cast<uint8_t>(std::min<uint32_t>(ref.size, kLongCell));
    if (row.spread)
        spread_[row.base][column] = ref.size == 0 ? 0 : ref.at;
    else
        row.at[column] = ref.size == 0 ? 0 : static_cast<uint16_t>(ref.at - row.base);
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

void BomGrid::layOut(Row& row, const CellViews& cells) {
    // Where each cell would lie in one piece (a long text's size before it).
    std::array<size_t, kCellCount> offsets{};
    size_t bytes = 0;
    for (int c = 0; c < kCellCount; ++c) {
        const size_t size = cells[c].size();
        if (size == 0) continue;
        if (size > UINT32_MAX) throw std::length_error("A cell of the grid is too large.");
        if (size >= kLongCell) bytes += sizeof(uint32_t);
        offsets[c] = bytes;
        bytes += size;
    }
    const bool onePiece = bytes <= kBlockSize && std::ranges::all_of(offsets, [](size_t offset) {
                              return offset <= UINT16_MAX;
                          });
    if (!onePiece) {
        // Each cell where it fits; the places in a list of their own (the row keeps its list).
        if (!row.spread) {
            if (spread_.size() > UINT32_MAX) throw std::length_error("The grid is too large.");
            row.base = static_cast<uint32_t>(spread_.size());
            spread_.emplace_back();
            row.spread = true;
        }
        for (int c = 0; c < kCellCount; ++c)
            put(row, c, append(cells[c]));
        return;
    }
    row.spread = false;
    row.base = 0;
    if (bytes == 0) {
        row.at = {};
        row.size = {};
        return;
    }
    if (bytes > blockCapacity_ - blockUsed_)
        newBlock(std::min(kBlockSize, std::max({kFirstBlockSize, 2 * blockCapacity_, bytes})));
    // Blocks never move, so the cells may lie in this grid (even in the block just filled).
    const size_t block = blocks_.size() - 1;
    row.base = static_cast<uint32_t>(block << kBlockBits | blockUsed_);
    char* piece = blocks_[block].get() + blockUsed_;
    for (int c = 0; c < kCellCount; ++c) {
        const std::string_view text = cells[c];
        row.size[c] = static_cast<uint8_t>(std::min<size_t>(text.size(), kLongCell));
        row.at[c] = static_cast<uint16_t>(offsets[c]);
        if (text.empty()) continue;
        std::memcpy(piece + offsets[c], text.data(), text.size());
        if (text.size() >= kLongCell)
            setLongSizeBefore(piece + offsets[c], static_cast<uint32_t>(text.size()));
        used_ += text.size();
    }
    blockUsed_ += bytes;
}

void BomGrid::dropText(const Row& row) {
    for (int c = 0; c < kCellCount; ++c)
        unused_ += refOf(blocks_, spread_, row, c).size;
}

void BomGrid::setRef(Row& row, int column, std::string_view text) {
    const Ref ref = refOf(blocks_, spread_, row, column);
    if (ref.size == 0 && text.empty()) return;
    if (ref.size == 0 || text.size() > ref.size) {
        if (row.spread) {
            const Ref written = append(text);
            unused_ += ref.size;
            put(row, column, written);
            return;
        }
        // The row is written again in one piece with the new text (the cells may lie in it).
        CellViews cells = viewsOf(blocks_, spread_, row);
        cells[column] = text;
        dropText(row);
        layOut(row, cells);
        return;
    }
    char* current = textAt(ref.at);
    // A part of the cell's own text is only pointed at; any other shorter text is written over the
    // old one (cells never share text, so no other cell sees it).
    // (A place reaches only a block's first 256 KiB, and within a row's piece only what its
    // offsets reach: a part further in is moved to the cell's start instead.)
    uint32_t at = ref.at;
    const bool ownPart = text.data() >= current && text.data() + text.size() <= current + ref.size;
    const size_t further = static_cast<size_t>(text.data() - current);
    const bool reached = row.spread ? (ref.at & kInBlock) + further <= kInBlock
                                    : (ref.at - row.base) + further <= UINT16_MAX;
    if (ownPart && reached) {
        at += static_cast<uint32_t>(further);
    } else if (!text.empty()) {
        std::memmove(current, text.data(), text.size());
    }
    // A long text is no longer than the old one, which was long too: the 4 bytes before it are the
    // old size's or the old text's.
    if (text.size() >= kLongCell) setLongSizeBefore(textAt(at), static_cast<uint32_t>(text.size()));
    unused_ += ref.size - text.size();
    put(row, column, {at, static_cast<uint32_t>(text.size())});
}

void BomGrid::setCell(size_t row, int column, std::string_view text) {
    setRef(rows_.at(row), column, text);
    compactIfWasteful();
}

void BomGrid::setRow(size_t row, const Cells& cells) {
    Row& refs = rows_.at(row);
    CellViews views;
    bool inPlace = true;
    for (int c = 0; c < kCellCount; ++c) {
        views[c] = cells[c];
        inPlace = inPlace && cells[c].size() <= refOf(blocks_, spread_, refs, c).size;
    }
    if (inPlace) {
        for (int c = 0; c < kCellCount; ++c)
            setRef(refs, c, cells[c]);
    } else {
        dropText(refs);
        layOut(refs, views);
    }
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
    layOut(row, cells);
    rows_.push_back(row);
}

void BomGrid::resize(size_t rows) {
    for (size_t r = rows; r < rows_.size(); ++r)
        dropText(rows_[r]);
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
    spread_.clear();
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
    std::vector<Places> oldSpread = std::move(spread_);
    blocks_.clear();
    spread_.clear();
    blockUsed_ = blockCapacity_ = used_ = unused_ = 0;
    for (Row& row : rows_) {
        Row fresh;
        layOut(fresh, viewsOf(old, oldSpread, row));
        row = fresh;
    }
}

}  // namespace bom
