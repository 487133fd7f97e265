#pragma once
// Purgeon's options in its tool key: the kinds of elements its macro deletes from a part.

#include <string>

#include "tooldialog/parameters.h"

namespace purgeon {

struct Options {
    bool line = true;  // lines and curves
    bool point = true;
    bool plane = true;
    bool sketch = true;
    bool axis = true;
    bool emptyBody = true;
    bool emptyGeoSet = true;
    bool surface = false;

    bool anyTicked() const {
        return line || point || plane || sketch || axis || emptyBody || emptyGeoSet || surface;
    }
};

inline constexpr const char* kNothingChosen = "Please choose at least one feature type.";

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
// Writes CBLine, CBPoint, CBPlane, CBSketch, CBAxis, CBSurface, CBEmptyBody, CBEmptyGeoSet in
// this order.
void writeOptions(const std::string& toolKey, const Options& options);

}  // namespace purgeon
