/*
 * Draws one frame with fixed-function OpenGL: a gradient background, the scene's first object with
 * axes at its origin, and a labelled axis triad in the lower left corner. RenderScene runs these
 * steps in that order and then hands the result to SaveFrame; while cachedLevel_ is 1, it restores
 * that frame instead of drawing. The background goes first because the rest is painted over it.
 * The helpers bracket their matrix and attribute changes with push and pop calls, so an early
 * return placed between a pair would leak state into the next step.
 */
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <memory>

#include "gl_matrices.h"
#include "meshview/model/scene.h"
#include "meshview/render/gl_renderer.h"

namespace meshview {

// Level 0 draws and saves, then moves to level 1, so the next call takes the restore branch until
// the level is lowered to 0 again. At level 2 or above neither branch runs and the level is left
// as it is.
void cRenderGL::RenderScene(I3DScene* scene, int budget) {
    if (!context_) return;
    if (cachedLevel_ == 0) {
        DrawBackground(scene);
        DrawSceneObject(scene, budget);
        PushViewTransform();
        DrawCornerTriad();
        PopViewTransform();
        SaveFrame(0, true);
    } else if (cachedLevel_ == 1) {
        RestoreFrame(0, true);
    }
    if (cachedLevel_ <= 1) cachedLevel_ = 1;
}

void cRenderGL::DrawBackground(I3DScene* scene) {
    // Opaque black on both ends is the fallback for a scene that is null or not a cBase3DScene,
    // since the cast then yields null.
    stColour top{0, 0, 0, 1}, bottom{0, 0, 0, 1};
    if (auto* base = dynamic_cast<cBase3DScene*>(scene)) {
        top = base->GetDecorator().front;
        bottom = base->GetDecorator().back;
    }
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // One unit is one viewport pixel here. Widening both depth limits by 1 keeps the quad at
    // orthoNear_ off the clipping boundary.
    PushPixelProjection(0, v[2], 0, v[3], double(orthoNear_) - 1, double(orthoFar_) + 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    // At the far end of the depth range, so that everything drawn later lies in front.
    const float z = orthoNear_;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glColor3f(bottom.r, bottom.g, bottom.b);
    glVertex3f(0, 0, z);
    glVertex3f(float(v[2]), 0, z);
    glColor3f(top.r, top.g, top.b);
    glVertex3f(float(v[2]), float(v[3]), z);
    glVertex3f(0, float(v[3]), z);
    glEnd();
    PopPixelProjection();
    glPopAttrib();
}

void cRenderGL::DrawSceneObject(I3DScene* scene, int budget) {
    if (!scene) return;
    // The iterator belongs to this method and is freed on each return path; only its first object
    // is drawn.
    std::unique_ptr<cSceneObjectIterator> objects(scene->GetObjectIterator());
    if (!objects) return;
    objects->First();
    if (objects->IsDone()) return;
    ISceneObject* object = objects->Current();
    if (!object) return;

    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    // OpenGL transforms a light position by the modelview matrix in force when it is set, so
    // moving this below PushViewTransform could change the lighting.
    SetupLights(scene);
    PushViewTransform();

    stRenderContext context;
    stVector3 eye, origin;
    // Subtracting two mapped points cancels the translation and leaves a pure direction. If the
    // origin maps to (3, 4, 5) and the eye point to (3, 4, 6), the result is (0, 0, 1).
    ViewToWorld(eye, {0, 0, 1});
    ViewToWorld(origin, {0, 0, 0});
    context.towardsViewer = {eye.x - origin.x, eye.y - origin.y, eye.z - origin.z};

    if (ISceneObjectRenderer* textured = GetObjectRenderer(object, kTexturedMeshRendererKind)) {
        context.pointStep = 0;
        context.materialColour = nullptr;
        context.opacity = 0.0f;
        uint8_t complete = 1;
        textured->Render(context, budget, &complete);
    } else if (GetObjectRenderer(object, kMeshRendererKind)) {
        cDecoratorObject& attributes = object->GetDecorator();
        const bool fast = budget != kFullQualityBudget;
        // Every fast frame after an unfinished one thins the points further; the step stays.
        if (fast && !lastDrawCompleted_) attributes.pointStep += 1;
        // The copy is taken after the increment, so putting it back undoes the switch to points
        // but keeps the new step. A step of 2 after an unfinished frame becomes 3, and 3 is what
        // remains.
        const cDecoratorObject saved = attributes;
        if (fast) attributes.displayMode = kDisplayPoints;
        ISceneObjectRenderer* renderer = GetObjectRenderer(object, kMeshRendererKind);
        // A negative step would wrap to a huge unsigned value, so it is raised to 0 first.
        context.pointStep = uint32_t(std::max(0, attributes.pointStep));
        uint8_t complete = 1;
        if (renderer) renderer->Render(context, budget, &complete);
        lastDrawCompleted_ = complete;
        attributes = saved;
    }
    DrawOriginAxes();
    PopViewTransform();
}

void cRenderGL::DrawOriginAxes() {
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPushMatrix();
    // One list unit spans 150 pixels on the screen.
    const float scale = PixelsToViewLength(150);
    glScalef(scale, scale, scale);
    // With depth testing and writing on, this pass paints the axes over the object and replaces
    // its depths. The second pass then sorts the axes among themselves: where arms at depths 0.4
    // and 0.6 left 0.6 behind, the nearer one passes and wins.
    glDepthFunc(GL_ALWAYS);
    glCallList(kAxisTriadList);
    glDepthFunc(GL_LEQUAL);
    glCallList(kAxisTriadList);
    glPopMatrix();
    glPopAttrib();
}

void cRenderGL::DrawCornerTriad() {
    glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // The triad's sizes are the view's own pixels; on a scaled screen each spans several pixels
    // of the viewport.
    PushPixelProjection(0, v[2] / screenScale_, 0, v[3] / screenScale_, -70.00000476837158,
                        70.00000476837158);
    const int labelHeight = labelHeight_;
    // A label height of 20 puts the centre (20 + 35) * 1.1 = 60.5 units from both edges. A label
    // reaches at most about 20 / 2 + 35 + 10 = 55 along an edge, so it stays in view.
    const double corner = (labelHeight + 35.00000238418579) * 1.100000023841858;
    glTranslated(corner, corner, 0);
    // OpenGL wants columns first, so m[0][2] goes to index 8. The translation stays zero, which
    // keeps panning from moving the triad.
    GLdouble rotation[16] = {0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[c * 4 + r] = view_.m[r][c];
    rotation[15] = 1;
    glMultMatrixd(rotation);

    const float s = 100;
    const float d = s * 0.3500000238418579f;
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // The first two rows of the modelview matrix are the screen's right and up directions in triad
    // coordinates. Quads built from them face the viewer however the triad is turned.
    const float right[3] = {labelHeight * mv[0], labelHeight * mv[4], labelHeight * mv[8]};
    const float up[3] = {labelHeight * mv[1], labelHeight * mv[5], labelHeight * mv[9]};
    const float distance = float(labelHeight / 2) + d;
    // The farthest label first.
    std::array<int, 3> order = {0, 1, 2};
    // Blending needs back to front order, and view z grows towards the viewer. Unrotated, axis 2
    // has z 35 and the others 0, so it is drawn last.
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return view_.m[2][a] * d < view_.m[2][b] * d; });

    glBindTexture(GL_TEXTURE_2D, labelTexture_);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The first pass touches only places where something nearer is stored and pushes that depth
    // back to the triad's; alpha 0 keeps its labels invisible. A stored 0.3 against a triad depth
    // of 0.5 becomes 0.5, so the second pass succeeds there too.
    const struct {
        GLenum depthFunction;
        float alpha;
    } passes[2] = {{GL_GREATER, 0.0f}, {GL_LEQUAL, 1.0f}};
    for (const auto& pass : passes) {
        glDepthFunc(pass.depthFunction);
        glPushMatrix();
        glScalef(s, s, s);
        glCallList(kAxisTriadList);
        glPopMatrix();
        if (labelTexture_) {
            glColor4f(1, 1, 1, pass.alpha);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBegin(GL_QUADS);
            for (int k : order) {
                float centre[3] = {0, 0, 0};
                centre[k] = distance;
                // Each label occupies a quarter of the texture's width; k = 1 uses 0.25 to 0.5.
                const float s0 = 0.25f * k, s1 = s0 + 0.25f;
                auto corner = [&](float a, float b, float u, float t) {
                    glTexCoord2f(u, t);
                    glVertex3f(centre[0] + (a * right[0] + b * up[0]) / 2,
                               centre[1] + (a * right[1] + b * up[1]) / 2,
                               centre[2] + (a * right[2] + b * up[2]) / 2);
                };
                corner(-1, -1, s0, 0);
                corner(1, -1, s1, 0);
                corner(1, 1, s1, 1);
                corner(-1, 1, s0, 1);
            }
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_BLEND);
        }
        glDepthFunc(GL_LEQUAL);
    }
    PopPixelProjection();
    glPopAttrib();
}

}  // namespace meshview
