// The suite's windows on the screens users have: two monitors with the primary one at the right,
// display scales of 150 and 200 %, small screens; under a window manager. Run once per screen
// (tessa_add_screen_tests); every expectation is taken from the monitors and the scale the test
// finds, in the X server's pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "form_toolbar.h"
#include "myfunctions/messages.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/desktop.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/scratch.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "testing/wait.h"

namespace fs = std::filesystem;
namespace desktop = platform::desktop;
using namespace std::chrono_literals;
using namespace tool_session;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegInteger;
using testing_support::waitUntil;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

// The display scale of the programs (and of this test program).
double scale() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor ? std::atof(factor) : 1.0;
}

// `pixels` of a program's at the display scale, in the X server's pixels.
int scaled(int pixels) {
    return int(std::lround(pixels * scale()));
}

std::string describe(const desktop::Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.left) +
           "+" + std::to_string(r.top);
}

bool inside(const desktop::Rect& inner, const desktop::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// The free part of a monitor: the work area where it lies on the primary one.
desktop::Rect freePartOf(const desktop::Rect& monitor) {
    return monitor == desktop::primaryScreen() ? desktop::workArea() : monitor;
}

}  // namespace

// A stored place from a larger screen (Left 1945, Top 458) opens the dialog inside the free part
// of the primary monitor, 25 of its pixels inside the edges and 40 above the bottom, with its
// frame; its close stores that place, and the next start comes back to it.
TEST(ScreensToolDialog, AStoredPlaceOffTheScreenIsPulledInAndStoredInside) {
    Session session({TOOL_FILES(SLOTMARK)});
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger("Tessa\\Slotmark", "Left", 1945);
    WriteRegInteger("Tessa\\Slotmark", "Top", 458);
    const desktop::Rect area = desktop::workArea();
    desktop::Rect shown;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto tool = session.startTool("Slotmark", {"Slotmark"});
        const desktop::WindowHandle dialog = session.waitForDialog(*tool);
        ASSERT_NE(dialog, 0u);
        desktop::Rect client, frame;
        const bool placed = waitUntil([&] {
            const auto c = desktop::windowRect(dialog);
            const auto f = desktop::frameRect(dialog);
            if (!c || !f) return false;
            client = *c;
            frame = *f;
            return inside(frame, area) && client.left - area.left >= scaled(25) - 1 &&
                   client.top - area.top >= scaled(25) - 1 &&
                   area.right() - client.right() >= scaled(25) - 1 &&
                   area.bottom() - client.bottom() >= scaled(40) - 1 &&
                   (start == 0 || (std::abs(client.left - shown.left) <= 2 &&
                                   std::abs(client.top - shown.top) <= 2));
        });
        EXPECT_TRUE(placed) << describe(frame) << " (client " << describe(client) << ", before "
                            << describe(shown) << ") in " << describe(area);
        shown = client;
        ASSERT_EQ(session.closeDialogUntilEnded(*tool), 0);
    }
}

