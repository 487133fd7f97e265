/*
 * Checks the arithmetic that decides where a form opens, using plain numbers and rectangles
 * without opening a window. One table covers division rounded to the nearest integer, with ties
 * going to the even neighbour. The other gives placeForm a stored or missing place, a form size
 * and two rectangles. Its centred rows rely on the same tie rule wherever halving a size leaves a
 * half pixel.
 */
#include "tooldialog/placement.h"

#include <gtest/gtest.h>

using namespace tooldialog;

TEST(Placement, RoundHalfEven) {
    // The negative rows tell this rule from similar ones: -3/2 goes to -2, where cutting off the
    // fraction would give -1, and -7/3 goes to -2, where rounding down would give -3.
    struct Case {
        long long n, d;
        int expected;
    } cases[] = {{5, 2, 2},   {7, 2, 4},   {3, 2, 2}, {1, 2, 0},   {-1, 2, 0},
                 {-3, 2, -2}, {-5, 2, -2}, {4, 2, 2}, {-7, 3, -2}, {7, 3, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.n, c.d), c.expected) << c.n << "/" << c.d;
}

// Stored Top/Left x form size x screens -> place, for the primary-screen and desktop variants.
TEST(Placement, Table) {
    const ScreenRect primary{0, 0, 1600, 1200};
    const ScreenRect twoMonitors{0, 0, 3200, 1200};  // a second monitor right of the first
    // Too small for the 434 x 159 form: the right limit is 300 - 434 - 25 = -159 and the bottom
    // one 200 - 159 - 40 = 1, so the top and left margins of 25 have to win.
    const ScreenRect small{0, 0, 300, 200};
    struct Case {
        const char* what;
        std::optional<int> top, left;
        int w, h;
        // A missing place is centred on `primary`, while `bounds` sets the limits: left 2000 at
        // width 419 is within 3200 - 419 - 25 = 2756 but beyond 1600 - 419 - 25 = 1156.
        ScreenRect primary, bounds;
        // Top comes before left, the reverse of x, y.
        FormPosition expected;
    } cases[] = {
        // 1200/2 - 159/2 = 520.5 -> 520 (even); 1600/2 - 434/2 = 583
        {"default centre, half to even", {}, {}, 434, 159, primary, primary, {520, 583}},
        {"default centre, half to even upwards", {}, {}, 434, 157, primary, primary, {522, 583}},
        {"stored place kept", 100, 200, 434, 159, primary, primary, {100, 200}},
        {"top -500 goes to 25", -500, 200, 434, 159, primary, primary, {25, 200}},
        {"left beyond right edge: 25 inside",
         100,
         5000,
         434,
         159,
         primary,
         primary,
         {100, 1600 - 434 - 25}},
        {"top below bottom: 40 above",
         5000,
         100,
         434,
         159,
         primary,
         primary,
         {1200 - 159 - 40, 100}},
        {"left of the screen", 100, -10, 434, 159, primary, primary, {100, 25}},
        {"screen smaller than the form: 25, 25", 100, 100, 434, 159, small, small, {25, 25}},
        {"screen smaller, default centre: 25, 25", {}, {}, 434, 159, small, small, {25, 25}},
        {"desktop: place on second monitor kept",
         300,
         2000,
         419,
         208,
         primary,
         twoMonitors,
         {300, 2000}},
        {"primary only: same place pulled back",
         300,
         2000,
         419,
         208,
         primary,
         primary,
         {300, 1600 - 419 - 25}},
        {"desktop: beyond the second monitor",
         300,
         9000,
         419,
         208,
         primary,
         twoMonitors,
         {300, 3200 - 419 - 25}},
        {"desktop: default centre of the primary screen",
         {},
         {},
         419,
         208,
         primary,
         twoMonitors,
         {496, 590}},
        {"desktop left of origin",
         100,
         100,
         419,
         208,
         ScreenRect{0, 0, 1600, 1200},
         ScreenRect{-1600, 0, 3200, 1200},
         {100, 100}},
        {"desktop left of origin, far left",
         100,
         -5000,
         419,
         208,
         ScreenRect{0, 0, 1600, 1200},
         ScreenRect{-1600, 0, 3200, 1200},
         {100, -1575}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeForm(c.top, c.left, c.w, c.h, c.primary, c.bounds), c.expected) << c.what;
}
