// Fuzz target: the hand-back file "hs.dat" as the rename macro leaves it (the elements it is about
// to rename): any bytes must read into the elements and give the answer lines without harm.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "myfunctions/hand_back.h"
#include "swapwell_list.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("swapwell-hs", "hs.dat", data, size);
    MyFunctions::HandBackFile handBack;
    if (!handBack.load(file)) return 0;
    const std::vector<swapwell::Element> elements = swapwell::elementsOf(handBack.lines());
    std::vector<bool> ticks = swapwell::allTicks(elements);
    (void)swapwell::answerLines(ticks);
    handBack.setLines(swapwell::answerLines(std::vector<bool>(elements.size(), false)));
    handBack.save(file);
    return 0;
}
