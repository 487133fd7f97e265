/*
 * Computes where the launcher bar and its dialogs go, and runs the bar's dragging, parking at the
 * top edge and return on a clock passed in by the caller. The free functions are plain arithmetic
 * on rectangles, scales and text. BarMotion keeps one due time per timer, negative while off, and
 * advance() fires those that have come due. Mouse presses and clicks just arm timers; the ticks
 * then move position_ and reach the desktop through optional hooks.
 */
#include "launcher/bar_motion.h"

#include <algorithm>
#include <cmath>

namespace launcher {

// A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2 (floor -3 is odd,
// so one is added).
int RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) return static_cast<int>(floor) + 1;
    if (fraction < 0.5) return static_cast<int>(floor);
    const int lower = static_cast<int>(floor);
    return lower % 2 == 0 ? lower : lower + 1;
}

// A null pointer centres that axis: a 300 wide bar on a 1920 wide screen starting at 0 gets left
// 810.
Point RestoreBarPosition(const int* storedLeft, const int* storedTop, const Area& screen,
                         int barWidth, int barHeight) {
    int left =
        storedLeft ? *storedLeft : screen.left + RoundHalfEven(screen.width / 2.0 - barWidth / 2.0);
    int top =
        storedTop ? *storedTop : screen.top + RoundHalfEven(screen.height / 2.0 - barHeight / 2.0);
    if (top > screen.top + screen.height - barHeight - 40)
        top = screen.top + screen.height - barHeight - 40;
    if (left > screen.left + screen.width - barWidth - 25)
        left = screen.left + screen.width - barWidth - 25;
    // The left and top margins are applied last, so they win when the bar is too large for the
    // screen. A negative top stored by a parked bar also ends here, 25 below the screen's top.
    return {std::max(left, screen.left + 25), std::max(top, screen.top + 25)};
}

Point PlaceBelowBar(Point bar, int barWidth, int barHeight, int dialogWidth, int dialogHeight,
                    const Area& screen) {
    const int right = screen.left + screen.width;
    const int bottom = screen.top + screen.height;
    int top = bar.y + barHeight + 10;
    int left = bar.x + RoundHalfEven(barWidth / 2.0) - RoundHalfEven(dialogWidth / 2.0);
    if (left + dialogWidth > right) left = right - dialogWidth - 25;
    // Must follow the right-edge correction, which can push a wide dialog past the left edge.
    if (left < screen.left) left = screen.left + 25;
    if (top + dialogHeight > bottom) top = bottom - dialogHeight - 30;
    return {left, top};
}

// Hits come in table order, each once. The search compares bytes, so the path must use the same
// encoding as these literals.
std::vector<std::string> SpecialCharactersInPath(std::string_view path) {
    static const char* const characters[] = {" ", "ä", "ö", "ü", "ß", "Ä", "Ö", "Ü", "(", ")"};
    std::vector<std::string> found;
    for (const char* c : characters)
        if (path.find(c) != std::string_view::npos) found.emplace_back(c);
    return found;
}

// The sizes are meant for 96 pixels per inch; at 120 they become 248, 140 and 12, since 247.5 and
// 12.5 both round to even.
ScaleWarningLayout ScaleWarningGeometry(int pixelsPerInch) {
    const double scale = pixelsPerInch / 96.0;
    return {RoundHalfEven(scale * 198), RoundHalfEven(scale * 112), RoundHalfEven(scale * 10)};
}

int ScreenPixelsPerInch(double logicalDotsPerInch, double devicePixelRatio) {
    return static_cast<int>(std::lround(logicalDotsPerInch * devicePixelRatio));
}

BarMotion::BarMotion(BarMotionHooks hooks, Point position, int64_t now, int width, int height)
    : hooks_(std::move(hooks)),
      position_(position),
      width_(width),
      height_(height),
      autoForegroundDue_(now + AutoForegroundInterval) {}

int64_t BarMotion::nextDue() const {
    int64_t due = autoForegroundDue_;
    for (int64_t t : {dragDue_, parkStartDue_, parkStepDue_, returnDue_})
        if (t >= 0) due = std::min(due, t);
    return due;
}

