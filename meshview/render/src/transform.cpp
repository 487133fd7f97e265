/*
 * Changes rigid transforms in place, with the rotation in the left 3x3 block and the translation
 * in column 3.
 */
#include "meshview/render/transform.h"

#include <cmath>
#include <utility>

namespace meshview {

// Transposing inverts the rotation only if its rows are orthonormal; a scaled matrix would give a
// wrong result.
void InvertRigid(stTransform& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c)
            std::swap(m.m[r][c], m.m[c][r]);
    // The rows now hold R^T; the new translation is -R^T t.
    const double t[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = -(m.m[r][0] * t[0] + m.m[r][1] * t[1] + m.m[r][2] * t[2]);
}

// The turn, in radians, is applied after the existing rotation and leaves the translation alone. A
// zero axis changes nothing.
void RotateAboutAxis(stTransform& m, const double axis[3], double angle) {
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length == 0) return;
    const double x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    const double rot[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                              {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                              {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
    // Each new row needs all three old rows, so the product is built in a copy.
    stTransform result = m;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            result.m[r][col] =
                rot[r][0] * m.m[0][col] + rot[r][1] * m.m[1][col] + rot[r][2] * m.m[2][col];
    m = result;
}

}  // namespace meshview
