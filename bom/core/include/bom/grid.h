#pragma once
// The grid the build fills: one row per shown record, 14 cells (the 13 fields and the tag tail).

#include <string>
#include <vector>

#include "bom/record.h"

namespace bom {

struct BomGrid {
    std::vector<Cells> rows;

    size_t rowCount() const { return rows.size(); }
    const std::string& cell(size_t row, int column) const { return rows[row][column]; }
    // The row key of a row ("[ROW-ID<n>]" of its tag tail).
    std::string rowKey(size_t row) const { return GetRowIdTag(rows[row][kTagTailCell]); }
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
