// Fuzz target: the hand-back file "hs.dat" as the document macro leaves it (the document's old
// comment): any bytes must read without harm.
#include <cstddef>
#include <cstdint>

#include "hand_back.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("paperella-hs", "hs.dat", data, size);
    (void)paperella::readOldComment(file);
    return 0;
}
