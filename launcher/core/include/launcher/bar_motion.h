#pragma once
// The bar's movements as timer-driven state on a clock the caller advances: dragging, bringing
// the bar to the front under the mouse, parking at the top edge and the return from parking; and
// the placement rules of the bar and its dialogs.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A monitor's rectangle: "the screen" of the bar's rules is the primary monitor's, whose top left
// corner need not be at 0, 0.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Area&) const = default;
};

inline constexpr int BarWidth = 425;
inline constexpr int BarHeight = 70;

// Rounds to the nearest integer, a half to the even neighbour.
int RoundHalfEven(double value);

// The bar's place at start: the stored place (centred on the screen when none is stored), kept
// 40 pixels above the screen's bottom and 25 inside its right edge, and at least 25 from its top
// and left.
Point RestoreBarPosition(const int* storedLeft, const int* storedTop, const Area& screen,
                         int barWidth = BarWidth, int barHeight = BarHeight);

// A dialog's place below the bar (10 pixels under it, centred), kept on the screen.
Point PlaceBelowBar(Point bar, int barWidth, int barHeight, int dialogWidth, int dialogHeight,
                    const Area& screen);

// The characters of " äöüßÄÖÜ()" that occur in the program's path, in that order; the bar shows
// one message for each and then ends.
std::vector<std::string> SpecialCharactersInPath(std::string_view path);

// The display-scale warning's geometry for a screen's pixels per inch.
struct ScaleWarningLayout {
    int height;
    int checkBoxTop;
    int checkBoxLeft;
};
ScaleWarningLayout ScaleWarningGeometry(int pixelsPerInch);
// The screen's pixels per inch as the display scale sets them: the toolkit's logical dots per
// inch times the ratio by which it scales its pixels (96 at 100 %, 120 at 125 %), rounded.
int ScreenPixelsPerInch(double logicalDotsPerInch, double devicePixelRatio);

struct BarMotionHooks {
    std::function<Point()> cursor;                // the mouse position on the screen
    std::function<bool()> launcherActive;         // the launcher is the active application
    std::function<void()> forceForeground;        // bring the launcher to the front
    std::function<void()> hideApplicationWindow;  // keep the taskbar button away
    std::function<void()> swallowNextClick;       // a vertical drag: the next start is skipped
    std::function<void(bool)> sizeAllPointer;     // the pointer while dragging
};

class BarMotion {
public:
    static constexpr int64_t AutoForegroundInterval = 100;
    static constexpr int64_t DragInterval = 25;
    static constexpr int64_t ParkStartInterval = 1;
    static constexpr int64_t ParkStepInterval = 10;
    static constexpr int ParkStepPixels = 2;
    static constexpr int64_t ReturnInterval = 500;
    static constexpr int VisibleWhenParked = 3;

    BarMotion(BarMotionHooks hooks, Point position, int64_t now, int width = BarWidth,
              int height = BarHeight);

    // Runs every timer that is due up to `now`, in the order of their times.
    void advance(int64_t now);

    // A press of a mouse button on the bar's background starts a drag; the release ends it.
    void pressOnBackground(int64_t now);
    void releaseMouse();
    // "Slide to top".
    void slideToTopClicked(int64_t now);
    // The bar was placed by someone else (start, drag ended elsewhere).
    void setPosition(Point position) { position_ = position; }

    Point position() const { return position_; }
    bool parked() const { return parkPos_; }
    bool parking() const { return sliding_; }
    bool dragging() const { return dragDue_ >= 0; }
    bool returnPending() const { return returnDue_ >= 0; }
    bool moveInBtnWasClicked() const { return moveInBtnWasClicked_; }
    // The earliest time a timer is due (for the caller's own timer).
    int64_t nextDue() const;

private:
    bool cursorInside() const;
    void autoForegroundTick(int64_t now);
    void dragTick();
    void parkStartTick(int64_t now);
    void parkStepTick(int64_t now);
    void returnTick();

    BarMotionHooks hooks_;
    Point position_;
    int width_;
    int height_;
    int64_t autoForegroundDue_;
    int64_t dragDue_ = -1;
    int64_t parkStartDue_ = -1;
    int64_t parkStepDue_ = -1;
    int64_t returnDue_ = -1;
    bool sliding_ = false;
    bool parkPos_ = false;
    bool moveInBtnWasClicked_ = false;
    Point mausPosMemo_;
    Point posMemo_;
};

}  // namespace launcher