// Runs every overdue tick in time order and hands it its due time instead of now, so a late call
// catches up step by step. The loop ends because each branch moves its timer forward or switches
// it off.
void BarMotion::advance(int64_t now) {
    for (;;) {
        const int64_t due = nextDue();
        if (due > now) return;
        // Equal times run in a fixed order: the timers that were set first come first.
        if (due == autoForegroundDue_) {
            autoForegroundDue_ = due + AutoForegroundInterval;
            autoForegroundTick(due);
        } else if (due == dragDue_) {
            dragDue_ = due + DragInterval;
            dragTick();
        } else if (due == parkStartDue_) {
            parkStartTick(due);
        } else if (due == parkStepDue_) {
            parkStepTick(due);
        } else if (due == returnDue_) {
            returnTick();
        }
    }
}

bool BarMotion::cursorInside() const {
    // Without a cursor hook a far-off point stands in, so the mouse counts as outside.
    const Point c = hooks_.cursor ? hooks_.cursor() : Point{-1000000, -1000000};
    return position_.x <= c.x && c.x <= position_.x + width_ && position_.y <= c.y &&
           c.y <= position_.y + height_;
}

void BarMotion::autoForegroundTick(int64_t now) {
    if (cursorInside()) {
        if (hooks_.launcherActive && !hooks_.launcherActive() && hooks_.forceForeground)
            hooks_.forceForeground();
        // A return already under way keeps its time: it comes 500 ms after the mouse arrived.
        if (parkPos_ && returnDue_ < 0) returnDue_ = now + ReturnInterval;
    } else {
        returnDue_ = -1;  // the mouse left the strip: no return
    }
}

void BarMotion::pressOnBackground(int64_t now) {
    mausPosMemo_ = hooks_.cursor ? hooks_.cursor() : Point{};
    posMemo_ = position_;
    dragDue_ = now + DragInterval;
}

void BarMotion::releaseMouse() {
    if (dragDue_ < 0) return;
    dragDue_ = -1;
    if (hooks_.sizeAllPointer) hooks_.sizeAllPointer(false);
}

void BarMotion::dragTick() {
    const Point c = hooks_.cursor ? hooks_.cursor() : mausPosMemo_;
    // Measured from the press, not from the previous tick, so errors can't add up: bar at x 100,
    // pressed at 150, cursor now at 170 gives 120.
    position_ = {posMemo_.x + c.x - mausPosMemo_.x, posMemo_.y + c.y - mausPosMemo_.y};
    // A purely horizontal drag leaves the next click alone.
    if (c.y != mausPosMemo_.y) {
        if (hooks_.sizeAllPointer) hooks_.sizeAllPointer(true);
        if (hooks_.swallowNextClick) hooks_.swallowNextClick();
    }
}

// Another click before the delay has run out starts the delay again.
void BarMotion::slideToTopClicked(int64_t now) {
    moveInBtnWasClicked_ = true;
    parkStartDue_ = now + ParkStartInterval;
}

void BarMotion::parkStartTick(int64_t now) {
    parkStartDue_ = -1;
    // Drops an earlier return, which would otherwise stop the slide at its first step.
    returnDue_ = -1;
    position_.y = 0;
    sliding_ = true;
    parkStepDue_ = now + ParkStepInterval;
}

void BarMotion::parkStepTick(int64_t now) {
    parkStepDue_ = -1;
    // A return asked for meanwhile stops the slide where the bar is.
    if (returnDue_ >= 0) {
        sliding_ = false;
        return;
    }
    position_.y -= ParkStepPixels;
    if (position_.y > VisibleWhenParked - height_) {
        parkStepDue_ = now + ParkStepInterval;
        return;
    }
    // The last step may overshoot, so the bar is set exactly to leave VisibleWhenParked pixels
    // showing.
    position_.y = VisibleWhenParked - height_;
    sliding_ = false;
    moveInBtnWasClicked_ = false;
    if (hooks_.hideApplicationWindow) hooks_.hideApplicationWindow();
    // From here on autoForegroundTick may arm a return.
    parkPos_ = true;
}

// Also cancels a park start still waiting; a parked bar comes back in one jump, not in steps.
void BarMotion::returnTick() {
    returnDue_ = -1;
    parkStartDue_ = -1;
    if (!parkPos_) return;
    position_.y = 0;
    parkPos_ = false;
}

}  // namespace launcher
