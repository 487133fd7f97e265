#pragma once
// Synthetic compare-file pairs (the forcompare.dat lines of an older and a newer version of one
// BOM) for the compare's tests and benchmark: the newer version changes quantities, materials,
// compare values and versions of some parts, adds and removes parts, and may double part numbers.

#include <filesystem>
#include <string>
#include <vector>

namespace bom {

struct ComparePairOptions {
    size_t rows = 1000;          // rows of the old side, the top product included
    double changed = 0.05;       // share of the parts changed in the new side
    double addedRemoved = 0.01;  // share of the parts added, and the same share removed
    size_t doubledOld = 0;       // part numbers that occur twice in the old side
    size_t doubledNew = 0;       // ... in the new side
    bool decimalCommas = false;  // old materials and compare values written with ","
    bool prefixNumbers = false;  // some part numbers begin with another part's number
    bool emptyNumbers = false;   // some names without a part number (no "+")
    unsigned seed = 1;
};

struct ComparePair {
    std::vector<std::string> oldLines, newLines;
};

ComparePair generateComparePair(const ComparePairOptions& options);

// Writes both sides as "old/forcompare.dat" and "new/forcompare.dat" under `folder`.
bool writeComparePair(const std::filesystem::path& folder, const ComparePair& pair,
                      std::string* error);

}  // namespace bom
