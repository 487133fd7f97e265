/*
 * Builds the texts that describe one grid row: what it is, how often its parent uses it and how
 * often the whole structure does. detailsOf branches on the view, because the quantity cell is
 * read as one count in the Single Level view and split at a "/" otherwise. The top row of the
 * Single Level view gets the totals of productSummary in place of a usage line. Everything is read
 * from the grid and returned as text, so nothing is kept or changed.
 */
#include "bom/details.h"

#include <algorithm>
#include <cstdlib>

namespace bom {
namespace {

// A count as the window reads it; text that is no whole number counts 0.
long long countOf(std::string_view view) {
    if (view.empty()) return 0;
    const std::string text(view);  // strtoll reads up to a terminating zero
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12" gives 12, while "1/2" stops at the slash and gives 0.
    return *end == '\0' ? value : 0;
}

std::string times(const std::string& count) {
    // Text that is no number counts 0 and so takes the singular, as "0" and "1" do.
    return countOf(count) < 2 ? "time" : "times";
}

std::string withoutDots(std::string_view level) {
    // "..2" gives "2". For dots alone, std::min turns npos into the length, and the result is
    // empty instead of an out-of-range error.
    return std::string(level.substr(std::min(level.find_first_not_of('.'), level.size())));
}

}  // namespace

std::string ProductSummary::occurrenceLine() const {
    return total + " - Double click products or parts to get more details.";
}

std::optional<ProductSummary> productSummary(const BomGrid& grid, View view) {
    if (view != View::SingleLevel) return std::nullopt;
    long long parts = 0, products = 0, partQuantity = 0, productQuantity = 0;
    // Starts at 1 because row 0 is the top product itself, which is not one of its own parts.
    for (size_t row = 1; row < grid.rowCount(); ++row) {
        long long quantity = countOf(grid.cell(row, FieldQuantity));
        if (isProductTail(grid.cell(row, kTagTailCell))) {
            ++products;
            productQuantity += quantity;
        } else {
            ++parts;
            partQuantity += quantity;
        }
    }
    ProductSummary summary;
    summary.different = "Product contains " + std::to_string(parts) + " different part/s and " +
                        std::to_string(products) + " different subproduct/s";
    summary.total = "Product contains " + std::to_string(partQuantity) + " part/s and " +
                    std::to_string(productQuantity) +
                    " subproduct/s in total (including multiple usage)";
    return summary;
}

DetailsTexts detailsOf(const BomGrid& grid, size_t row, View view) {
    DetailsTexts texts;
    if (row >= grid.rowCount()) return texts;
    const bool product = isProductTail(grid.cell(row, kTagTailCell));
    texts.kind = product ? "Product:" : "Part:";
    texts.name = " " + std::string(grid.cell(row, FieldName));
    const std::string topName(grid.cell(0, FieldName));
    const std::string overallTail =
        " in the overall structure --->   " + std::string(" ") + topName;

    if (view == View::SingleLevel) {
        if (row == 0) {
            if (auto summary = productSummary(grid, view)) {
                texts.inParent = summary->different;
                texts.overall = summary->total;
            }
            return texts;
        }
        const std::string quantity(grid.cell(row, FieldQuantity));
        texts.overall = quantity + "  " + times(quantity) + overallTail;
        return texts;
    }

    if (row == 0) {
        texts.inParent = "Top Product --->   " + std::string(" ") + topName;
        return texts;
    }
    const std::string quantity(grid.cell(row, FieldQuantity));
    const size_t slash = quantity.find('/');
    const std::string inParent = quantity.substr(0, slash);
    // "2/6" gives 2 in the parent and 6 overall. Without a slash the whole cell is the count in
    // the parent and the overall count stays empty.
    const std::string overall = slash == std::string::npos ? "" : quantity.substr(slash + 1);
    const std::string level = withoutDots(grid.cell(row, FieldLevel));
    const long long ownLevel = countOf(level);

    std::string parentName = topName;
    // Walks up from the row just above to row 0; the test uses the old value, the body the
    // decreased one. The nearest product one level higher is the parent: a row of level 3 stops at
    // the first product of level 2. Without a match the top product's name stays.
    for (size_t above = row; above-- > 0;) {
        if (isProductTail(grid.cell(above, kTagTailCell)) &&
            countOf(withoutDots(grid.cell(above, FieldLevel))) == ownLevel - 1) {
            parentName = grid.cell(above, FieldName);
            break;
        }
    }
    if (product)
        texts.inParent = inParent + "  " + times(inParent) +
                         " in its directly belonging Product (level " + level + ")  --->   " + " " +
                         parentName;
    else
        texts.inParent = inParent + "  " + times(inParent) +
                         " at this specific position, in its belonging Product --->   " + " " +
                         parentName;
    texts.overall = overall + "  " + times(overall) + overallTail;
    return texts;
}

}  // namespace bom
