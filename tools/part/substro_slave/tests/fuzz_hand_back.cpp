// Fuzz target: the hand-back file "hs.dat" as the material macro leaves it (the part and its
// bodies): any bytes must read into the body table without harm, in both modes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bodies.h"
#include "handback.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("substro-hs", "hs.dat", data, size);
    substro::HandBack handBack;
    std::string error;
    if (!substro::readHandBack(file, handBack, &error)) return 0;
    for (int mode : {1, 2}) {
        substro::BodyTable table(handBack, mode, true, ',');
        (void)table.totalWeight();
        for (size_t row = 0; row < table.rows().size(); ++row) {
            (void)table.actions(row);
            table.assignMaterial(row, "Steel", "7.85", "a;b");
            if (table.canFixWeight(row)) table.fixWeight(row, "Fixed", 12.5);
        }
        (void)table.actions(std::nullopt);
    }
    return 0;
}
