// Fuzz target: any text handed to the converters' STL reader must neither crash nor hang, and what
// it accepts must be whole facets of finite numbers with a zero attribute.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "solidview/ascii_stl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto whole = solidview::parseAsciiStl(text, 1);
    if (whole.error) return 0;
    if (whole.mesh.facetCount() != whole.mesh.vertexLines / 3) std::abort();
    auto bytes = whole.mesh.facets.bytes();
    for (size_t k = 0; k < whole.mesh.facetCount(); ++k) {
        if (bytes[50 * k + 48] != std::byte{0} || bytes[50 * k + 49] != std::byte{0}) std::abort();
        for (size_t i = 0; i < 12; ++i) {
            float value;
            std::memcpy(&value, &bytes[50 * k + 4 * i], 4);
            if (!std::isfinite(value)) std::abort();
        }
    }
    return 0;
}
