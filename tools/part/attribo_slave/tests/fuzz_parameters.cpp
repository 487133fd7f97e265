// Fuzz target: Attribo_slave reads what its macro left under the tool key (the part's parameter
// values and whether it has a material) and its recent lists: any values of any kind must read
// and pass through the dialog's rules without harm.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "attribo_options.h"
#include "testing/fuzz_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> names = {"#Tessa_ModelType", "#Tessa_Commodity", "#Tessa_Milestone",
                                      "#Tessa_DueDate",   "#Tessa_Thickness", "#Tessa_Diameter",
                                      "#Tessa_Length",    "#Tessa_Width",     "#Tessa_Height",
                                      "MatExists"};
    for (const char* list : {"UsedMilestone_", "UsedDate_"})
        for (int i = 0; i < attribo::kRecentEntries; ++i)
            names.push_back(list + std::to_string(i));
    testing_support::fuzzSettings("attribo", "Software\\Tessa\\Attribo_slave", names, input);

    const std::string key = "Tessa\\Attribo_slave";
    const attribo::Parameters parameters = attribo::readParameters(key);
    (void)attribo::materialExists(key);
    (void)attribo::modelTypeText(parameters.modelType);
    for (const std::string* dimension : {&parameters.thickness, &parameters.diameter,
                                         &parameters.length, &parameters.width, &parameters.height})
        (void)attribo::dimensionText(*dimension);
    (void)attribo::isValidDate(parameters.dueDate);
    (void)attribo::dateSelection(parameters.dueDate, input.ConsumeIntegralInRange<int>(-1, 12));
    for (const char* list : {"UsedMilestone_", "UsedDate_"}) {
        std::vector<std::string> recent = attribo::readRecent(key, list);
        attribo::addRecent(recent, parameters.milestone);
    }
    return 0;
}
