#pragma once
// The build's own rows. Each cell is a place in one text: a copy of the record lines made once
// (with every "," read as "."), or a text a step wrote. No cell is a string of its own, so a build
// of many records allocates a few large buffers instead of a string per cell; the grid is filled
// from the rows that remain at the end.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bom/record.h"

namespace bom {

class WorkingRows {
public:
    // Where a cell's text lies: the high bit of the offset marks the texts the steps wrote.
    struct Ref {
        uint32_t offset = 0;
        uint32_t size = 0;
        bool operator==(const Ref&) const = default;
    };
    using Row = std::array<Ref, kCellCount>;

    // One row per record line 1 to the last, every "," read as "." (the build's working copy).
    // Throws ConversionError when the records are too large for the build.
    void fill(const std::vector<std::string>& records);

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

    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }

private:
    static constexpr uint32_t kWritten = 0x80000000u;
    std::string records_;  // never changed after fill(), so views into it stay valid
    std::string written_;
    std::vector<Row> rows_;
};

}  // namespace bom
