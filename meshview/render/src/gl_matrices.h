#pragma once
// Matrix set-ups shared by the drawing steps (inside the renderer's sources).

#include <GL/gl.h>

namespace meshview {

// Pushes both matrices and loads an orthographic mapping of window pixels (model-view identity,
// left selected).
inline void PushPixelProjection(double left, double right, double bottom, double top, double nearZ,
                                double farZ) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearZ, farZ);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops both matrices; model-view stays selected.
inline void PopPixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace meshview
