#pragma once
// Glyphrelief's options in its tool key: mode, font, size, thickness, style and the text that its
// macro puts on a part as solid letters. Font, size and thickness are kept twice: the index in
// their list, which the dialog reads back, and the text, which the macro uses.

#include <string>
#include <vector>

#include "tooldialog/parameters.h"

namespace glyphrelief {

struct Options {
    bool add = true;            // RB1 "Add"
    bool remove = false;        // RB2 "Remove"
    bool single = false;        // RB3 "Single"
    int font = 0;               // index in the font list
    std::string fontName;       // sFont, written only
    int size = 6;               // index in the size list: "30"
    std::string sizeText;       // sSize, written only
    int thickness = 4;          // index in the thickness list: "10"; -1 for a typed thickness
    std::string thicknessText;  // sThickness, written only
    bool bold = false;
    bool italic = false;
    std::string text = "MyText";
    bool matchFontSize = false;
};

inline const std::vector<std::string> kSizes = {"5",  "8",  "10",  "15",  "20",  "25",  "30", "40",
                                                "50", "75", "100", "125", "150", "200", "250"};
inline const std::vector<std::string> kThicknesses = {"0.01", "1", "2", "5", "10", "20"};
inline constexpr int kMaxTextLength = 35;

inline constexpr const char* kBadThickness = "Please enter a valid Thickness.";
inline constexpr const char* kNoText = "Please enter a Text.";

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
// Writes RB1, RB2, RB3, Font, sFont, Size, sSize, Thickness, sThickness, Bold, Italic, Text,
// MatchFontSize in this order.
void writeOptions(const std::string& toolKey, const Options& options);

// The family of a font as the platform lists it: "Family [Foundry]" names a family that more than
// one foundry offers; a font lookup knows the family alone.
std::string fontFamily(const std::string& listed);
// The fonts offered: the installed families, each once, in alphabetical order, without the names
// that hold "@".
std::vector<std::string> fontChoices(std::vector<std::string> installed);

// Only an empty thickness and exactly "0" are refused; anything else goes to the macro as typed.
bool thicknessAccepted(const std::string& text);

}  // namespace glyphrelief
