#pragma once
// Swapwell_slave's elements: what the search-and-rename macro lists in the hand-back file, the
// ticks of the elements that may be renamed, the answer lines written back, and where the dialog
// goes on one or more monitors.
//
// A line of the hand-back file: number;further text;type;name. The answer has one line per
// element in the same order: its 1-based number followed by ";" when it is ticked, by ";skip"
// when it is not.

#include <optional>
#include <string>
#include <vector>

#include "tooldialog/parameters.h"
#include "tooldialog/placement.h"

namespace swapwell {

tooldialog::ToolParameters parameters();

struct Element {
    std::string text;  // field 1, e.g. where the element lies
    std::string type;  // field 2
    std::string name;  // field 3
    bool operator==(const Element&) const = default;
};

std::vector<Element> elementsOf(const std::vector<std::string>& lines);

// A "Publication" can never be ticked.
bool tickable(const Element& element);
// "All": every element that can be ticked.
std::vector<bool> allTicks(const std::vector<Element>& elements);

std::vector<std::string> answerLines(const std::vector<bool>& ticked);

// Where the dialog of w x h goes: its stored place, else centred on the only monitor, or on the
// second one taken to lie right of the first. Top is kept 40 pixels above the bottom of the
// monitor it lands on, left 25 pixels inside the screen (the first two monitors side by side),
// then both at least 25. `monitors`: the primary first.
tooldialog::FormPosition placement(std::optional<int> storedTop, std::optional<int> storedLeft,
                                   int w, int h,
                                   const std::vector<tooldialog::ScreenRect>& monitors);

}  // namespace swapwell
