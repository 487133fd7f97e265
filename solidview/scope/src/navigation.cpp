/*
 * Turns mouse presses, moves, releases and wheel steps into changes of camera_, and asks host_ to
 * redraw. The buttons held during a move choose between turning, panning and zooming, depending on
 * style. Drags are measured from the last recorded position, so mouseDown and mouseUp set the pan
 * and zoom positions anew and a change of buttons does not make the view jump.
 */
#include "solidview/scope/navigation.h"

#include <cmath>
#include <numbers>

namespace solidview::scope {
namespace {

constexpr double kTypicalPixelsPerHalfTurn = 360;
constexpr double kCatiaPixelsPerHalfTurn = 380;

bool has(MouseButtons held, MouseButton button) {
    return (held & button) != 0;
}

Vec3f normalisedFloat(Vec3f v) {
    return toFloat(normalised(toDouble(v)));
}

}  // namespace

void Navigator::mouseDown(MouseButton button, MouseButtons held, int x, int y, uint32_t now) {
    camera_.lastX = x;
    camera_.lastY = y;
    camera_.lastPanX = static_cast<float>(x);
    camera_.lastPanY = static_cast<float>(y);
    camera_.lastZoomY = static_cast<float>(y);
    // With middle held, the press of a second button also restarts this time. mouseUp relies on
    // that to recognise the quick second click that switches zoomMode.
    if (has(held, MiddleButton)) {
        camera_.middlePressTime = now;
        camera_.middlePressed = true;
    } else if (has(held, LeftButton)) {
        camera_.leftPressTime = now;
        camera_.leftPressed = true;
    }
}

void Navigator::turn(int x, int y, double pixelsPerHalfTurn) {
    // up turns about side first, then side about the new up, which keeps the two perpendicular. At
    // 360 pixels per half turn a vertical drag of 180 pixels turns by 90 degrees. Normalising
    // keeps rounding from changing the lengths over many moves.
    camera_.up = normalisedFloat(RotateAboutAxis(
        camera_.up, camera_.side, (y - camera_.lastY) / pixelsPerHalfTurn * std::numbers::pi));
    camera_.side = normalisedFloat(RotateAboutAxis(
        camera_.side, camera_.up, (camera_.lastX - x) / pixelsPerHalfTurn * std::numbers::pi));
}

void Navigator::pan(int x, int y) {
    // Panning grows with the zoom: at zoom -200 in a view 800 high, one pixel moves 200 / 200 = 1
    // unit.
    const float unitsPerPixel = std::fabs(camera_.zoom / (host_.viewHeight() / 4.0f));
    camera_.panY += unitsPerPixel * (y - camera_.lastPanY);
    camera_.panX += unitsPerPixel * (x - camera_.lastPanX);
    camera_.lastPanX = static_cast<float>(x);
    camera_.lastPanY = static_cast<float>(y);
}

void Navigator::dragZoom(int y) {
    camera_.zoom -= (y - camera_.lastZoomY) / 2;
    camera_.lastZoomY = static_cast<float>(y);
    // The last position has already moved on, so after dragging past the limit the way back takes
    // effect at once.
    if (camera_.zoom > kZoomLimit) camera_.zoom = kZoomLimit;
}

void Navigator::mouseMove(MouseButtons held, int x, int y) {
    if (!host_.viewLoaded()) return;
    const bool left = has(held, LeftButton), right = has(held, RightButton),
               middle = has(held, MiddleButton);
    if (style == NavigationStyle::Typical) {
        if (left && !middle) {
            turn(x, y, kTypicalPixelsPerHalfTurn);
            host_.drawFrame();
        } else if (right && !middle) {
            pan(x, y);
            host_.drawFrame();
        } else if (middle) {
            dragZoom(y);
            host_.drawFrame();
        }
    } else if (middle) {
        if (left || right)
            turn(x, y, kCatiaPixelsPerHalfTurn);
        else if (camera_.zoomMode)
            dragZoom(y);
        else
            pan(x, y);
        host_.drawFrame();
    }
    camera_.lastX = x;
    camera_.lastY = y;
}

void Navigator::mouseUp(MouseButton button, MouseButtons held, int x, int y, uint32_t now) {
    camera_.lastPanX = static_cast<float>(x);
    camera_.lastPanY = static_cast<float>(y);
    camera_.lastZoomY = static_cast<float>(y);
    const bool middleHeld = has(held, MiddleButton);
    const bool quickMiddle = now - camera_.middlePressTime < kQuickClickMs;

    // A quick middle click on the part: the clicked point becomes the centre of rotation.
    if (camera_.middlePressed && !middleHeld && quickMiddle && host_.PickPart(x, y) >= 0) {
        camera_.pivot = host_.UnprojectCursor(x, y);
        camera_.panX = camera_.panY = 0;
        host_.drawFrame();
    }
    if (camera_.leftPressed && host_.awaitsMeasurePoint()) {
        host_.measureRelease(button, x, y, now - camera_.leftPressTime);
        return;
    }
    // "as CATIA ": a quick click of another button while middle is held switches the middle
    // drag between panning and zooming; releasing middle goes back to panning.
    if (middleHeld && quickMiddle)
        camera_.zoomMode = !camera_.zoomMode;
    else if (!middleHeld)
        camera_.zoomMode = false;
}

void Navigator::wheel(int delta) {
    // A delta of 120 lowers the zoom by 6.
    camera_.zoom -= delta / 20.0f;
    if (camera_.zoom > kZoomLimit) camera_.zoom = kZoomLimit;
    host_.drawFrame();
}

}  // namespace solidview::scope
