// Fuzz target: language files lie in the program's "Language" folder, where anyone may have put
// one: any bytes must give a display name (or none) without harm.
#include <cstddef>
#include <cstdint>

#include "meshview/core/localisation.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("meshview-language", "Fuzz.lng", data, size);
    (void)meshview::ReadLanguageName(file);
    return 0;
}
