#pragma once
// Rigid 3x4 transforms of the camera, on the model's stTransform (rows r0..r2, the fourth column
// the translation). Products are the model's operator* (the right operand acts first).

#include "meshview/model/point_cloud.h"

namespace meshview {

// Transposes the 3x3 part R and sets the translation t to -R^T t, in place. Divides by nothing:
// the inverse for a rotation, the same formula for any other matrix.
void InvertRigid(stTransform& m);

// m <- Rot(axis, angle) * m for a right-handed rotation about the normalised axis; the
// translation column stays as it was. A zero axis leaves m unchanged.
void RotateAboutAxis(stTransform& m, const double axis[3], double angle);

}  // namespace meshview
