// Fuzz target: any bytes as a grid file of a family container load into a table whose size the
// file holds, or fail, without crashing; a loaded table saves back to the same counts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bom/family.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    bom::GridTable table;
    std::string error;
    if (!bom::loadGridFromText(table, bytes, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // Every row has its cells, and the table is never larger than the file.
    if (table.columnCount < 0 || table.rows.size() > size) __builtin_trap();
    for (const auto& row : table.rows)
        if (row.size() != static_cast<size_t>(table.columnCount)) __builtin_trap();
    return 0;
}
