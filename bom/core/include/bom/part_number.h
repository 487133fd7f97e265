#pragma once
// Part-number rules: how a part's own name "<part number>+<version>+<name>+<variant>" is cut up,
// by the edition the BOM was exported for (the customer identifier).

#include <string>
#include <string_view>

namespace bom {

enum class Edition { Default, Velmora, Zephorn };

// Exact comparison, letter case included: "velmora", "zephorn", anything else the default.
Edition editionFor(std::string_view customerId);

class PartNumberRules {
public:
    explicit PartNumberRules(Edition edition = Edition::Default) : edition_(edition) {}
    explicit PartNumberRules(std::string_view customerId) : edition_(editionFor(customerId)) {}

    Edition edition() const { return edition_; }

    std::string GetPartNumber(std::string_view name) const;
    std::string GetPartVersion(std::string_view name) const;
    std::string GetPartName(std::string_view name) const;
    std::string GetPartVariant(std::string_view name) const;
    // The rest of the name from the separator behind the part number on.
    std::string GetPartTail(std::string_view name) const;

private:
    Edition edition_;
};

}  // namespace bom
