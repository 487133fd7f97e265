// Fuzz target: colour palettes (".cpt") come from the user's folder, the tools folder and a
// central table, and may have been edited by hand: any bytes must load into the 40 colour fields
// without harm, with their colours worked out as the fields show them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "palette_file.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("tintora-palette", "Fuzz.cpt", data, size);
    tintora::PaletteLines lines;
    std::string error;
    if (!tintora::readPaletteFile(file, lines, &error)) return 0;
    const auto systemColour = [](int index) { return tintora::Colour(index * 0x010101); };
    for (int number = 1; number <= tintora::kPaletteLines; ++number) {
        const tintora::CustomField field = tintora::fieldOfLine(lines, number);
        (void)tintora::rgbText(field.colour, systemColour);
        (void)tintora::ContrastFontColor(field.colour, systemColour);
        (void)tintora::lineOfField(number, field);
    }
    return 0;
}
