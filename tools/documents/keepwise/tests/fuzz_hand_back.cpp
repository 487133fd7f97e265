// Fuzz target: the hand-back file "hs.dat" as the save macro leaves it (the open documents): any
// bytes must read into the document rows, migrate and be written back with the statuses without
// harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "keepwise_list.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("keepwise-hs", "hs.dat", data, size);
    MyFunctions::HandBackFile handBack;
    if (!handBack.load(file)) return 0;
    for (bool filterModified : {false, true}) {
        keepwise::DocumentList list = keepwise::loadDocuments(handBack, filterModified);
        for (const keepwise::DocumentRow& row : list.rows) {
            (void)keepwise::pictureName(keepwise::statusIconOf(row, "fuzz"));
            (void)keepwise::canMigrate(row);
        }
        (void)keepwise::warningText(list.rows, true, true, "fuzz");
        keepwise::migrateAll(list.rows);
        keepwise::applyStatuses(handBack, list.rows);
    }
    handBack.save(file);
    return 0;
}
