#pragma once
// The build's own rows. Each cell is a place in a text: in its record line as the list holds it,
// or among the texts the steps wrote (where also a cell with a "," goes, read as "."). No cell is
// a string of its own and the records are not copied, so a build of many records allocates a few
// large buffers instead of a string per cell; the grid is filled from the rows that remain at the
// end, and the fill consumes them. The record list must outlive the rows; a line the steps change
// is first kept (keepLine). A row keeps its cells' sizes in 16 bits, as cells are short: the rows
// are the largest buffer while the steps run. A cell of kLongCell bytes or more lies among the
// written texts, its size in the 4 bytes before it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bom/record.h"
#include "platform/memory.h"

namespace bom {

class WorkingRows {
    static constexpr uint32_t kLongCell = 0xFFFF;

public:
    // Where a cell's text lies: in the row's record line, or (the high bit of the offset set)
    // among the texts the steps wrote.
    struct Ref {
        uint32_t offset;
        uint32_t size;
        bool operator==(const Ref&) const = default;
    };
    // Left unset when made without a value: fill() writes every one in its own thread.
    struct Row {
        std::array<uint32_t, kCellCount> offsets;  // as Ref::offset
        std::array<uint16_t, kCellCount> sizes;    // up to kLongCell
        const char* line;  // the text of the record line the cells not written lie in
        // `ref` as store() gave it, or a short cell's place.
        void set(int column, Ref ref) {
            offsets[column] = ref.offset;
            sizes[column] = static_cast<uint16_t>(std::min(ref.size, kLongCell));
        }
    };

    // Storage that leaves new elements unset, so that the threads of fill() are the first to
    // touch its memory. Many rows lie in whole blocks of the system's memory, which the fill of
    // the grid gives back one by one as it passes them.
    template <class T>
    struct Uninitialised : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = Uninitialised<U>;
        };
        Uninitialised() = default;
        template <class U>
        Uninitialised(const Uninitialised<U>&) {}
        T* allocate(size_t n) {
            if (n * sizeof(T) < kInBlocksFrom) return std::allocator<T>::allocate(n);
            return static_cast<T*>(platform::allocateBlocks(n * sizeof(T)));
        }
        void deallocate(T* at, size_t n) {
            if (n * sizeof(T) < kInBlocksFrom) return std::allocator<T>::deallocate(at, n);
            platform::freeBlocks(at);
        }
        template <class U>
        void construct(U* at) {
            ::new (static_cast<void*>(at)) U;
        }
        template <class U, class... Args>
        void construct(U* at, Args&&... args) {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    using Rows = std::vector<Row, Uninitialised<Row>>;

    // One row per record line 1 to the last, every "," read as "." (the build's working copy).
    // Large lists are split among `threads` threads (0: one per core); the rows are the same.
    // Throws ConversionError when the records are too large for the build.
    void fill(LinesView records, unsigned threads = 0);

    size_t size() const { return rows_.size(); }
    std::string_view get(size_t row, int column) const {
        const Row& cells = rows_[row];
        const uint32_t offset = cells.offsets[column];
        const char* base =
            (offset & kWritten) ? written_.data() + (offset & ~kWritten) : cells.line + offset;
        uint32_t size = cells.sizes[column];
        if (size == kLongCell) std::memcpy(&size, base - sizeof size, sizeof size);
        return {base, size};
    }
    // Keeps a copy of the text among the written texts (views from get() may move with it).
    Ref store(std::string_view text);
    // `ref` as store() gave it.
    void set(size_t row, int column, Ref ref) { rows_[row].set(column, ref); }
    // Before record line `line` is changed: the cells that lie in it are kept as written texts.
    void keepLine(size_t line);

    // The memory of the rows before `row`, and of the room after the last row, goes back to the
    // system while the rest is still read: for a fill that consumes the rows in order. Those rows
    // must not be read again.
    void releaseRowsBefore(size_t row);

    // Rows moved or removed through this list keep their record lines.
    Rows& rows() {
        inLineOrder_ = false;
        return rows_;
    }
    const Rows& rows() const { return rows_; }

private:
    static constexpr size_t kInBlocksFrom = size_t{4} << 20;
    static constexpr uint32_t kWritten = 0x80000000u;
    std::optional<LinesView> records_;
    std::string written_;
    Rows rows_;
    bool inLineOrder_ = false;  // row r holds line r + 1, as fill() made them
};

}  // namespace bom
