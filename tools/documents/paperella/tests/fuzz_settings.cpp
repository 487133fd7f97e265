// Fuzz target: what Paperella finds under its key, the start-up document lists and the recent
// project folders among it, may have been left by an older version or by hand: any values of any
// kind must read without harm, in every edition.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "paperella_settings.h"
#include "testing/fuzz_settings.h"

// Settings and edition are drawn from one provider, settings first. Swapping the two steps would
// make a saved input produce a different run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // Value names offered to fuzzSettings. A value that readSettings looks up under another name
    // gets no fuzzed content until that name is added here.
    std::vector<std::string> names = {"DocumentListPfad",
                                      "DocumentType",
                                      "DrawingSize",
                                      "StartUpDocPos0",
                                      "StartUpDocPos1",
                                      "StartUpDocPos2",
                                      "AutoArchive",
                                      "Suffix",
                                      "PreNumber",
                                      "CustomNomenclature",
                                      "PartNumberMin",
                                      "PartNumberMax",
                                      "PreNumberMin",
                                      "PreNumberMax",
                                      "PreSuffixMax",
                                      "PartNumberOnlyNumber",
                                      "UseProjectDir",
                                      "ComboBoxProjectDirText",
                                      "ComboBoxProjectDirCount",
                                      "SameAsTopProduct",
                                      "EditPartNumber1ItemIndext",
                                      "EditPartNumber1",
                                      "StartupPartsCount",
                                      "StartupProductsCount",
                                      "StartupDrawingsCount"};
    // Adds indexes 0 to 3 for each prefix, such as StartupPart0 to StartupPart3. The matching
    // counts are separate names above, so a count can disagree with the entries present.
    for (const char* list :
         {"ComboBoxProjectDir", "StartupPart", "StartupProduct", "StartupDrawing"})
        for (int i = 0; i < 4; ++i)
            names.push_back(list + std::to_string(i));
    testing_support::fuzzSettings("paperella-settings", "Software\\Tessa\\Paperella", names, input);
    // The range includes both ends, 0 to 2. Once the input is used up the provider returns the
    // lower bound, so short inputs still run, with edition 0.
    const auto edition = static_cast<paperella::Edition>(input.ConsumeIntegralInRange<int>(0, 2));
    const paperella::PaperellaSettings settings = paperella::readSettings(edition);
    // startUpPaths turns an empty list into its default entry, so startUpName runs even when no
    // start-up document was read.
    for (const std::vector<std::string>& list : settings.startUpDocuments)
        for (const std::string& path : paperella::startUpPaths(list))
            (void)paperella::startUpName(path);
    // Results are discarded: an input fails by crashing, hanging or tripping a sanitizer.
    return 0;
}
