/*
 * Checks the path from hand-back lines through elements and ticks to answer lines, and the
 * dialog's placement, without opening a window. Both tests run tables of cases, and the placement
 * cases pass made-up monitors, so the results do not depend on the machine's screens.
 */
#include "swapwell_list.h"

#include <gtest/gtest.h>

using namespace swapwell;
using tooldialog::FormPosition;
using tooldialog::ScreenRect;

TEST(SwapwellList, ElementsTicksAndAnswerLines) {
    const auto elements = elementsOf({"1;Part1\\Body;Pad;Pad.1", "2;Part1;Publication;Pub.1",
                                      "3;Part1\\Body;Pocket;Pocket.1", "4"});
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0], (Element{"Part1\\Body", "Pad", "Pad.1"}));
    // A line with nothing but its number still counts as an element, with empty fields, and is
    // ticked below because its type is not "Publication".
    EXPECT_EQ(elements[3], Element{});
    EXPECT_EQ(allTicks(elements), (std::vector<bool>{true, false, true, true}));

    struct Case {
        std::vector<bool> ticks;
        std::vector<std::string> lines;
    } cases[] = {
        {{true, false, true}, {"1;", "2;skip", "3;"}},
        {{false, false}, {"1;skip", "2;skip"}},
        {{}, {}},
        {{true}, {"1;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerLines(c.ticks), c.lines);
}

TEST(SwapwellList, Placement) {
    const ScreenRect one{0, 0, 1920, 1080};
    const ScreenRect two{1920, 0, 1920, 1080};
    // Smaller than the first monitor, to show whose height counts: a dialog 300 high stored at top
    // 500 lands here and is moved up to 720 - 300 - 40 = 380.
    const ScreenRect small{1920, 0, 1280, 720};
    struct Case {
        std::optional<int> top, left;
        int w, h;
        std::vector<ScreenRect> monitors;
        FormPosition expected;
    } cases[] = {
        {{}, {}, 548, 300, {one}, {390, 686}},        // centred
        {{}, {}, 548, 300, {one, two}, {390, 2606}},  // on the second monitor
        {{}, {}, 549, 301, {one, two}, {390, 2606}},  // halves rounded to even
        {{}, {}, 548, 300, {one, small}, {210, 2286}},
        {{100}, {200}, 548, 300, {one, two}, {100, 200}},
        {{5000}, {5000}, 548, 300, {one}, {740, 1347}},  // kept inside the screen
        {{5000}, {5000}, 548, 300, {one, two}, {740, 3267}},
        {{-50}, {-50}, 548, 300, {one, two}, {25, 25}},
        {{500}, {3000}, 548, 300, {one, small}, {380, 2627}},  // the bottom of its own monitor
        {{}, {}, 2000, 1200, {one}, {25, 25}},                 // larger than the screen
    };
    for (const Case& c : cases) {
        // The message prints -1 for a coordinate that was not stored.
        EXPECT_EQ(placement(c.top, c.left, c.w, c.h, c.monitors), c.expected)
            << c.top.value_or(-1) << " " << c.left.value_or(-1) << " " << c.w << " "
            << c.monitors.size();
    }
}
