/*
 * Builds 4x4 matrices and carries points between model space and window pixels without calling
 * OpenGL. A product applies its right-hand matrix first, so projection * modelView takes a model
 * point to clip space. project follows that path and then divides by w, while unproject runs it
 * backwards through the inverse. Inputs that would mean dividing by zero on the way give nullopt
 * there.
 */
#include "solidview/scope/geometry.h"

namespace solidview::scope {

Mat4 Mat4::identity() {
    // Only the diagonal is written, so this counts on a new Mat4 being all zeros.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        r(i, i) = 1;
    return r;
}

Mat4 Mat4::translation(double x, double y, double z) {
    Mat4 r = identity();
    r(0, 3) = x;
    r(1, 3) = y;
    r(2, 3) = z;
    return r;
}

Mat4 Mat4::ortho(double left, double right, double bottom, double top, double nearPlane,
                 double farPlane) {
    Mat4 r = identity();
    // Scale and offset map each range onto -1 to 1. With left 0 and right 200 the scale is 0.01
    // and the offset -1, so x = 50 lands at -0.5. The z scale is negative because the viewer looks
    // down the negative z axis.
    r(0, 0) = 2 / (right - left);
    r(1, 1) = 2 / (top - bottom);
    r(2, 2) = -2 / (farPlane - nearPlane);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Mat4 Mat4::lookAt(Vec3d eye, Vec3d centre, Vec3d up) {
    const Vec3d forward = normalised(centre - eye);
    // up must not run parallel to the viewing direction, or this cross product is zero and gives
    // no side direction.
    const Vec3d side = normalised(cross(forward, up));
    const Vec3d upright = cross(side, forward);
    Mat4 r = identity();
    for (int c = 0; c < 3; ++c) {
        r(0, c) = side[c];
        r(1, c) = upright[c];
        r(2, c) = -forward[c];
    }
    return r * translation(-eye.x, -eye.y, -eye.z);
}

Mat4 Mat4::pick(double x, double y, double width, double height, const Viewport& viewport) {
    Mat4 r = identity();
    if (width <= 0 || height <= 0) return r;
    // Enlarges the width by height region around (x, y) until it fills the view. For x = 600,
    // width 1 and a viewport 800 wide starting at 0, scale 800 and offset -400 take 0.5, the
    // normalised x of that pixel, to 0.
    r(0, 0) = viewport.width / width;
    r(1, 1) = viewport.height / height;
    r(0, 3) = (viewport.width - 2 * (x - viewport.x)) / width;
    r(1, 3) = (viewport.height - 2 * (y - viewport.y)) / height;
    return r;
}

Mat4 Mat4::operator*(const Mat4& other) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += (*this)(row, k) * other(k, column);
            r(row, column) = sum;
        }
    return r;
}

std::array<double, 4> Mat4::apply(const std::array<double, 4>& v) const {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = (*this)(row, 0) * v[0] + (*this)(row, 1) * v[1] + (*this)(row, 2) * v[2] +
                 (*this)(row, 3) * v[3];
    return r;
}

std::optional<Mat4> Mat4::inverse() const {
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = (*this)(row, column);
            a[row][column + 4] = row == column ? 1 : 0;
        }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) pivot = row;
        // The pivot is the largest entry left in the column, which keeps rounding errors small. If
        // even that one is exactly 0, the matrix has no inverse.
        if (a[pivot][column] == 0) return std::nullopt;
        if (pivot != column)
            for (int k = 0; k < 8; ++k)
                std::swap(a[pivot][k], a[column][k]);
        const double scale = 1 / a[column][column];
        for (int k = 0; k < 8; ++k)
            a[column][k] *= scale;
        for (int row = 0; row < 4; ++row) {
            if (row == column) continue;
            const double factor = a[row][column];
            if (factor == 0) continue;
            for (int k = 0; k < 8; ++k)
                a[row][k] -= factor * a[column][k];
        }
    }
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r(row, column) = a[row][column + 4];
    return r;
}

std::optional<Vec3d> project(Vec3d point, const Mat4& modelView, const Mat4& projection,
                             const Viewport& viewport) {
    auto clip = projection.apply(modelView.apply({point.x, point.y, point.z, 1}));
    if (clip[3] == 0) return std::nullopt;
    const double x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    // Window y grows upwards here and depth runs from 0 to 1. In an 800 by 600 viewport at 0, 0
    // the normalised point (0.5, -0.5, 0) becomes (600, 150, 0.5).
    return Vec3d{viewport.x + (x * 0.5 + 0.5) * viewport.width,
                 viewport.y + (y * 0.5 + 0.5) * viewport.height, z * 0.5 + 0.5};
}

std::optional<Vec3d> unproject(Vec3d window, const Mat4& modelView, const Mat4& projection,
                               const Viewport& viewport) {
    if (viewport.width == 0 || viewport.height == 0) return std::nullopt;
    auto inverse = (projection * modelView).inverse();
    if (!inverse) return std::nullopt;
    const std::array<double, 4> ndc{(window.x - viewport.x) / viewport.width * 2 - 1,
                                    (window.y - viewport.y) / viewport.height * 2 - 1,
                                    window.z * 2 - 1, 1};
    auto model = inverse->apply(ndc);
    if (model[3] == 0) return std::nullopt;
    return Vec3d{model[0] / model[3], model[1] / model[3], model[2] / model[3]};
}

}  // namespace solidview::scope
