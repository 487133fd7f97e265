// Meshflip: converts one ASCII STL file into a .vzk3d part mesh stamped with the part's colour,
// weight and material, deletes the STL file and leaves its status text for the export macro.
// It writes nothing to the console except when an argument or a number does not parse.
//
//   Meshflip INPUT.stl TEMPFOLDER OUTPUTFOLDER [RED GREEN BLUE [WEIGHT [MATERIAL]]]

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "solidview/converter.h"
#include "solidview/vzk3d.h"

namespace {

constexpr std::string_view kProgram = "Meshflip";
constexpr std::string_view kDefaultMaterial = "VZK3D-Convert: Es wurde kein Werkstoff angegeben";

int argumentError(std::string_view what, std::string_view text) {
    std::fprintf(stderr, "%s: conversion error: %.*s \"%.*s\" is not a valid %s\n", kProgram.data(),
                 static_cast<int>(what.size()), what.data(), static_cast<int>(text.size()),
                 text.data(), what == "weight" ? "floating point value" : "integer value");
    return solidview::kExitConversionError;
}

}  // namespace

int main(int argc, char** argv) {
    auto argument = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
    solidview::clearConversionStatus();

    solidview::Vzk3dStamp stamp;
    const char* colourNames[] = {"red", "green", "blue"};
    int32_t* channels[] = {&stamp.red, &stamp.green, &stamp.blue};
    for (int i = 0; i < 3; ++i) {
        std::string text = argument(4 + i);
        if (text.empty()) continue;  // 255
        auto value = solidview::parseIntegerArgument(text);
        if (!value) return argumentError(colourNames[i], text);
        *channels[i] = *value;  // stored as given, not clamped
    }
    std::string weight = argument(7);
    if (!weight.empty()) {
        std::string dotted = weight;
        for (char& c : dotted)
            if (c == ',') c = '.';
        auto value = solidview::parseDecimalArgument(dotted);
        if (!value) return argumentError("weight", weight);
        stamp.weight = *value;
    }
    std::string material = argument(8);
    stamp.material = platform::utf8ToCp1252(material.empty() ? kDefaultMaterial : material);

    solidview::ConverterKind kind{
        "VZK3DConvert FehlerCode: ", "vzk3d.tmp", ".vzk3d",
        [&stamp](uint64_t facetCount) { return solidview::vzk3dHead(stamp, facetCount); }};
    auto outcome = solidview::convertStl(kind, argument(1), argument(2), argument(3));
    return solidview::finishConversion(kProgram, outcome);
}
