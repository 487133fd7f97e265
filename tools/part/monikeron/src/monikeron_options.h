#pragma once
// Monikeron's options in its tool key: the depth of the renaming, and the finer options of the
// More form (a piece of the part number only, "//" names skipped, instance numbers recounted).

#include <string>

#include "tooldialog/parameters.h"

namespace monikeron {

struct Options {
    bool firstLevel = false;  // RBFirstLevel
    bool allLevels = true;    // RBAllLevels
    bool justAPart = false;   // CBJustAPart
    bool ignore = false;      // CBIgnore: skip instance names beginning with "//"
    std::string separator;    // EditSeparator
    int position = 0;         // EditPos, the up-down control's position
    bool recount = false;     // CBRecount
};

// The edition that always skips the "//" names.
inline constexpr const char* kIgnoringEdition = "zephorn";

inline constexpr int kFirstPosition = 1;
inline constexpr int kLastPosition = 9;

inline constexpr const char* kNoSeparator = "Please enter a string, to specify the separator!";
inline constexpr const char* kNoPosition =
    "Please enter a number from 1-9, to specify the position!";

tooldialog::ToolParameters parameters();

// The options as the dialog shows them: in the edition kIgnoringEdition CBIgnore is ticked
// whatever is stored.
Options readOptions(const std::string& toolKey, const std::string& customerId);
// Writes RBFirstLevel, RBAllLevels, CBJustAPart, CBIgnore, EditSeparator, EditPos, CBRecount in
// this order (InstantStart is the base's).
void writeOptions(const std::string& toolKey, const Options& options);

// The up-down control holds positions 1 to 9 only: a stored position outside shows as the nearer
// end (the default 0 as 1).
int shownPosition(int stored);

// What Apply must ask for before anything is written: nothing while "Just a part of part name" is
// not ticked; else the separator first, then the position (empty texts).
enum class Missing { Nothing, Separator, Position };
Missing missingInput(bool justAPart, const std::string& separatorText,
                     const std::string& positionText);

}  // namespace monikeron
