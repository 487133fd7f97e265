/*
 * Holds the camera arithmetic: turning vectors, fitting and aiming the view, and building the two
 * matrices that draw it. Fitting and aiming only write the Camera's fields and the matrix
 * functions only read them, so a change shows once the matrices are rebuilt. Both matrices rely on
 * the same pivot, one for turning and one for its depth range.
 */
#include "solidview/scope/camera.h"

#include <algorithm>
#include <cmath>

namespace solidview::scope {

void ResetCamera(Camera& camera) {
    camera = Camera{};
}

Vec3f RotateAboutAxis(Vec3f p, Vec3f axis, double theta) {
    const Vec3d P = toDouble(p), A = toDouble(axis);
    const double lengthP = length(P);
    const Vec3d aCrossP = cross(A, P);
    const double lengthACrossP = length(aCrossP);
    // An axis along P (or a zero vector) gives no plane to turn in: P stays.
    if (lengthP == 0 || lengthACrossP == 0) return p;
    const Vec3d n = (1 / lengthP) * P;
    const Vec3d u = (1 / lengthACrossP) * aCrossP;
    // Points from P towards the axis, at right angles to both the axis and u.
    const Vec3d w = normalised(cross(A, u));
    const double r = std::fabs(dot(P - n, w));
    return toFloat(P + ((1 - std::cos(theta)) * r) * w + std::sin(theta) * u);
}

void FitAll(Camera& camera, const OverallBounds& bounds) {
    camera.pivot = toDouble(bounds.centre);
    camera.panX = camera.panY = 0;
    const double diagonal = length(toDouble(bounds.max) - toDouble(bounds.min));
    const double rounded = std::nearbyint(diagonal);  // the default rounding: halves to even
    // A zero diagonal (an empty part) would make the zoom 0, which shows nothing: keep it.
    if (rounded > 0) camera.zoom = static_cast<float>(-rounded / 4);
}

void SetViewDirection(Camera& camera, ViewDirection view) {
    struct Directions {
        Vec3f side, up;
    };
    // Indexed by the enumerator's value, so the rows must stay in the order of ViewDirection.
    static constexpr Directions kViews[] = {
        {{0, 1, 0}, {1, 0, 0}},           // Top
        {{0, 1, 0}, {-1, 0, 0}},          // Bottom
        {{-1, 0, 0}, {0, 0, 1}},          // Left
        {{1, 0, 0}, {0, 0, 1}},           // Right
        {{0, 1, 0}, {0, 0, 1}},           // Front
        {{0, -1, 0}, {0, 0, 1}},          // Rear
        {{-1, 1, 0}, {0.5f, 0.5f, 1}},    // Iso1
        {{-1, 1, 0}, {0.33f, 0.33f, 1}},  // Iso2
    };
    const Directions& d = kViews[static_cast<int>(view)];
    camera.side = d.side;
    camera.up = d.up;
}

Vec3d viewingDirection(const Camera& camera) {
    return cross(toDouble(camera.side), toDouble(camera.up));
}

ClipPlanes ClipPlanesFor(const Camera& camera, const OverallBounds& bounds) {
    double farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3d c{(corner & 1 ? bounds.max : bounds.min).x,
                      (corner & 2 ? bounds.max : bounds.min).y,
                      (corner & 4 ? bounds.max : bounds.min).z};
        // Turning about the pivot leaves this distance unchanged, so the range holds at any
        // orientation.
        farthest = std::max(farthest, length(c - camera.pivot));
    }
    const double reach = 10 + farthest;
    return {std::min(1.0, kEyeDistance - 1 - reach), std::max(10000.0, kEyeDistance + 1 + reach)};
}

Mat4 ModelViewMatrix(const Camera& camera) {
    // Applied right to left: the pivot moves to the origin, the view turns about it, and only then
    // pan shifts the picture, along the screen's axes.
    return Mat4::translation(camera.panX, -camera.panY, -kEyeDistance) *
           Mat4::lookAt({0, 0, 0}, viewingDirection(camera), toDouble(camera.up)) *
           Mat4::translation(-camera.pivot.x, -camera.pivot.y, -camera.pivot.z);
}

std::optional<Mat4> ProjectionMatrix(const Camera& camera, int width, int height,
                                     const OverallBounds& bounds) {
    if (camera.zoom >= 0 || height <= 0) return std::nullopt;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const double zoom = camera.zoom;
    const ClipPlanes planes = ClipPlanesFor(camera, bounds);
    // Zoom is negative, so left and bottom are too: zoom -25 at 800 x 400 gives -100..100 across
    // and -50..50 up.
    return Mat4::ortho(2 * zoom * aspect, -2 * zoom * aspect, 2 * zoom, -2 * zoom, planes.nearPlane,
                       planes.farPlane);
}

}  // namespace solidview::scope
