#pragma once
// STL in its binary form: an 80-byte header, a uint32 facet count and the 50-byte facet records.

#include <cstdint>
#include <optional>
#include <string>

namespace solidview {

// The header and the facet count. The header is all zero bytes: it must not begin with "solid",
// or readers would take the file for ASCII. nullopt when the count does not fit.
std::optional<std::string> binaryStlHead(uint64_t facetCount);

}  // namespace solidview
