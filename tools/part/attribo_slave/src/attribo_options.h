#pragma once
// Attribo_slave's exchange with its macro: the part parameters the macro leaves in the tool key
// and reads back after Apply, the recent milestones and due dates, and the rules of the dialog's
// fields.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tooldialog/parameters.h"

namespace attribo {

// The nine parameter values, as texts.
struct Parameters {
    std::string modelType;
    std::string commodity;
    std::string milestone;
    std::string dueDate;
    std::string thickness;
    std::string diameter;
    std::string length;
    std::string width;
    std::string height;
};

inline const std::vector<std::string> kModelTypes = {
    "Part Model   [BOM item]", "Kinematic     [none BOM item]", "Info             [none BOM item]"};
inline const std::vector<std::string> kCommodities = {"Staping Part",
                                                      "Bending Part",
                                                      "Cold Forming Part",
                                                      "Die Cast Part",
                                                      "Forging Part",
                                                      "Turn Part",
                                                      "Spring",
                                                      "Plastic Injection Molding Parts",
                                                      "Plastic Deep Drawn Part"};

inline constexpr int kRecentEntries = 5;
inline constexpr int kNarrowWidth = 270;  // without the engineering values

tooldialog::ToolParameters parameters();

Parameters readParameters(const std::string& toolKey);
// Writes model type, width, height, length, thickness, diameter, commodity, milestone and due
// date in this order; the dimensions with their first "," turned into ".".
void writeParameters(const std::string& toolKey, const Parameters& parameters);
// MatExists (written by the macro): false narrows the dialog. Missing: true.
bool materialExists(const std::string& toolKey);

// The text of a model-type entry that is shown and stored: the part before the first "[", without
// up to 20 trailing blanks ("Kinematic     [none BOM item]" -> "Kinematic").
std::string modelTypeText(const std::string& entry);
// A dimension as written: its first "," turned into "." ("1,5,2" -> "1.5,2").
std::string dimensionText(std::string text);
// The dimension edits' key rule (MyFunctions::KeyRule): digits, "," and ".", typed or pasted.
std::string dimensionKey(char32_t c);

// Recent entries "UsedMilestone_0".. / "UsedDate_0".. (0 is the oldest); empty ones are skipped.
std::vector<std::string> readRecent(const std::string& toolKey, const std::string& prefix);
// The entry is added at the end unless the list holds it already (exact match); beyond five
// entries the oldest goes. An empty entry is added like any other.
void addRecent(std::vector<std::string>& list, const std::string& entry);
void writeRecent(const std::string& toolKey, const std::string& prefix,
                 const std::vector<std::string>& list);

// The dialog's date format "dd.mm.yyyy", whatever the locale.
bool isValidDate(const std::string& text);
std::string formatDate(int year, int month, int day);
// The part of a 10-character date a click selects by the caret position (from 0): the day for
// 0-1, the month for 3-5, the year from 6; nothing at 2 or for another length. (start, length).
std::optional<std::pair<int, int>> dateSelection(const std::string& text, int caret);

}  // namespace attribo
