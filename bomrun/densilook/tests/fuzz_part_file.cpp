// Fuzz target: Densilook scans a part file, any file the user picks, for its material key and
// looks the key up in the table the program carries: any bytes must scan and look up without
// harm.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "material_table.h"

namespace {

const densilook::MaterialTable& carriedTable() {
    static const densilook::MaterialTable table = [] {
        std::ifstream in(MATLIST, std::ios::binary);
        return densilook::MaterialTable(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const densilook::KeyScan scan = densilook::readKey(bytes);
    (void)densilook::lookUp(carriedTable(), scan.key);
    return 0;
}
