// Fuzz target: the material list of a product, as the material-sync macro leaves it in the
// hand-back file or as a saved ".mat" file the user loads: any bytes must read into the rows,
// with and without the hint filter, and into the macro that opens a part, without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "substrofan_list.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("substrofan-list", "hs.dat", data, size);
    const auto lines = substrofan::readListFile(file);
    if (!lines) return 0;
    for (bool filterHints : {false, true}) {
        const substrofan::MaterialList list = substrofan::buildList(*lines, filterHints);
        std::vector<std::string> texts;
        for (const substrofan::PartRow& row : list.rows) {
            (void)substrofan::cutPartNumber(row.partNumber);
            (void)substrofan::openDocumentMacro("a\r\nb\r\nc\r\nd\r\ne\r\nf", row.partNumber);
            texts.push_back(row.partNumber);
        }
        if (!texts.empty()) (void)substrofan::searchRows(texts, 0, texts.back().substr(0, 3));
    }
    return 0;
}
