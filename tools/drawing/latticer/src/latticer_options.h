#pragma once
// Latticer's values in its tool key: the grid pitch (its index in the pitch list and its text),
// the layer of all grid elements and the orientation of the grid labels.

#include <array>
#include <string>

#include "tooldialog/parameters.h"

namespace latticer {

// The pitch list in millimetres; GridOffset is the index into it.
inline constexpr std::array<const char*, 8> kPitches = {"25",  "50",  "75",  "100",
                                                        "125", "150", "200", "250"};
inline constexpr int kDefaultGridOffset = 2;  // 75 mm

inline constexpr std::array<const char*, 4> kOrientations = {"xy", "yx", "zx", "zy"};
inline constexpr const char* kDefaultOrientation = "xy";

struct Options {
    int gridOffset = kDefaultGridOffset;  // always an index of kPitches
    std::string layer = "0";
    std::string orientation = kDefaultOrientation;  // always one of kOrientations
};

tooldialog::ToolParameters parameters();

// A stored GridOffset outside the list reads as the default pitch, and an Orientation that is
// none of the four as "xy", so that the dialog always shows what the macro gets.
Options readOptions(const std::string& toolKey);
// Apply: GridOffset and sGridOffset, Layer ("0" for an empty layer) and Orientation.
void writeOptions(const std::string& toolKey, const Options& options);
// A click on an orientation stores it at once.
void writeOrientation(const std::string& toolKey, const std::string& orientation);

int orientationIndex(const std::string& orientation);  // -1 when none of the four
std::string layerToStore(const std::string& layer);

// The layer box's key rule (MyFunctions::KeyRule): digits only, typed or pasted.
std::string layerKey(char32_t typed);

}  // namespace latticer
