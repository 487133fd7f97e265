// The rule that keeps this program's windows usable on a small screen, against real windows:
// once on a bare X server, once with a window manager that frames them.

#include "platform/screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "testing/display.h"
#include "testing/wait.h"

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "screens_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

QRect workArea() {
    return application().primaryScreen()->availableGeometry();
}

// A window whose layout needs `needs` pixels across at the least.
std::unique_ptr<QWidget> windowThatNeeds(int needs) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* content = new QLabel("Material", window.get());
    content->setMinimumWidth(needs);
    layout->addWidget(content);
    return window;
}

struct Case {
    const char* what;
    int needsMoreThanTheScreen;  // pixels across that the layout needs beyond the work area
    bool fixed;
    int widthBeyondTheScreen;  // the size the program gives the window
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ScreensTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScreensTest, AWindowLargerThanTheWorkAreaKeepsItsControlsOrItsTitleBarOnIt) {
    const Case c = GetParam();
    platform::desktop::keepWindowsOnScreen();
    const QRect area = workArea();
    const int needs = area.width() + c.needsMoreThanTheScreen;
    auto window = windowThatNeeds(needs);
    window->setWindowTitle(c.what);
    const QSize asked(area.width() + c.widthBeyondTheScreen, 200);
    if (c.fixed)
        window->setFixedSize(asked);
    else
        window->resize(asked);
    window->move(area.topLeft() + QPoint(40, 40));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const bool controlsFit = c.needsMoreThanTheScreen < 0;
    // The window manager frames the window a while after it shows; the rule fits it again then.
    const auto placed = [&] {
        const QRect outer = window->frameGeometry();
        if (controlsFit) return area.contains(outer);
        // Its left edge at the work area's, its title bar and bottom edge inside.
        return outer.left() == area.left() && outer.top() >= area.top() &&
               outer.bottom() <= area.bottom();
    };
    EXPECT_TRUE(testing_support::waitUntil(placed))
        << c.what << ": " << window->frameGeometry().x() << "," << window->frameGeometry().y()
        << " " << window->frameGeometry().width() << " x " << window->frameGeometry().height()
        << " in " << area.width() << " x " << area.height();
    if (controlsFit) {
        // As large as the work area allows.
        EXPECT_EQ(window->frameGeometry().width(), area.width()) << c.what;
    } else {
        // No larger than its controls need.
        EXPECT_EQ(window->width(), needs + window->layout()->contentsMargins().left() +
                                       window->layout()->contentsMargins().right())
            << c.what;
    }
    EXPECT_EQ(window->height(), 200) << c.what;
}

// Asked to keep a window inside, a window that fits but sticks out of the work area (centred on
// a window near its edge) is moved in; one that lies inside stays where its program put it.
TEST(Screens, AWindowThatFitsIsMovedInWhereItSticksOut) {
    const QRect area = workArea();
    for (const bool sticksOut : {false, true}) {
        auto window = windowThatNeeds(100);
        window->resize(400, 200);
        const QPoint at = sticksOut ? QPoint(area.right() - 150, area.top() + 60)
                                    : QPoint(area.left() + 60, area.top() + 60);
        window->move(at);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        platform::desktop::keepInsideWorkArea(window.get());
        if (sticksOut) {
            EXPECT_TRUE(testing_support::waitUntil([&] {
                return area.contains(window->frameGeometry());
            })) << window->frameGeometry().x()
                << "," << window->frameGeometry().y();
        } else {
            EXPECT_TRUE(testing_support::waitUntil([&] { return window->pos() == at; }))
                << window->x() << "," << window->y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensTest,
                         ::testing::Values(Case{"fixed, its controls fit", -300, true, 300},
                                           Case{"fixed, its controls do not fit", 100, true, 300},
                                           Case{"resizable, its controls fit", -300, false, 300}));

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    application();
    return RUN_ALL_TESTS();
}