// Without a stored place the dialog stands in the middle of the primary monitor (not of the
// whole desktop, not of another monitor).
TEST(ScreensToolDialog, WithoutAStoredPlaceTheDialogIsCentredOnThePrimaryMonitor) {
    Session session({TOOL_FILES(SLOTMARK)});
    ASSERT_TRUE(session.startLauncher());
    auto tool = session.startTool("Slotmark", {"Slotmark"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    const desktop::Rect primary = desktop::primaryScreen();
    desktop::Rect client;
    EXPECT_TRUE(waitUntil([&] {
        const auto c = desktop::windowRect(dialog);
        if (c) client = *c;
        return c &&
               std::abs(client.left + client.width / 2 - (primary.left + primary.width / 2)) <=
                   scaled(2) &&
               std::abs(client.top + client.height / 2 - (primary.top + primary.height / 2)) <=
                   scaled(2);
    })) << describe(client)
        << " on " << describe(primary);
    ASSERT_EQ(session.closeDialogUntilEnded(*tool), 0);
}

namespace {

// Shows a message at the cursor, placed at `cursor` (X server's pixels), and gives the box's
// frame in the X server's pixels once it stands on the screen; the box is answered after.
desktop::Rect messageAt(const QPoint& cursor, const QString& text, const QString& title = "Tessa") {
    testing_support::testApplication();
    testing_support::moveMouse(cursor);
    desktop::Rect frame;
    testing_support::whenModalShows<QMessageBox>([&](QMessageBox* box) {
        const auto window = desktop::WindowHandle(box->windowHandle()->winId());
        // The frame, once the window manager has framed and placed the box.
        waitUntil([&] {
            const auto f = desktop::frameRect(window);
            const auto c = desktop::windowRect(window);
            if (!f || !c) return false;
            frame = *f;
            return !desktop::windowManagerRunning() || frame.top < c->top;
        });
        QTest::qWait(100);
        if (const auto f = desktop::frameRect(window)) frame = *f;
        box->buttons().constFirst()->click();
    });
    MyFunctions::ShowMessageAtCursor(text, title, MyFunctions::mtInformation, MyFunctions::mbOK);
    return frame;
}

}  // namespace

// Each monitor bounds the messages under the cursor on it: 40 of the program's pixels above its
// bottom and 15 inside its right edge, whatever the heights and places of the other monitors.
// A long message is placed by its final size: centred on the cursor where there is room, else
// 15 inside the edge.
TEST(ScreensMessages, EachMonitorBoundsTheMessageUnderTheCursor) {
    const double tolerance = scaled(6);  // the frame is estimated before the box is framed
    for (const desktop::Rect& monitor : desktop::monitors()) {
        SCOPED_TRACE(describe(monitor));
        const desktop::Rect free = freePartOf(monitor);
        const desktop::Rect corner =
            messageAt({free.right() - 2, free.bottom() - 2}, "The bottom right corner.");
        EXPECT_TRUE(inside(corner, free)) << describe(corner);
        EXPECT_NEAR(free.bottom() - corner.bottom(), scaled(40), tolerance) << describe(corner);
        EXPECT_NEAR(free.right() - corner.right(), scaled(15), tolerance) << describe(corner);

        const QString longText = QString(
                                     "A long message that the box lays out over a width of "
                                     "its own, wider than a short one. ")
                                     .repeated(4);
        const desktop::Rect edge =
            messageAt({free.right() - 16, free.top + free.height / 2}, longText);
        EXPECT_NEAR(free.right() - edge.right(), scaled(15), tolerance) << describe(edge);
        const int middle = free.left + free.width / 2;
        const desktop::Rect centred = messageAt({middle, free.top + free.height / 2}, longText);
        EXPECT_NEAR(centred.left + centred.width / 2, middle, tolerance) << describe(centred);
    }
}

// A message box is wide enough for its title: the title bar shows it beside its buttons.
TEST(ScreensMessages, TheBoxIsAsWideAsItsTitleNeeds) {
    const QString title = "Strukton - New container loaded";
    const desktop::Rect box = messageAt({200, 200}, "OK.", title);
    const int least = MyFunctions::MessageWidthForTitle(title, scale()) * scale() - scaled(2);
    EXPECT_GE(box.width, least) << describe(box);
}

namespace {

// The launcher's bar in this program, with its own timers, the real mouse and clock.
struct RealBar {
    RealBar() {
        testing_support::testApplication();
        fs::create_directories(scratch.path("Tessa/Data"));
        fs::create_directories(scratch.path("Tessa/Tools"));
        tessa_app::ToolBarOptions options;
        options.programFolder = scratch.path("Tessa");
        options.appDataFolder = scratch.path("appdata");
        options.intro = false;
        options.message = [](launcher::MessageKind, const QString&, const QString&) {};
        options.confirm = [](const QString&, const QString&) { return true; };
        options.pixelsPerInch = [] { return 96; };
        bar = std::make_unique<tessa_app::TFormToolBar>(options);
        bar->startUp();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        window = desktop::WindowHandle(bar->windowHandle()->winId());
    }
    ~RealBar() {
        if (bar) bar->close();
    }
    std::optional<desktop::Rect> rect() const { return desktop::windowRect(window); }
    testing_support::Scratch scratch;
    std::unique_ptr<tessa_app::TFormToolBar> bar;
    desktop::WindowHandle window = 0;
};

}  // namespace

// A fresh bar stands in the middle of the primary monitor, wherever that lies.
TEST(ScreensBar, AFreshBarIsCentredOnThePrimaryMonitor) {
    RealBar f;
    const desktop::Rect primary = desktop::primaryScreen();
    std::optional<desktop::Rect> rect;
    EXPECT_TRUE(waitUntil([&] {
        rect = f.rect();
        return rect &&
               std::abs(rect->left + rect->width / 2 - (primary.left + primary.width / 2)) <=
                   scaled(2) &&
               std::abs(rect->top + rect->height / 2 - (primary.top + primary.height / 2)) <=
                   scaled(2);
    })) << (rect ? describe(*rect) : "none")
        << " on " << describe(primary);
}

// The bar follows the mouse where the window manager puts it: dragged into the corner (where a
// window manager keeps part of a window on the screen), the next drag moves it with the mouse
// from where it stands; parked, it comes back from the lowest row that shows; its close stores
// where it is.
TEST(ScreensBar, DragsParkingAndTheStoredPlaceFollowTheRealPlace) {
    RealBar f;
    const desktop::Rect primary = desktop::primaryScreen();
    std::optional<desktop::Rect> start;
    ASSERT_TRUE(waitUntil([&] { return (start = f.rect()).has_value(); }));
    // Into the bottom right corner and beyond it.
    const QPoint grip(start->left + scaled(200), start->top + scaled(30));
    const QPoint far(primary.right() + scaled(100), primary.bottom() + scaled(100));
    testing_support::dragMouse(grip, far);
    desktop::Rect held;
    ASSERT_TRUE(waitUntil([&] {
        const auto now = f.rect();
        if (now) held = *now;
        return now && !f.bar->motion().dragging();
    }));
    // A second drag by (-150, -120) from a point of its background that shows moves the bar by
    // as much.
    const QPoint on(held.left + scaled(30), held.top + scaled(3));
    const QPoint by(-scaled(150), -scaled(120));
    testing_support::dragMouse(on, on + by);
    desktop::Rect moved;
    EXPECT_TRUE(waitUntil([&] {
        const auto now = f.rect();
        if (now) moved = *now;
        return now && std::abs(moved.left - (held.left + by.x())) <= scaled(1) + 1 &&
               std::abs(moved.top - (held.top + by.y())) <= scaled(1) + 1;
    })) << describe(held)
        << " -> " << describe(moved);

    // Parked: some rows of the bar show at the top edge.
    ASSERT_TRUE(testing_support::clickWidget(f.bar->SlideToTop));
    desktop::Rect parked;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = f.rect();
            if (now) parked = *now;
            return f.bar->motion().parked() && now && now->bottom() <= primary.top + scaled(10);
        },
        5s));
    // The mouse resting on the lowest row that shows brings it back.
    testing_support::moveMouse({parked.left + parked.width / 2, parked.bottom() - 1});
    EXPECT_TRUE(waitUntil([&] { return !f.bar->motion().parked(); }, 5s)) << describe(parked);
    testing_support::moveMouse(
        {primary.left + primary.width / 2, primary.top + primary.height / 2});
    desktop::Rect back;
    ASSERT_TRUE(waitUntil([&] {
        const auto now = f.rect();
        if (now) back = *now;
        return now && now->top >= primary.top;
    }));

    // The close stores the place the bar has, in the bar's own pixels.
    f.bar->close();
    const QPoint stored(ReadRegInteger("Tessa", "Left", -1), ReadRegInteger("Tessa", "Top", -1));
    EXPECT_LE(
        (testing_support::screenPoint(stored) - QPoint(back.left, back.top)).manhattanLength(),
        scaled(2))
        << stored.x() << "," << stored.y() << " for " << describe(back);
    f.bar.reset();
}

