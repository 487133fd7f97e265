#pragma once
// What Tintora keeps in its tool key and hands to its macro: the selected colour, written at
// every pick, and the options of what the macro colours.

#include <array>
#include <filesystem>
#include <string>

#include "colour_text.h"
#include "tooldialog/parameters.h"

namespace tintora {

tooldialog::ToolParameters parameters();

// The root value the macro (or another program) sets true to close the picker; the picker
// writes it false at every activation and true at its close.
inline constexpr const char* kAbortFlag = "UserAbort";

// The sixteen basic colours, Panel1 to Panel16.
inline constexpr std::array<Colour, 16> kBasicColours{
    0x00FFFFFF, 0x0000FFFF, 0x000099FF, 0x000000FF, 0x009999FF, 0x00FF00FF, 0x00FF0099, 0x00FF0000,
    0x00FF9900, 0x00FFFF00, 0x0000FF00, 0x00009900, 0x006699CC, 0x00333399, 0x00000099, 0x00000000,
};

// "Clear Color": the colour of an uncoloured part (red 210, green 210, blue 255) and its caption.
inline constexpr Colour kClearColour = 0x00FFD2D2;
inline constexpr const char* kClearCaption = "None";

// The selected colour as the dialog shows it at its start.
struct SelectedColour {
    std::string rgbText = "0,0,0";  // LabelColor, from RGBColor
    Colour colour = kBlack;         // PanelColor, then RGBColorNameFontColor, which decides
    std::string caption;            // RGBColorName
};
SelectedColour readSelectedColour(const std::string& toolKey);
// A pick: RGBColor and PanelColor, at once.
void writePick(const std::string& toolKey, const std::string& rgbText, Colour colour);
// At close: ColorPalettIndex, RGBColor, RGBColorName, RGBColorNameFontColor (the selected
// colour's colour text).
void writeAtClose(const std::string& toolKey, int paletteIndex, const SelectedColour& selected);
int readPaletteIndex(const std::string& toolKey);

// What the macro colours.
struct Options {
    bool bodyOnly = true;   // BodyOnly
    bool brepOnly = false;  // BrepOnly
    bool product = false;   // Product: written by the macro when it works on a product
    bool instOnly = false;  // InstOnly: read only when Product is true
};
Options readOptions(const std::string& toolKey);
// BrepOnly, then BodyOnly.
void writeBodyOptions(const std::string& toolKey, bool brepOnly, bool bodyOnly);
void writeInstOnly(const std::string& toolKey, bool instOnly);

// Hands the macro "<toolsFolder>/<programName>.CATScript" to CATIA, a scrambled one through its
// plain copy "tmp.catscript" in the temporary folder (made for every key); nothing is opened for
// the key "xxx". CATIA is not
// brought to the front. A missing or unreadable macro is not reported: the picker hands its
// macro over at every activation and stays usable without it. True when a macro was opened.
bool handMacroToCatia(const std::filesystem::path& toolsFolder, const std::string& programName,
                      const std::string& regKey);

}  // namespace tintora
