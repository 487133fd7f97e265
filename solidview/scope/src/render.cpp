/*
 * Draws the scene with fixed-function OpenGL and answers which part or model point lies under the
 * cursor. RenderFrame loads the matrices, draws the parts, then the measurements and overlays, and
 * collects in texts_ the labels that the caller paints afterwards. PickPart runs the same
 * RenderFrame in selection mode, steered by the flags picking and noPresent. Projecting and
 * unprojecting read the matrices currently set in GL, so they depend on what was drawn last. Mouse
 * and label positions are in view pixels, while the depth buffer and point sizes are in device
 * pixels.
 */
#include "solidview/scope/render.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <numbers>

#include "solidview/scope/start.h"

namespace solidview::scope {
namespace {

constexpr int kBallSegments = 64;
// Room for 64 hit records of four words each. If they do not fit, glRenderMode returns -1 and
// PickPart finds nothing.
constexpr GLsizei kSelectionBufferSize = 256;
constexpr double kMarkerSize = 5;  // view pixels

Mat4 currentMatrix(GLenum which) {
    Mat4 m;
    // GL writes sixteen doubles column by column, so m has to keep that layout for access by (row,
    // column) to fit.
    glGetDoublev(which, m.m.data());
    return m;
}

// The GL viewport: device pixels, which on a scaled screen are more than the view's own.
Viewport deviceViewport() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// Window pixels with y downwards, for the texts and symbols drawn over the part.
void pushWindowPixels(const Viewport& viewport, double nearPlane, double farPlane) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y downwards. The modelview matrix is left
    // selected, so the caller's translation and rotation go there and not into the projection.
    glOrtho(0, viewport.width, viewport.height, 0, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Undoes pushWindowPixels and has to follow each call of it, or the matrix stacks fill up. The
// modelview matrix is selected again at the end.
void popWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

std::optional<ScreenPoint> ProjectToScreen(Vec3d point, const Mat4& modelView,
                                           const Mat4& projection, const Viewport& viewport,
                                           int viewHeight) {
    const auto window = project(point, modelView, projection, viewport);
    if (!window) return std::nullopt;
    // Flips y to count from the top and cuts off fractions: with viewHeight 600, the window point
    // (100.7, 150.2) becomes (100, 449).
    return ScreenPoint{static_cast<int>(std::trunc(window->x)),
                       static_cast<int>(std::trunc(viewHeight - window->y))};
}

Viewport SceneRenderer::viewPixels() const {
    return {0, 0, width_, height_};
}

double SceneRenderer::devicePixelsPerViewPixel() const {
    const Viewport device = deviceViewport();
    // A device viewport 1600 wide over a view 800 wide gives 2. The width alone decides, so both
    // directions are taken to have the same scale.
    return device.width > 0 ? static_cast<double>(device.width) / width_ : 1.0;
}

void SceneRenderer::setViewSize(int width, int height) {
    // At least 1, because these sizes are divided by, as in devicePixelsPerViewPixel.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    if (ballRadius_ == 0) ballRadius_ = height_ / 2 - 5;
}

void SceneRenderer::SetupGLState() {
    glClearColor(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Lets glColor set the material under lighting, which is how DrawPart gives a lit part its
    // colour.
    glEnable(GL_COLOR_MATERIAL);
}

void SceneRenderer::SetProjection() {
    // Multiplied onto the current matrix instead of loaded, so that the pick matrix PickPart has
    // put there stays in effect.
    if (auto projection = ProjectionMatrix(camera_, width_, height_, bounds))
        glMultMatrixd(projection->m.data());
}

// Returns whether the caller should show the frame. picking holds for one frame only and is
// cleared on both ways out, so the next frame is a normal one.
bool SceneRenderer::RenderFrame() {
    texts_.clear();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // During a pick the projection already holds PickPart's narrowed view, and loading the
    // identity here would lose it.
    if (!picking) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        SetProjection();
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(ModelViewMatrix(camera_).m.data());
    if (!loaded) {
        picking = false;
        return false;
    }

    glInitNames();
    // glLoadName replaces the top of the name stack and needs an entry there. With a single entry,
    // each hit record carries exactly one name, the part's index, as PickPart expects.
    glPushName(0);
    for (size_t i = 0; i < parts_.size(); ++i) {
        glLoadName(static_cast<GLuint>(i));
        if (clipPlane) {
            // GL transforms the plane by the modelview matrix of this moment, so the camera's
            // matrix must be loaded before. The plane is enabled around the parts alone, which
            // leaves markers and overlays uncut.
            glClipPlane(GL_CLIP_PLANE1, clipPlane->data());
            glEnable(GL_CLIP_PLANE1);
            DrawPart(parts_[i]);
            glDisable(GL_CLIP_PLANE1);
        } else {
            DrawPart(parts_[i]);
        }
    }

    if (!picking) {
        // Markers are no part: a pick on them would find none.
        if (firstMeasurePoint) DrawFirstMeasurePoint();
        DrawMeasurements();
        if (overlays.partName) TextZeichnen();
        if (overlays.axisSystem) DrawAxisTriad();
        if (overlays.rotationBall) DrawRotationBall();
    }
    const bool present = !noPresent && !picking;
    UpdateCaption();
    picking = false;
    return present;
}

void SceneRenderer::DrawPart(const TCW3D& part) {
    // Without indices nothing is drawn, so BuildIndexArray has to run before a part can appear or
    // be picked.
    if (!part.visible || part.indices.empty()) return;
    static const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    static const GLfloat ambient[] = {0.105f, 0.105f, 0.105f, 1};
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 0, part.normals.data());
    glVertexPointer(3, GL_FLOAT, 0, part.vertices.data());
    glColor3f(part.colour[0], part.colour[1], part.colour[2]);
    glEnable(GL_POLYGON_SMOOTH);
    // The faces lie a little behind their outlines, so that the edges drawn on them win the
    // depth test (a depth range below 0 for the lines would be clamped to 0 and do nothing).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indices.size()), GL_UNSIGNED_INT,
                   part.indices.data());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);

