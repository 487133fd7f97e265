/*
 * Works out a dialog's top left corner in integer arithmetic: placeForm centres the form, lets
 * stored values replace the centre, then clamps, so stored values are held inside the margins too.
 */
#include "tooldialog/placement.h"

namespace tooldialog {

int roundHalfEven(long long numerator, long long denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    long long quotient = numerator / denominator;
    long long remainder = numerator % denominator;
    // For -5 / 2, quotient -2 and remainder -1 become -3 and 1; the tie then moves the odd -3 to
    // -2.
    if (remainder < 0) {  // C++ truncates towards zero; work with the floor
        quotient -= 1;
        remainder += denominator;
    }
    long long twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) quotient += 1;
    return static_cast<int>(quotient);
}

FormPosition centredOn(const ScreenRect& primary, int w, int h) {
    // Widened before subtracting so the difference cannot overflow int; it is negative when the
    // form is larger than the screen.
    return {primary.top + roundHalfEven(static_cast<long long>(primary.height) - h, 2),
            primary.left + roundHalfEven(static_cast<long long>(primary.width) - w, 2)};
}

FormPosition clampInto(FormPosition position, const ScreenRect& bounds, int w, int h) {
    // Bounds from top 0 with height 1080 and h 300 give 740.
    const int maxTop = bounds.top + bounds.height - h - 40;
    const int maxLeft = bounds.left + bounds.width - w - 25;
    if (position.top > maxTop) position.top = maxTop;
    if (position.top < bounds.top + 25) position.top = bounds.top + 25;
    if (position.left > maxLeft) position.left = maxLeft;
    if (position.left < bounds.left + 25) position.left = bounds.left + 25;
    return position;
}

FormPosition placeForm(std::optional<int> storedTop, std::optional<int> storedLeft, int w, int h,
                       const ScreenRect& primary, const ScreenRect& bounds) {
    FormPosition position = centredOn(primary, w, h);
    // Each coordinate falls back alone: with only Top stored, left stays centred.
    if (storedTop) position.top = *storedTop;
    if (storedLeft) position.left = *storedLeft;
    return clampInto(position, bounds, w, h);
}

}  // namespace tooldialog
