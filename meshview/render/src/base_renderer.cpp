/*
 * Holds the camera of a 3D view as a rigid matrix plus a window box, and converts points between
 * client pixels, view units and world coordinates. Fitting, aspect correction and expansion all
 * change the box through SetWindow, which also derives the centre that the world turns about. A
 * reset clears the pan, keeps the rotation, fits the box to the bounds and then sets up the
 * projection, which may reshape the fitted box. The pixel conversions ask for the viewport on each
 * call, so their results hold for the viewport of that moment.
 */
#include "meshview/render/base_renderer.h"

#include <cmath>

#include "meshview/model/scene.h"

namespace meshview {

namespace {

// The preset angles are the float values of the fractions of pi.
constexpr double kQuarterTurn = double(float(M_PI / 2));
constexpr double kHalfTurn = double(float(M_PI));
constexpr double kEighthTurn = double(float(M_PI / 4));
constexpr double kThreeEighths = double(float(3 * M_PI / 4));
constexpr double kSixthTurn = double(float(M_PI / 3));
constexpr double kTwoThirdsTurn = double(float(4 * M_PI / 3));

// A preset takes no turn, one or two. They run from left to right, the second about an axis that
// the first has already moved.
struct stPresetTurn {
    char axis;  // 'X' about the matrix's own first column, 'Z' about its third; 0: none
    double angle;
};

// The turns of presets 0..15, in order; preset 14 is the home orientation.
constexpr stPresetTurn kPresetTurns[16][2] = {
    {{'Z', kQuarterTurn}, {'X', kQuarterTurn}},       // 0: from +X
    {{'Z', -kQuarterTurn}, {'X', kQuarterTurn}},      // 1: from -X
    {{0, 0}, {0, 0}},                                 // 2: from +Z (top)
    {{'X', kHalfTurn}, {0, 0}},                       // 3: from -Z
    {{'X', kQuarterTurn}, {0, 0}},                    // 4: from -Y (front)
    {{'X', -kQuarterTurn}, {'Z', kHalfTurn}},         // 5: from +Y
    {{'Z', -kEighthTurn}, {'X', kSixthTurn}},         // 6..9: 30 degrees above
    {{'Z', kEighthTurn}, {'X', kSixthTurn}},          //
    {{'Z', -kThreeEighths}, {'X', kSixthTurn}},       //
    {{'Z', kThreeEighths}, {'X', kSixthTurn}},        //
    {{'Z', -kEighthTurn}, {'X', -kTwoThirdsTurn}},    // 10..13: 30 degrees below
    {{'Z', kEighthTurn}, {'X', -kTwoThirdsTurn}},     //
    {{'Z', -kThreeEighths}, {'X', -kTwoThirdsTurn}},  //
    {{'Z', kThreeEighths}, {'X', -kTwoThirdsTurn}},   //
    {{0, 0}, {0, 0}},                                 // 14: home
    {{'X', kHalfTurn}, {0, 0}},                       // 15: from -Z
};

void ZeroTranslation(stTransform& m) {
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
}

}  // namespace

// The centre is not part of the saved state, because SetWindow derives it again from the two
// corners.
void cBase3DRenderer::stViewState::Restore() {
    if (!renderer_) return;
    renderer_->SetViewMatrix(matrix_);
    renderer_->SetWindow(min_, max_);
}

// Only preset 14 reads homeOrientation as its source, so filling it through preset 4 is not
// circular.
cBase3DRenderer::cBase3DRenderer() {
    GetPresetOrientation(homeOrientation, 4);
}

// FLT_MAX in x marks a point that is not set. Floats near FLT_MAX lie about 2e31 apart, so the
// tolerance amounts to an exact comparison.
bool cBase3DRenderer::IsReferencePointSet() const {
    return std::fabs(referencePoint.x - FLT_MAX) >= 1.1920929e-7f;
}

void cBase3DRenderer::SetupProjection(I3DScene* scene) {
    if (!perspective_) AdjustWindowToAspect(aspect_);
}

// The table's turns work on the inverted matrix, whose columns are the axes to turn about, and
// GetPresetOrientation inverts back afterwards. For preset 2, which has no turns, the two
// inversions cancel for a rigid base and only its translation is lost.
void cBase3DRenderer::GetStandardView(stTransform& out, I3DScene*, int preset) {
    out = baseOrientation;
    InvertRigid(out);
    GetPresetOrientation(out, preset);
}

bool cBase3DRenderer::SetPerspective(bool on) {
    bool previous = perspective_;
    perspective_ = on;
    return previous;
}

// The pan is cleared first because view_ itself is handed on as the matrix to keep. The projection
// comes last since it works from the window that the fit has just set.
void cBase3DRenderer::ResetView(I3DScene* scene, ISceneObject* object) {
    if (!scene) return;
    UnsetReferencePoint();
    SetPan(0, 0);
    SetViewMatrixAndFit(view_, scene, object);
    SetupProjection(scene);
}

// The level can only go down here: after a call with 1, a call with 2 changes nothing.
void cBase3DRenderer::InvalidateCache(uint32_t level) {
    if (level < cachedLevel_) cachedLevel_ = level;
}

// In perspective the result stays in device pixels with y upwards. Otherwise it is the offset from
// the viewport's middle in view units, relative to centre_ as in WorldToView. With scale 1, a
// viewport 800 wide and a window 4 wide, pixel 600 gives (600 - 400) * 4 / 800 = 1.
void cBase3DRenderer::ScreenToView(int px, int py, float& x, float& y) {
    stRect v;
    GetViewport(v);
    // The client pixel in the viewport's device pixels.
    const float gx = float(px * screenScale_), gy = float(py * screenScale_);
    if (perspective_) {
        x = gx;
        y = float(v.bottom - v.top) - gy;
        return;
    }
    const float w = float(v.right - v.left), h = float(v.bottom - v.top);
    const float dx = max_.x - min_.x, dy = max_.y - min_.y;
    if (std::fabs(dx) < 1e-8f || std::fabs(dy) < 1e-8f || w == 0 || h == 0) {
        x = y = 0;
        return;
    }
    x = (gx - w / 2) * dx / w;
    y = ((float(v.bottom - v.top) - gy) - h / 2) * dy / h;
}

// Reverses the parallel case of ScreenToView, with y counted downwards again. In a rectangle of
// 800 by 600 at the origin and a window of 4 by 3, the point (1, 0.75) lands on pixel (600, 150).
stPoint cBase3DRenderer::ViewToScreenIn(const stRect& rect, float x, float y) {
    const float w = float(rect.right - rect.left), h = float(rect.bottom - rect.top);
    const float dx = max_.x - min_.x, dy = max_.y - min_.y;
    // A window without extent shows everything at the centre (and divides by nothing).
    const float sx = std::fabs(dx) < 1e-8f ? 0 : x * w / dx;
    const float sy = std::fabs(dy) < 1e-8f ? 0 : y * h / dy;
    return {int32_t(sx + w / 2), rect.bottom - int32_t(sy + h / 2) - rect.top};
}

stPoint cBase3DRenderer::ViewToScreen(float x, float y) {
    stRect v;
    GetViewport(v);
    const stPoint device =
        perspective_ ? stPoint{int32_t(x), v.bottom - int32_t(y) - v.top} : ViewToScreenIn(v, x, y);
    if (screenScale_ == 1.0) return device;
    // Rounding down also holds for points left of or above the view: at scale 2, device pixel -1
    // belongs to client pixel -1, where truncation would give 0.
    return {int32_t(std::floor(device.x / screenScale_)),
            int32_t(std::floor(device.y / screenScale_))};
}

// Taking the difference of two conversions cancels the offset of the viewport's middle. In
// perspective the length comes out in device pixels.
float cBase3DRenderer::PixelsToViewLength(int pixels) {
    float x0, y0, x1, y1;
    ScreenToView(pixels, 0, x1, y1);
    ScreenToView(0, 0, x0, y0);
    return std::fabs(x1 - x0);
}

void cBase3DRenderer::WorldToView(stVector3& out, const stVector3& world, bool) {
    // Subtracting the centre in double before the rotation keeps digits that float would lose for
    // models far from the origin.
    const double d[3] = {double(world.x) - centre_.x, double(world.y) - centre_.y,
                         double(world.z) - centre_.z};
    double v[3];
    view_.Apply(d, v);
    out = {float(v[0]), float(v[1]), float(v[2])};
}

// Multiplies by the transpose after taking off the translation, which undoes the base WorldToView
// as long as the matrix part is a pure rotation.
void cBase3DRenderer::ViewToWorld(stVector3& out, const stVector3& view) {
    const double d[3] = {double(view.x) - view_.m[0][3], double(view.y) - view_.m[1][3],
                         double(view.z) - view_.m[2][3]};
    double w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = view_.m[0][c] * d[0] + view_.m[1][c] * d[1] + view_.m[2][c] * d[2];
    out = {float(centre_.x + w[0]), float(centre_.y + w[1]), float(centre_.z + w[2])};
}

void cBase3DRenderer::FlipPointY(stPoint& point) {
    stRect v;
    GetViewport(v);
    // Pixel rows are indices, hence the 1: with a bottom of 600, row 0 becomes 599. FlipRectY
    // mirrors edges and needs no such step, so 10..20 becomes 580..590.
    point.y = v.bottom - point.y - 1;
}

void cBase3DRenderer::FlipRectY(stRect& rect) {
    stRect v;
    GetViewport(v);
    const int32_t top = v.bottom - rect.bottom, bottom = v.bottom - rect.top;
    rect.top = top;
    rect.bottom = bottom;
}

int cBase3DRenderer::FlipRectInside(stRect& rect) {
    stRect v;
    GetViewport(v);
    const int32_t top = v.bottom - rect.bottom - 2, bottom = v.bottom - rect.top - 2;
    rect.top = top;
    rect.bottom = bottom;
    return top;
}

// Perspective mode, aspect and reference point are not stored, so restoring leaves them as they
// are at that time.
std::unique_ptr<IViewState> cBase3DRenderer::SaveViewState() {
    auto state = std::make_unique<stViewState>(this);
    GetWindow(state->min_, state->max_);
    state->matrix_ = view_;
    return state;
}

bool cBase3DRenderer::FitToBounds(I3DScene* scene, ISceneObject* object) {
    stBox box;
    if (scene) box = object ? scene->GetObjectBounds(object) : scene->GetBounds();
    if (!box.IsValid()) {
        SetWindow({-1, -1, -1}, {1, 1, 1});
        return false;
    }
    double half[3], m[3], sum = 0;
    for (int a = 0; a < 3; ++a) {
        m[a] = (double(box.min[a]) + box.max[a]) * 0.5;
        half[a] = (double(box.max[a]) - box.min[a]) / 2;
        sum += half[a] * half[a];
    }
    // Half the box diagonal is the radius of the sphere around the box, so turning the model
    // cannot push it out of this cube. The factor adds a margin: half sizes 1, 1, 1 give 1.2 *
    // 1.732, about 2.08.
    const double r = double(1.2f) * std::sqrt(sum);
    SetWindow({float(m[0] - r), float(m[1] - r), float(m[2] - r)},
              {float(m[0] + r), float(m[1] + r), float(m[2] + r)});
    return true;
}

void cBase3DRenderer::GetWindow(stVector3& min, stVector3& max) {
    min = min_;
    max = max_;
}

void cBase3DRenderer::SetWindow(const stVector3& min, const stVector3& max) {
    min_ = min;
    max_ = max;
    centre_ = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
}

// Averages the present width with the width that the height asks for, about an unchanged middle. A
// window of 4 by 4 at aspect 2 becomes 6 by 3, and a second call leaves it so. The aspect must not
// be zero.
void cBase3DRenderer::AdjustWindowToAspect(double aspect) {
    const double w = double(max_.x) - min_.x, h = double(max_.y) - min_.y;
    const double width = (w + h * aspect) / 2, height = width / aspect;
    const double cx = (double(min_.x) + max_.x) / 2, cy = (double(min_.y) + max_.y) / 2;
    SetWindow({float(cx - width / 2), float(cy - height / 2), min_.z},
              {float(cx + width / 2), float(cy + height / 2), max_.z});
}

// Unequal amounts on opposite sides move the centre too, and with it the point the view turns
// about.
void cBase3DRenderer::ExpandWindow(float left, float right, float bottom, float top) {
    SetWindow({min_.x - left, min_.y - bottom, min_.z}, {max_.x + right, max_.y + top, max_.z});
}

void cBase3DRenderer::ExpandWindowUniform(float by) {
    ExpandWindow(by, by, by, by);
}

bool cBase3DRenderer::SetViewMatrixAndFit(const stTransform& matrix, I3DScene* scene,
                                          ISceneObject* object) {
    SetViewMatrix(matrix);
    view_.m[2][3] = 0;
    return FitToBounds(scene, object);
}

void cBase3DRenderer::SetPan(double x, double y) {
    view_.m[0][3] = x;
    view_.m[1][3] = y;
}

void cBase3DRenderer::ViewDelta(stVector3& out, const stPoint& a, const stPoint& b) {
    float xa, ya, xb, yb;
    ScreenToView(a.x, a.y, xa, ya);
    ScreenToView(b.x, b.y, xb, yb);
    out = {xb - xa, yb - ya, 0};
}

void cBase3DRenderer::GetPresetOrientation(stTransform& m, int preset) {
    if (preset == 14) {
        m = homeOrientation;
        ZeroTranslation(m);
        return;
    }
    if (preset >= 0 && preset <= 15) {
        for (const stPresetTurn& turn : kPresetTurns[preset]) {
            if (!turn.axis) continue;
            const int column = turn.axis == 'X' ? 0 : 2;
            // Read inside the loop so that the second turn sees the axis as the first one left it.
            // For preset 0 from the identity, the X column is (0, 1, 0) by then, and the final
            // inversion gives a third row of (1, 0, 0), so +X points at the viewer.
            const double axis[3] = {m.m[0][column], m.m[1][column], m.m[2][column]};
            RotateAboutAxis(m, axis, turn.angle);
        }
        InvertRigid(m);
    }
    ZeroTranslation(m);
}

}  // namespace meshview
