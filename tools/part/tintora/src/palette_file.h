#pragma once
// A colour palette file (".cpt"): 40 lines "<n>;<label>;<hint>;<colour text>", Windows-1252 text
// with CR LF line ends. Line n belongs to custom colour field n.

#include <filesystem>
#include <string>
#include <vector>

#include "colour_text.h"

namespace tintora {

inline constexpr int kPaletteLines = 40;
inline constexpr const char* kPaletteExtension = ".cpt";
// The palette shipped beside the macro.
inline constexpr const char* kShippedPalette = "Tintora";

using PaletteLines = std::vector<std::string>;

// One custom colour field as a palette line describes it.
struct CustomField {
    Colour colour = kWhite;
    std::string caption;  // the label
    std::string hint;     // the tool tip, shown only when not empty
    bool operator==(const CustomField&) const = default;
};

// The 40 lines of a new palette: "1;;;clWhite" to "40;;;clWhite".
PaletteLines newPaletteLines();

// The field of line `number` (1 to 40). A missing line, or a colour text that names no colour,
// gives a white field without label and hint: a palette that was cut short or edited by hand
// still loads.
CustomField fieldOfLine(const PaletteLines& lines, int number);

// "<number>;<label>;<hint>;<colour text>".
std::string lineOfField(int number, const CustomField& field);

// Puts the line of field `number`, adding new-palette lines for any missing before it.
void setFieldLine(PaletteLines& lines, int number, const CustomField& field);

// Reads the file's lines (Windows-1252 to UTF-8); false with the reason when it cannot be read.
bool readPaletteFile(const std::filesystem::path& file, PaletteLines& lines, std::string* error);
// Writes the lines (UTF-8 to Windows-1252, CR LF); an old file is replaced only once the new one
// is complete. False with the reason when it cannot be written.
bool writePaletteFile(const std::filesystem::path& file, const PaletteLines& lines,
                      std::string* error);

}  // namespace tintora
