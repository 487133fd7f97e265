// Fuzz target: any bytes handed to the .vzk3d reader must neither crash nor make it size arrays
// beyond what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "solidview/vzk3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto part = solidview::parseVzk3d(bytes);
    if (part && part->facetCount() > size / 50 + 1) std::abort();
    if (part && part->normals.size() != part->vertices.size()) std::abort();
    return 0;
}
