#pragma once
// Where a tool dialog goes on the screen: its stored place, else centred on the primary screen,
// kept inside the bounds (25 pixels at the left, right and top, 40 at the bottom).

#include <optional>

namespace tooldialog {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct FormPosition {
    int top = 0;
    int left = 0;
    bool operator==(const FormPosition&) const = default;
};

// numerator / denominator rounded to the nearest integer, a half to the even neighbour.
int roundHalfEven(long long numerator, long long denominator);

// The centre of the primary screen for a form of w x h.
FormPosition centredOn(const ScreenRect& primary, int w, int h);

// Upper bound first, then lower bound: on a screen smaller than the form the lower bound wins, so
// the form sits 25 pixels inside the top left corner.
FormPosition clampInto(FormPosition position, const ScreenRect& bounds, int w, int h);

// Stored Top and Left (each may be missing) for a form of w x h; the default is the centre of
// the primary screen, the bounds are the primary screen or the whole desktop.
FormPosition placeForm(std::optional<int> storedTop, std::optional<int> storedLeft, int w, int h,
                       const ScreenRect& primary, const ScreenRect& bounds);

}  // namespace tooldialog
