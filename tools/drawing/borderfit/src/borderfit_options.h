#pragma once
// Borderfit's values for its macro (the DIN frame size and, for DIN A0, the oversize width) and
// the lookup of the active sheet's paper size in the two lists of the dialog.

#include <array>
#include <optional>
#include <string>

#include "tooldialog/parameters.h"

namespace borderfit {

inline constexpr std::array<const char*, 4> kSheetSizes = {"DIN A3", "DIN A2", "DIN A1", "DIN A0"};
inline constexpr int kA0 = 3;  // the entry whose paper width decides the oversize
// The first entry is empty: no oversize.
inline constexpr std::array<const char*, 9> kOversizes = {"",     "50%",  "100%", "150%", "200%",
                                                          "250%", "300%", "350%", "400%"};

tooldialog::ToolParameters parameters();
// The application's title; the form's caption is the tool's display title.
inline constexpr const char* kApplicationTitle = "Xelvo Borderfit";

// The paper size in whole millimetres, as CATIA's number is rounded to the nearest integer (a
// half to the even neighbour).
int wholeMillimetres(double size);
// The entry of the sheet size list for a paper height, of the oversize list for the width of a
// DIN A0 sheet; nullopt for a size that is in neither table.
std::optional<int> sheetSizeEntry(int paperHeight);
std::optional<int> oversizeEntry(int paperWidth);

// The values the macro reads: SheetSize is the entry without its first "DIN ", OverSize the
// entry with a blank in front of it (empty stays empty).
std::string sheetSizeValue(const std::string& entry);
std::string overSizeValue(const std::string& entry);
void writeValues(const std::string& toolKey, const std::string& sheetSizeEntryText,
                 const std::string& oversizeEntryText);

}  // namespace borderfit
