/*
 * Checks the zoom arithmetic without a window: wheel and drag each turn a position into a new one,
 * held between 12 and 200.
 */
#include <gtest/gtest.h>

#include "zoom.h"

using namespace pictorama;

TEST(PictoramaZoom, WheelNotchesStepByTenWithinTheLimits) {
    int position = kStartPosition;
    for (int notch = 0; notch < 15; ++notch)
        position = afterWheel(position, -120);
    EXPECT_EQ(position, 200);
    EXPECT_DOUBLE_EQ(scaleFor(position), 4.0);
    EXPECT_EQ(afterWheel(position, -120), 200);
    EXPECT_EQ(afterWheel(50, 120), 40);
    // A full step would give 10, so the lower limit of 12 takes over.
    EXPECT_EQ(afterWheel(20, 120), 12);
    // Deltas other than one whole notch leave the position alone, even a double one.
    for (int delta : {60, -60, 240, 0})
        EXPECT_EQ(afterWheel(50, delta), 50) << delta;
}

TEST(PictoramaZoom, DragUpEnlargesOnePositionPerTwoPixels) {
    const struct {
        int startY, cursorY, position;
    } cases[] = {
        {300, 200, 100},  // 100 pixels up: +50
        {300, 299, 50},   // half a step: to the even neighbour
        {300, 297, 52},   // one and a half steps: to the even neighbour
        {300, 310, 45},  {300, 0, 200}, {300, 900, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duringZoomDrag(50, c.startY, c.cursorY), c.position) << c.cursorY;
}
