#pragma once
// The texts of the details window: how often the row's part or product occurs in its parent and
// in the whole structure, and the one-line summary of the whole product.

#include <optional>
#include <string>

#include "bom/grid.h"
#include "bom/steps.h"

namespace bom {

struct DetailsTexts {
    std::string kind;      // "Part:" or "Product:"
    std::string name;      // " " + the row's name
    std::string inParent;  // the first quantity line
    std::string overall;   // the second quantity line
};

// The product summary (`GetTPQuantitiesClick`): only in the Single Level view.
struct ProductSummary {
    std::string different;  // "Product contains <n> different part/s and <m> different ..."
    std::string total;      // "Product contains <n> part/s and <m> subproduct/s in total ..."
    // The main window's summary line.
    std::string occurrenceLine() const;
};
std::optional<ProductSummary> productSummary(const BomGrid& grid, View view);

// The details of a grid row. A Multi Level row with no product one level up above it names the
// top product as its parent.
DetailsTexts detailsOf(const BomGrid& grid, size_t row, View view);

}  // namespace bom
