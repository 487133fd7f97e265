// Fuzz target: strukton.ini in the user's folder may be edited by hand or left by an older
// version: any bytes must give window sizes and column widths without harm, and the settings
// written back must read again as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bom/start_up.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("strukton-ini", "strukton.ini", data, size);
    bom::StruktonSettings settings = bom::readStruktonSettings(file);
    settings.width = 800;
    settings.compareColumns[3] = 99;
    if (!bom::writeStruktonSettings(file, settings)) return 0;
    const bom::StruktonSettings again = bom::readStruktonSettings(file);
    if (again.width != settings.width || again.columns != settings.columns ||
        again.compareColumns != settings.compareColumns)
        std::abort();
    return 0;
}
