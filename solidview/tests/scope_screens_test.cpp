// Solidscope on the screens users have (tessa_add_screen_tests): at a display scale of 200 % its
// designed and least size are larger than a 1920 x 1080 or 1366 x 768 screen. The window fits
// into the free part of the screen, title bar and tool bar included, and can be used there.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/desktop.h"
#include "testing/child.h"
#include "testing/display.h"
#include "testing/scratch.h"
#include "testing/wait.h"

namespace desktop = platform::desktop;
using namespace std::chrono_literals;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

std::string describe(const desktop::Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) +
           "+" + std::to_string(r.top);
}

}  // namespace

TEST(SolidscopeScreens, TheWindowWithItsTitleBarStandsInsideTheFreePartOfTheScreen) {
    testing_support::Scratch scratch;
    testing_support::Child viewer(SOLIDSCOPE_PROGRAM, {},
                                  {{"XDG_DATA_HOME=" + scratch.path("data").string()}, false, {}});
    // The window that shows: the program may make its window anew when its view comes up, so
    // the window is looked for again at every look.
    desktop::WindowHandle window = 0;
    const auto shown = [&] {
        window = desktop::findWindow("TForm1");
        const auto info = desktop::windowInfo(window);
        return info && info->visible;
    };
    ASSERT_TRUE(testing_support::waitUntil(shown, 20s));
    const desktop::Rect area = desktop::workArea();
    desktop::Rect frame, client;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            if (!shown()) return false;
            const auto f = desktop::frameRect(window);
            const auto c = desktop::windowRect(window);
            if (!f || !c) return false;
            frame = *f;
            client = *c;
            return frame.left >= area.left && frame.top >= area.top &&
                   frame.right() <= area.right() && frame.bottom() <= area.bottom();
        },
        10s))
        << describe(frame) << " (client " << describe(client) << ") in " << describe(area);
    // The title bar above the window, where the window manager shows it.
    if (desktop::windowManagerRunning()) EXPECT_LT(frame.top, client.top);
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            if (shown()) desktop::postClose(window);
            return !viewer.running();
        },
        10s));
    EXPECT_EQ(viewer.wait(1s), 0);
}
