#pragma once
// Turning, panning and zooming with the mouse, in the two navigation styles:
//   "typical":   left drag turns, right drag pans, middle drag zooms;
//   "as CATIA ": middle with left or right turns; middle alone pans, or zooms after a quick
//                click of another button while middle is held (until middle is released).
// A quick middle click on the part makes the clicked point the centre of rotation.
// Mouse events carry the buttons held after the event and a millisecond tick count; quick means
// less than 400 ms since the press, measured on the unsigned difference (the count wraps).

#include <cstdint>

#include "solidview/scope/camera.h"

namespace solidview::scope {

enum class NavigationStyle { Typical, AsCatia };

enum MouseButton : unsigned { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
using MouseButtons = unsigned;  // MouseButton values or-ed

constexpr uint32_t kQuickClickMs = 400;
constexpr float kZoomLimit = -5;  // zooming in stops here

// What the navigation needs of the view.
class NavigationHost {
public:
    virtual ~NavigationHost() = default;
    // A part has been loaded; before that nothing moves.
    virtual bool viewLoaded() const = 0;
    virtual int viewHeight() const = 0;
    // The index of the part under the window position (y downwards), or -1.
    virtual int PickPart(int x, int y) = 0;
    // The model point under the window position, on the drawn surface.
    virtual Vec3d UnprojectCursor(int x, int y) = 0;
    virtual void drawFrame() = 0;
    // Measuring: while a measuring point is awaited, a release after a left press is the
    // measuring tool's (its quick left click); the navigation then does nothing more.
    virtual bool awaitsMeasurePoint() const { return false; }
    virtual void measureRelease(MouseButton released, int x, int y, uint32_t msSinceLeftPress) {}
};

class Navigator {
public:
    Navigator(Camera& camera, NavigationHost& host) : camera_(camera), host_(host) {}

    NavigationStyle style = NavigationStyle::Typical;

    void mouseDown(MouseButton button, MouseButtons held, int x, int y, uint32_t now);
    void mouseMove(MouseButtons held, int x, int y);
    void mouseUp(MouseButton button, MouseButtons held, int x, int y, uint32_t now);
    // Wheel delta: 120 per notch; forward (away from the user) zooms out.
    void wheel(int delta);

    // The single steps, as the mouse handlers run them.
    void turn(int x, int y, double pixelsPerHalfTurn);
    void pan(int x, int y);
    void dragZoom(int y);

private:
    Camera& camera_;
    NavigationHost& host_;
};

}  // namespace solidview::scope