    // Lighting is off by now, so the edges show their plain glColor. The edge lists hold pairs of
    // indices into the same vertices as the faces.
    if (part.showFeatureEdges && !part.featureEdges.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, part.vertices.data());
        glColor3f(0.2f, 0.2f, 0.2f);
        glDisable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glLineWidth(1);
        glDepthRange(-0.1, 1.0);
        glDrawElements(GL_LINES, static_cast<GLsizei>(part.featureEdges.size()), GL_UNSIGNED_INT,
                       part.featureEdges.data());
        glDisableClientState(GL_VERTEX_ARRAY);
        glDepthRange(0, 1);
    }
    if (part.showOpenEdges && !part.openEdges.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, part.vertices.data());
        glColor3f(1, 0, 0);
        glDrawElements(GL_LINES, static_cast<GLsizei>(part.openEdges.size()), GL_UNSIGNED_INT,
                       part.openEdges.data());
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (overlays.sectionPlane) DrawSectionPlane(part);
}

void SceneRenderer::DrawSectionPlane(const TCW3D& part) {
    const TCW3D* current = parts_.current();
    if (!current) return;
    const auto& quad = current->sectionQuad;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.49f, 0.73f, 0.65f, 0.33f);
    glBegin(GL_QUADS);
    for (int corner : {0, 3, 2, 1})
        glVertex3f(quad[corner].x, quad[corner].y, quad[corner].z);
    glEnd();
    // Blending ends before the outline, which is therefore solid while the face stays translucent.
    glDisable(GL_BLEND);
    glColor3f(0, 0, 0);
    glBegin(GL_LINE_LOOP);
    for (int corner : {0, 3, 2, 1})
        glVertex3f(quad[corner].x, quad[corner].y, quad[corner].z);
    glEnd();
}