// A tool's message at the mouse over the bar stays in front of the bar, which brings itself to
// the front whenever the mouse rests on it.
TEST(ScreensBar, AMessageAtTheMouseStaysInFrontOfTheBar) {
    testing_support::Scratch scratch;
    fs::create_directories(scratch.path("Tessa/Data"));
    fs::create_directories(scratch.path("Tessa/Tools"));
    for (const char* file : {"Client.ini", "Tessa Tools.grp"})
        fs::copy_file(fs::path(LAUNCHER_DATA_DIR) / file, scratch.path("Tessa/Data") / file);
    fs::copy_file(TESSA_PROGRAM, scratch.path("Tessa/Tessa"));
    // The scale warning is a window of its own in front of the bar: not this test's matter.
    MyFunctions::WriteRegBool("Tessa", "ShowDisplayResolutionInfo", false);
    testing_support::ChildOptions options;
    options.environment = {"XDG_DATA_HOME=" + scratch.path("appdata").string()};
    testing_support::Child tessa(scratch.path("Tessa/Tessa"), {"-nointro"}, options);
    desktop::WindowHandle bar = 0;
    std::optional<desktop::Rect> rect;
    ASSERT_TRUE(waitUntil(
        [&] {
            bar = desktop::findWindow("TFormToolBar");
            return bar && (rect = desktop::windowRect(bar)) && desktop::windowInfo(bar)->visible;
        },
        10s));
    testing_support::testApplication();
    // The mouse on the bar's lower half: the message's bottom edge is at the mouse.
    testing_support::moveMouse({rect->left + rect->width / 2, rect->top + rect->height * 3 / 4});
    bool cameToFront = false, inFrontAtTheEnd = false;
    int behind = 0;
    testing_support::whenModalShows<QMessageBox>([&](QMessageBox* box) {
        const auto window = desktop::WindowHandle(box->windowHandle()->winId());
        const auto inFront = [&] {
            for (const desktop::WindowInfo& w : desktop::topLevelWindows()) {
                if (w.handle == window) return true;
                if (w.handle == bar) return false;
            }
            return false;
        };
        // Once it has come up in front of the bar, it stays there while the bar's timer looks at
        // the mouse ten times a second (a second of looks): a look of the bar's from before the
        // box showed may still bring the bar up once, never again.
        cameToFront = waitUntil(inFront, 5s);
        for (int look = 0; look < 20 && cameToFront; ++look) {
            QTest::qWait(50);
            if (!inFront()) ++behind;
        }
        inFrontAtTheEnd = inFront();
        box->buttons().constFirst()->click();
    });
    MyFunctions::ShowMessageAtCursor("This macro applies to drawing documents only.!",
                                     "Sheetbinder", MyFunctions::mtWarning, MyFunctions::mbOK);
    EXPECT_TRUE(cameToFront);
    EXPECT_LE(behind, 2);
    EXPECT_TRUE(inFrontAtTheEnd);
    desktop::postClose(bar);
    EXPECT_EQ(tessa.wait(10s), 0);
}
