#pragma once
// The orthographic camera of the viewer: directions, centre of rotation, shift and zoom, the
// fixed view directions, fitting the part, and the matrices that every frame uses.

#include <cstdint>
#include <optional>

#include "solidview/scope/geometry.h"
#include "solidview/scope/part.h"

namespace solidview::scope {

struct Camera {
    Vec3f up{0.5f, 0.5f, 1.0f};
    Vec3f side{-1.0f, 1.0f, 0.0f};  // the viewing direction is side x up
    Vec3d pivot{};                  // the model point at the centre of the view
    float panX = 0, panY = 0;       // shift of the picture in model units
    float zoom = -800;              // half the visible height is 2 * |zoom|; always negative
    int lastX = 0, lastY = 0;       // mouse position of the last move or press (turning)
    float lastPanX = 0, lastPanY = 0, lastZoomY = 0;
    bool zoomMode = false;  // "as CATIA ": false = middle drag pans, true = it zooms
    uint32_t middlePressTime = 0, leftPressTime = 0;
    bool middlePressed = false, leftPressed = false;
};

// The start values.
void ResetCamera(Camera& camera);

// One turning step of P about the axis A by theta radians (not normalised).
Vec3f RotateAboutAxis(Vec3f p, Vec3f axis, double theta);

// Centres the view on the overall bounds and fits the zoom to their diagonal (zoom = -D / 4, D
// rounded to the nearest integer, halves to even). Bounds with a diagonal that rounds to 0 keep
// the zoom.
void FitAll(Camera& camera, const OverallBounds& bounds);

enum class ViewDirection { Top, Bottom, Left, Right, Front, Rear, Iso1, Iso2 };
// Sets side and up of a fixed view; pivot, shift and zoom stay.
void SetViewDirection(Camera& camera, ViewDirection view);

Vec3d viewingDirection(const Camera& camera);  // side x up

// The camera's depth in front of the pivot and the near and far planes that hold the whole part
// at any turn: near = min(1, 499 - R), far = max(10000, 501 + R), with R = 10 + the largest
// distance from the pivot to a corner of the bounds.
constexpr double kEyeDistance = 500;
struct ClipPlanes {
    double nearPlane = 1, farPlane = 10000;
};
ClipPlanes ClipPlanesFor(const Camera& camera, const OverallBounds& bounds);

// The model-view matrix: translation by (pan x, -pan y, -500), a look-at from the origin along
// side x up with up as up, then a translation by -pivot.
Mat4 ModelViewMatrix(const Camera& camera);
// The orthographic projection for a view of width x height pixels; none while zoom is 0 or more
// (or the view has no height).
std::optional<Mat4> ProjectionMatrix(const Camera& camera, int width, int height,
                                     const OverallBounds& bounds);

}  // namespace solidview::scope
