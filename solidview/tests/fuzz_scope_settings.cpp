// Fuzz target: vzk3d.ini in the user's folder may be edited by hand: any bytes must give a
// navigation style without harm, and the style written back must read again as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "solidview/scope/settings.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("scope-settings", "vzk3d.ini", data, size);
    const bool asCatia = solidview::scope::ReadNavigationStyle(file);
    if (!solidview::scope::WriteNavigationStyle(file, !asCatia)) return 0;
    if (solidview::scope::ReadNavigationStyle(file) == asCatia) std::abort();
    return 0;
}
