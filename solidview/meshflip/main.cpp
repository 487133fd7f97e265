// Meshflip: converts one ASCII STL file into a .vzk3d part mesh stamped with the part's colour,
// weight and material, deletes the STL file and leaves its status text for the export macro.
// It writes nothing to the console except when an argument or a number does not parse; the status
// is left in every case.
//
//   Meshflip INPUT.stl TEMPFOLDER OUTPUTFOLDER [RED GREEN BLUE [WEIGHT [MATERIAL]]]

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "solidview/converter.h"
#include "solidview/vzk3d.h"

namespace {

constexpr std::string_view kProgram = "Meshflip";
constexpr std::string_view kDefaultMaterial = "VZK3D-Convert: Es wurde kein Werkstoff angegeben";

}  // namespace

int main(int argc, char** argv) {
    auto argument = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
    solidview::clearConversionStatus();

    solidview::Vzk3dStamp stamp;
    std::vector<std::string> argumentErrors;
    const char* colourNames[] = {"red", "green", "blue"};
    int32_t* channels[] = {&stamp.red, &stamp.green, &stamp.blue};
    for (int i = 0; i < 3; ++i) {
        std::string text = argument(4 + i);
        if (text.empty()) continue;  // 255
        std::string problem;
        if (auto value = solidview::parseIntegerArgument(text, &problem))
            *channels[i] = *value;  // stored as given, not clamped
        else
            argumentErrors.push_back(std::string(colourNames[i]) + " " + problem);
    }
    std::string weight = argument(7);
    if (!weight.empty()) {
        std::string problem;
        if (auto value = solidview::parseDecimalArgument(weight, &problem))
            stamp.weight = *value;
        else
            argumentErrors.push_back("weight " + problem);
    }
    std::string material = argument(8);
    stamp.material = platform::utf8ToCp1252(material.empty() ? kDefaultMaterial : material);

    solidview::ConverterKind kind{
        "VZK3DConvert FehlerCode: ", "vzk3d.tmp", ".vzk3d",
        [&stamp](uint64_t facetCount) { return solidview::vzk3dHead(stamp, facetCount); }};
    auto outcome = solidview::convertStl(kind, argument(1), argument(2), argument(3),
                                         std::move(argumentErrors));
    return solidview::finishConversion(kProgram, outcome);
}
