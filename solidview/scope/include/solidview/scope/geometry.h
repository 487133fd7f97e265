#pragma once
// Vectors and 4 x 4 matrices of the viewer. Matrices are column-major, as OpenGL loads them, and
// are built the way glOrtho, gluLookAt and glTranslate build theirs, so that what the view draws
// and what the viewer computes for the mouse (projecting, unprojecting) is the same arithmetic.

#include <array>
#include <cmath>
#include <optional>

namespace solidview::scope {

struct Vec3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3f&) const = default;
    float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

struct Vec3d {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3d&) const = default;
    double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

inline Vec3d toDouble(Vec3f v) {
    return {v.x, v.y, v.z};
}
inline Vec3f toFloat(Vec3d v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

inline Vec3d operator+(Vec3d a, Vec3d b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(Vec3d a, Vec3d b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator-(Vec3d a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3d operator*(double s, Vec3d a) {
    return {s * a.x, s * a.y, s * a.z};
}
inline double dot(Vec3d a, Vec3d b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d cross(Vec3d a, Vec3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3d a) {
    return std::sqrt(dot(a, a));
}
// The vector divided by its length (a zero vector stays zero).
inline Vec3d normalised(Vec3d a) {
    double l = length(a);
    return l > 0 ? (1.0 / l) * a : a;
}

// A rectangle of window pixels as glViewport takes it (origin bottom left).
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

class Mat4 {
public:
    // Column-major: element (row, column) at m[column * 4 + row].
    std::array<double, 16> m{};

    static Mat4 identity();
    static Mat4 translation(double x, double y, double z);
    static Mat4 ortho(double left, double right, double bottom, double top, double nearPlane,
                      double farPlane);
    // gluLookAt: the eye at `eye` looking at `centre`, with `up` as the picture's up.
    static Mat4 lookAt(Vec3d eye, Vec3d centre, Vec3d up);
    // gluPickMatrix: the region of width x height pixels around (x, y) fills the whole view.
    static Mat4 pick(double x, double y, double width, double height, const Viewport& viewport);

    double operator()(int row, int column) const { return m[column * 4 + row]; }
    double& operator()(int row, int column) { return m[column * 4 + row]; }
    Mat4 operator*(const Mat4& other) const;
    // The point (w = 1) transformed; w divided out only by project().
    std::array<double, 4> apply(const std::array<double, 4>& v) const;
    std::optional<Mat4> inverse() const;
};

// gluProject: the window position (x, y from the bottom left, z the depth 0..1) of a model point.
std::optional<Vec3d> project(Vec3d point, const Mat4& modelView, const Mat4& projection,
                             const Viewport& viewport);
// gluUnProject: the model point at a window position and depth.
std::optional<Vec3d> unproject(Vec3d window, const Mat4& modelView, const Mat4& projection,
                               const Viewport& viewport);

}  // namespace solidview::scope
