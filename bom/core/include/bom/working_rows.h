#pragma once
// The build's own rows. Each cell is a place in one text: a copy of the record lines made once
// (with every "," read as "."), or a text a step wrote. No cell is a string of its own, so a build
// of many records allocates a few large buffers instead of a string per cell; the grid is filled
// from the rows that remain at the end.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bom/record.h"

namespace bom {

class WorkingRows {
public:
    // Where a cell's text lies: the high bit of the offset marks the texts the steps wrote.
    // Left unset when made without a value: fill() writes every one in its own thread.
    struct Ref {
        uint32_t offset;
        uint32_t size;
        bool operator==(const Ref&) const = default;
    };
    using Row = std::array<Ref, kCellCount>;

    // Storage that leaves new elements unset, so that the threads of fill() are the first to
    // touch its memory.
    template <class T>
    struct Uninitialised : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = Uninitialised<U>;
        };
        Uninitialised() = default;
        template <class U>
        Uninitialised(const Uninitialised<U>&) {}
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
    void fill(const std::vector<std::string>& records, unsigned threads = 0);

    size_t size() const { return rows_.size(); }
    std::string_view get(size_t row, int column) const {
        Ref ref = rows_[row][column];
        const char* base = (ref.offset & kWritten) ? written_.data() + (ref.offset & ~kWritten)
                                                   : records_.data() + ref.offset;
        return {base, ref.size};
    }
    // Keeps a copy of the text among the written texts (views from get() may move with it).
    Ref store(std::string_view text);
    void set(size_t row, int column, Ref ref) { rows_[row][column] = ref; }

    Rows& rows() { return rows_; }
    const Rows& rows() const { return rows_; }

private:
    static constexpr uint32_t kWritten = 0x80000000u;
    // Never changed after fill(), so views into it stay valid.
    std::vector<char, Uninitialised<char>> records_;
    std::string written_;
    Rows rows_;
};

}  // namespace bom