// Points of 5 view pixels, however many device pixels that takes.
void SceneRenderer::drawMarkers(std::initializer_list<Vec3f> points, std::array<float, 3> colour) {
    glPointSize(static_cast<GLfloat>(kMarkerSize * devicePixelsPerViewPixel()));
    glColor3fv(colour.data());
    glBegin(GL_POINTS);
    for (const Vec3f& p : points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
    glPointSize(1);
}

void SceneRenderer::DrawFirstMeasurePoint() {
    // Without the depth test the marker also shows when the part lies in front of it.
    glDisable(GL_DEPTH_TEST);
    drawMarkers({*firstMeasurePoint}, {1, 0.3f, 0.4f});
    glEnable(GL_DEPTH_TEST);
}

// Has to run while the scene's own matrices are set, because the label's place is projected with
// them. After pushWindowPixels the midpoint would land elsewhere.
void SceneRenderer::DrawMeasurements() {
    for (const MeasureLine& m : measurements) {
        glDisable(GL_DEPTH_TEST);
        glColor3f(0.5f, 0.5f, 0.5f);
        glBegin(GL_LINES);
        glVertex3f(m.first.x, m.first.y, m.first.z);
        glVertex3f(m.second.x, m.second.y, m.second.z);
        glEnd();
        // The end points over the line, as large as the first point's marker: points of one
        // pixel under the line would not show.
        drawMarkers({m.first, m.second}, {1, 0, 0});
        glEnable(GL_DEPTH_TEST);
        // The label's box and text are painted by the caller with its font: the text's top
        // left at the projected midpoint.
        if (auto at = ProjectMeasureMidpoint(m))
            texts_.push_back(
                {m.label, at->x, at->y + fontAscent, {0, 0, 0}, std::array{0.8f, 0.9f, 0.9f}});
    }
}

void SceneRenderer::TextZeichnen() {
    // The lines are texts of the caller's font; only their places are fixed here.
    for (int i = 0; i < 3; ++i)
        texts_.push_back(
            {informationLines[i], 10, fontAscent + 10 + 15 * i, {0, 0, 0}, std::nullopt});
}

// A look-at from the origin against the viewing direction, with the up direction mirrored: the
// camera's turn for a window whose y axis points down.
void SceneRenderer::lookFromTheViewer() {
    const Vec3d view = viewingDirection(camera_);
    // gluLookAt multiplies onto the current matrix, so the translation made before it sets where
    // the turned drawing stands.
    gluLookAt(0, 0, 0, -view.x, -view.y, -view.z, -camera_.up.x, -camera_.up.y, -camera_.up.z);
}

void SceneRenderer::DrawAxisTriad() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // 40 pixels in from the right and lower edges, which leaves room for axes 30 long.
    const double cx = width_ - 40, cy = height_ - 40;
    pushWindowPixels(viewPixels(), -100, 100);
    glTranslated(cx, cy, -20);
    lookFromTheViewer();

    constexpr float kLength = 30;
    struct Axis {
        Vec3f tip;
        std::array<float, 3> line, label;
        const char* name;
    } axes[] = {{{kLength, 0, 0}, {0.8f, 0, 0}, {0.6f, 0, 0}, "X"},
                {{0, kLength, 0}, {0, 0.8f, 0}, {0, 0.6f, 0}, "Y"},
                {{0, 0, kLength}, {0, 0, 0.8f}, {0, 0, 0.6f}, "Z"}};
    glBegin(GL_LINES);
    for (const Axis& axis : axes) {
        glColor3fv(axis.line.data());
        glVertex3f(0, 0, 0);
        glVertex3f(axis.tip.x, axis.tip.y, axis.tip.z);
    }
    glEnd();
    // The labels are projected with the triad's matrices, so this must come before
    // popWindowPixels.
    for (const Axis& axis : axes)
        if (auto at = ProjectToScreen(toDouble(axis.tip)))
            texts_.push_back({axis.name, at->x, at->y, axis.label, std::nullopt});

    glDisable(GL_BLEND);
    glColor3f(0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    popWindowPixels();
}

void SceneRenderer::UpdateBallRadius() {
    // A view of 800 by 600 gives 600 / 2 - 10 = 290, so the ball keeps 10 pixels of margin on the
    // shorter side.
    ballRadius_ = std::min(width_, height_) / 2 - 10;
}

void SceneRenderer::DrawRotationBall() {
    UpdateBallRadius();
    pushWindowPixels(viewPixels(), -1000, 1000);
    glTranslated(std::lround(width_ / 2.0), std::lround(height_ / 2.0), -20);
    lookFromTheViewer();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    const double r = ballRadius_;
    // point places the flat circle in one of the three planes, so one loop serves all rings. Their
    // colours match the triad: blue around Z, green around Y, red around X. The line loop joins
    // the last point to the first, so k stops before a full turn.
    auto circle = [&](float red, float green, float blue, auto point) {
        glColor3f(red, green, blue);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < kBallSegments; ++k) {
            const double a = 2 * std::numbers::pi * k / kBallSegments;
            const Vec3d p = point(r * std::cos(a), r * std::sin(a));
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    };
    circle(0, 0, 1, [](double c, double s) { return Vec3d{c, s, 0}; });
    circle(0, 1, 0, [](double c, double s) { return Vec3d{c, 0, s}; });
    circle(1, 0, 0, [](double c, double s) { return Vec3d{1.5, c, s}; });
    popWindowPixels();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void SceneRenderer::UpdateCaption() {
    const GLenum error = glGetError();  // also clears the error flag
    caption_ = FrameCaption(reinterpret_cast<const char*>(gluErrorString(error)));
}

// Finds the part under a view pixel by drawing the scene in GL selection mode, and returns its
// index or -1. The projection is pushed and narrowed to one pixel around the cursor, and
// RenderFrame then names each part by its index. Afterwards a normal frame is drawn. Neither frame
// is meant to be shown, because noPresent stays set until both are done.
int SceneRenderer::PickPart(int x, int y) {
    const Viewport viewport = viewPixels();
    GLuint selection[kSelectionBufferSize];
    // GL requires the buffer to be given before selection mode is entered.
    glSelectBuffer(kSelectionBufferSize, selection);
    glMatrixMode(GL_PROJECTION);
    noPresent = true;
    glRenderMode(GL_SELECT);
    glPushMatrix();
    picking = true;
    glLoadIdentity();
    GLint v[4] = {viewport.x, viewport.y, viewport.width, viewport.height};
    // Mouse y counts from the top and GL's from the bottom, hence the subtraction.
    gluPickMatrix(x, viewport.height - y, 1, 1, v);
    SetProjection();
    RenderFrame();
    // RenderFrame leaves the modelview matrix selected, so without this the pop would hit the
    // wrong stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    const GLint hits = glRenderMode(GL_RENDER);

    // Hit records: name count (1), minimum depth, maximum depth, name. The nearest wins, the
    // first among equals.
    int found = -1;
    GLuint nearest = 0;
    // Record 2 starts at word 8, with its nearest depth in word 9 and its name in word 11. The
    // second condition keeps the last word read inside the buffer.
    for (GLint hit = 0; hit < hits && 4 * hit + 3 < kSelectionBufferSize; ++hit) {
        const GLuint* record = selection + 4 * hit;
        if (found < 0 || record[1] < nearest) {
            nearest = record[1];
            found = static_cast<int>(record[3]);
        }
    }
    RenderFrame();  // a normal frame, so that the depth buffer matches the picture
    noPresent = false;
    return found;
}

// Needs the matrices and depth buffer of the same normal frame, which PickPart leaves behind.
// Where nothing was drawn, the depth is the cleared one and the point lies on the far plane. If
// the matrices cannot be inverted, a default Vec3d is returned.
Vec3d SceneRenderer::UnprojectCursor(int x, int y) {
    const Mat4 modelView = currentMatrix(GL_MODELVIEW_MATRIX);
    const Mat4 projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Viewport viewport = viewPixels();
    const int wy = viewport.height - y;
    // The depth of the device pixel under the view pixel.
    const double scale = devicePixelsPerViewPixel();
    GLfloat depth = 0;
    // At a scale of 2, view pixel 100 reads device pixel 200. The unprojection below stays in view
    // pixels, matching viewPixels().
    glReadPixels(static_cast<GLint>(std::floor(x * scale)),
                 static_cast<GLint>(std::floor(wy * scale)), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                 &depth);
    return unproject({double(x), double(wy), depth}, modelView, projection, viewport)
        .value_or(Vec3d{});
}

std::optional<ScreenPoint> SceneRenderer::ProjectToScreen(Vec3d point) const {
    // The scope:: prefix is needed because the member of the same name hides the free function.
    return scope::ProjectToScreen(point, currentMatrix(GL_MODELVIEW_MATRIX),
                                  currentMatrix(GL_PROJECTION_MATRIX), viewPixels(), height_);
}

std::optional<ScreenPoint> SceneRenderer::ProjectMeasureMidpoint(const MeasureLine& m) const {
    return ProjectToScreen(0.5 * (toDouble(m.first) + toDouble(m.second)));
}

}  // namespace solidview::scope
