/*
 * Turns mouse drags into camera changes. A button press picks an action and records the starting
 * state, mouse moves past a small threshold apply one step at a time, and the release ends the
 * action and resets the mode to idle. Zoom, translate and rotate steps work on the difference
 * between the new position and the view's last position, so the caller must update that position
 * after the move is handled. dragState_ holds the running action and dragging_ tells whether the
 * threshold was passed. The modes differ in the actions bound to the three buttons; the rectangle
 * zoom also draws an overlay.
 */
#include "meshview/view/modes.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "meshview/model/scene.h"
#include "meshview/render/transform.h"

namespace meshview {

namespace {

// Stands in the x of a pivot to mean that there is none; y and z are then ignored.
constexpr float kNoPivot = FLT_MAX;
// Squared pixel distance a drag must pass before it acts.
constexpr int kDragThresholdSquared = 16;

// The comparison is strict: a move of 4 pixels along one axis gives 16 and does not pass, while 4
// and 1 give 17 and do.
bool PassedThreshold(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    return dx * dx + dy * dy > kDragThresholdSquared;
}

struct stVec {
    double x = 0, y = 0, z = 0;
    double Dot(const stVec& o) const { return x * o.x + y * o.y + z * o.z; }
    stVec Cross(const stVec& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double LengthSquared() const { return Dot(*this); }
    // The vector must not have zero length, or the division yields no usable direction; RotateStep
    // tests the lengths before it calls this.
    stVec Normalised() const {
        const double length = std::sqrt(LengthSquared());
        return {x / length, y / length, z / length};
    }
};

}  // namespace

void cUserInteractiveMode::Cancel(IInteractiveView* view) {
    if (!IsFinishBlocked()) Finish(view);
}

// Nothing may touch the mode's members after this call, which is why EndAction makes it last and
// then returns a local value.
bool cUserInteractiveMode::Finish(IInteractiveView* view) {
    // The view deletes this mode before the call returns.
    view->SendModeFinished(code_, this);
    return true;
}

CUIM_RotateTranslate::CUIM_RotateTranslate(bool temporary, IInteractiveView* view)
    : CUIM_RotateTranslate(kModeRotateTranslate, temporary, view, kActionZoom, kActionRotate,
                           kActionTranslate, true) {}

// A null view is accepted: the mode is then built without showing a cursor. With
// rightCursorPending set, a right press holds its cursor back until the first drag step.
CUIM_RotateTranslate::CUIM_RotateTranslate(int32_t code, bool temporary, IInteractiveView* view,
                                           int32_t left, int32_t middle, int32_t right,
                                           bool rightCursorPending)
    : cUserInteractiveMode(code, temporary),
      leftAction_(left),
      middleAction_(middle),
      rightAction_(right),
      rightCursorPending_(rightCursorPending) {
    if (view) view->ShowCursorId(cursorId_);
}

CUIM_Rotate::CUIM_Rotate(bool temporary, IInteractiveView* view)
    : CUIM_RotateTranslate(kModeRotate, temporary, view, kActionRotate, kActionRotate,
                           kActionRotate, false) {}

CUIM_Translate::CUIM_Translate(bool temporary, IInteractiveView* view)
    : CUIM_RotateTranslate(kModeTranslate, temporary, view, kActionTranslate, kActionTranslate,
                           kActionTranslate, false) {}

CUIM_Zoom::CUIM_Zoom(bool temporary, IInteractiveView* view)
    : CUIM_RotateTranslate(kModeZoom, temporary, view, kActionZoom, kActionZoom, kActionZoom,
                           false) {}

CUIM_ZoomRect::CUIM_ZoomRect(bool temporary, IInteractiveView* view)
    : CUIM_RotateTranslate(kModeZoomRect, temporary, view, kActionZoomRect, kActionRotate,
                           kActionTranslate, true) {
    rectCursor_ = kCursorZoomRect;
}

// Returns a new object that the caller must take over and delete, or null for a code that has no
// standard mode.
cUserInteractiveMode* CreateStandardMode(int32_t code, bool temporary, IInteractiveView* view) {
    switch (code) {
        case kModeRotateTranslate:
            return new CUIM_RotateTranslate(temporary, view);
        case kModeRotate:
            return new CUIM_Rotate(temporary, view);
        case kModeTranslate:
            return new CUIM_Translate(temporary, view);
        case kModeZoom:
            return new CUIM_Zoom(temporary, view);
        case kModeZoomRect:
            return new CUIM_ZoomRect(temporary, view);
        default:
            return nullptr;
    }
}

bool CUIM_RotateTranslate::OnLButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
    StartAction(leftAction_, x, y, flags, view);
    return true;
}

bool CUIM_RotateTranslate::OnLButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) {
    return EndAction(leftAction_, view);
}

bool CUIM_RotateTranslate::OnMButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
    StartAction(middleAction_, x, y, flags, view);
    return true;
}

bool CUIM_RotateTranslate::OnMButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) {
    return EndAction(middleAction_, view);
}

bool CUIM_RotateTranslate::OnRButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
    // The drag cursor shows only once the drag really starts: a right click stays a click.
    if (rightCursorPending_) cursorPending_ = true;
    StartAction(rightAction_, x, y, flags, view);
    return true;
}

bool CUIM_RotateTranslate::OnRButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) {
    return EndAction(rightAction_, view);
}

// The id is remembered even while the cursor is held back, so that OnMouseMove can show it after
// the first drag step.
void CUIM_RotateTranslate::SetCursorId(int32_t id, IInteractiveView* view) {
    cursorId_ = id;
    if (!cursorPending_) view->ShowCursorId(id);
}

void CUIM_RotateTranslate::ResetToIdle(IInteractiveView* view) {
    dragState_ = 0;
    pressX_ = pressY_ = currentX_ = currentY_ = 0;
    dragging_ = false;
    // Cleared before SetCursorId, which would otherwise remember the idle cursor without showing
    // it.
    cursorPending_ = false;
    SetCursorId(kCursorIdle, view);
}

void CUIM_RotateTranslate::ResetMode(IInteractiveView* view) {
    ResetToIdle(view);
}

// Gives false while the pointer is back on the exact press pixel, although dragging_ stays set.
bool CUIM_RotateTranslate::IsDragging() {
    return dragState_ != 0 && dragging_ && (currentX_ != pressX_ || currentY_ != pressY_);
}

// dragState_ is kept, so the action is suspended rather than ended: steps resume as soon as a move
// lies beyond the threshold from the press point again. A release before that counts as no
// movement.
bool CUIM_RotateTranslate::OnMouseLeave(IInteractiveView* view) {
    dragging_ = false;
    return false;
}

// Records the press and prepares the chosen action. The view's press position must be set before
// this, since StartZoom and StartZoomRect read it. The mouse is captured and the camera marked as
// interacting until EndAction or Deactivate undoes both.
void CUIM_RotateTranslate::StartAction(int32_t action, int x, int y, uint32_t flags,
                                       IInteractiveView* view) {
    pressX_ = currentX_ = x;
    pressY_ = currentY_ = y;
    dragging_ = false;
    dragState_ = action;
    view->CaptureMouse();
    if (cBase3DRenderer* camera = view->GetCamera()) camera->interacting = 1;
    switch (action) {
        case kActionRotate:
            StartRotate(flags, view);
            break;
        case kActionTranslate:
            SetCursorId(translateCursor_, view);
            break;
        case kActionZoom:
            StartZoom(view);
            SetCursorId(zoomCursor_, view);
            break;
        case kActionZoomRect:
            StartZoomRect(view);
            SetCursorId(rectCursor_, view);
            break;
        default:
            break;
    }
}

// Chooses the kind of rotation and the pivot for the whole drag; RotateStep reads both on later
// moves.
void CUIM_RotateTranslate::StartRotate(uint32_t flags, IInteractiveView* view) {
    SetCursorId(rotateCursor_, view);
    const int w = view->GetClientWidth(), h = view->GetClientHeight();
    const int cx = w / 2, cy = h / 2;
    const int radius = std::max(cx, cy) - 20;
    const int dx = pressX_ - cx, dy = pressY_ - cy;
    // Kind 1 is the trackball, kind 2 a turn about one axis. In a client of 800 x 600 the radius
    // is 400 - 20 = 380: a press 300 pixels right of the centre gives kind 1, one 390 pixels right
    // gives kind 2. The test for a positive radius keeps a tiny window from getting a circle out
    // of the square of a negative number.
    rotateKind_ = radius > 0 && dx * dx + dy * dy < radius * radius ? 1 : 2;

    cBase3DRenderer* camera = view->GetCamera();
    I3DScene* scene = view->GetInteractionScene();
    if (!camera) return;
    const stVector3& centre = camera->GetWindowCentre();
    const double reference[3] = {centre.x, centre.y, centre.z};
    // With Ctrl the pivot is the point hit on the model, and the trackball is used wherever the
    // press was. On a miss the code goes on below, where the reference point just unset is worked
    // out afresh.
    if (flags & MK_CONTROL) {
        camera->UnsetReferencePoint();
        float px = 0, py = 0;
        camera->ScreenToView(pressX_, pressY_, px, py);
        stPickHit hit;
        if (scene) scene->PickTriangle(camera->GetViewMatrix(), reference, px, py, hit);
        if (hit.IsHit()) {
            view->SetPivot({hit.point[0], hit.point[1], hit.point[2]});
            rotateKind_ = 1;
            return;
        }
    }
    // The mean of what lies in the window is kept in the camera, so further rotations reuse it
    // until a translation or zoom unsets it. mean starts with kNoPivot, so if the scene leaves it
    // unchanged the rotation runs without a pivot.
    if (!camera->IsReferencePointSet() && scene) {
        stVector3 min, max;
        camera->GetWindow(min, max);
        float mean[3] = {kNoPivot, 0, 0};
        scene->GetMeanInScreenBox(camera->GetViewMatrix(), reference, (max.x - min.x) / 2,
                                  (max.y - min.y) / 2, mean);
        camera->referencePoint = {mean[0], mean[1], mean[2]};
    }
    view->SetPivot(camera->referencePoint);
}

// Saves the press point in window coordinates together with the pan at that moment. ZoomStep needs
// the pair to hold the pressed point in place, as both the window and the pan change during the
// drag.
void CUIM_RotateTranslate::StartZoom(IInteractiveView* view) {
    cBase3DRenderer* camera = view->GetCamera();
    if (!camera) return;
    const stPoint press = view->GetPressPosition();
    camera->ScreenToView(press.x, press.y, pressWindowX_, pressWindowY_);
    const stTransform& matrix = camera->GetViewMatrix();
    pressPanX_ = matrix.m[0][3];
    pressPanY_ = matrix.m[1][3];
}

void CUIM_RotateTranslate::StartZoomRect(IInteractiveView* view) {
    const stPoint press = view->GetPressPosition();
    // Starts with no size, so OnDrawOverlay draws nothing until the first drag step.
    rubberBand_ = {press.x, press.y, press.x, press.y};
    StartZoom(view);
}

// Applies one step of the running action. Below the threshold the move is reported as handled but
// changes nothing; once the threshold is passed, small moves count too, even back near the press
// point.
bool CUIM_RotateTranslate::OnMouseMove(int x, int y, uint32_t flags, IInteractiveView* view) {
    if (dragState_ == 0) return false;
    currentX_ = x;
    currentY_ = y;
    if (!dragging_ && PassedThreshold(pressX_, pressY_, x, y)) dragging_ = true;
    if (!dragging_) return true;
    switch (dragState_) {
        case kActionZoom:
            ZoomStep(x, y, view);
            break;
        case kActionZoomRect: {
            const stPoint press = view->GetPressPosition();
            // Sorting the corners lets the user drag in any direction: a press at (100, 80) and a
            // move to (40, 120) give left 40, top 80, right 100, bottom 120.
            rubberBand_ = {std::min(press.x, x), std::min(press.y, y), std::max(press.x, x),
                           std::max(press.y, y)};
            // Only the overlay changes: the 3D picture comes from the frame cache.
            view->Draw(kDragFrameBudget);
            break;
        }
        case kActionTranslate:
            TranslateStep(x, y, view);
            break;
        case kActionRotate:
            RotateStep(x, y, view);
            break;
        default:
            break;
    }
    if (cursorPending_) {
        cursorPending_ = false;
        view->ShowCursorId(cursorId_);
    }
    return true;
}

// Zooms by the vertical distance moved since the last position, measured in window units. A
// positive d widens the window, a negative one narrows it; the horizontal part is scaled by the
// aspect ratio.
void CUIM_RotateTranslate::ZoomStep(int x, int y, IInteractiveView* view) {
    cBase3DRenderer* camera = view->GetCamera();
    if (!camera) return;
    const stPoint last = view->GetLastPosition();
    float lastX = 0, lastY = 0, nowX = 0, nowY = 0;
    camera->ScreenToView(last.x, last.y, lastX, lastY);
    camera->ScreenToView(x, y, nowX, nowY);
    float d = nowY - lastY;
    if (view->IsWheelZoomReversed()) d = -d;
    stVector3 min, max;
    camera->GetWindow(min, max);
    const bool perspective = camera->IsPerspective();
    // Limits a step that would turn the window inside out. For a window 10 wide and 6 high, d = -4
    // gives a height of 6 - 8 < 0, so d becomes -3, half the smaller side.
    if (!perspective && (max.x + d < min.x - d || max.y + d < min.y - d))
        d = -std::min((max.x - min.x) / 2, (max.y - min.y) / 2);
    const float aspect = float(*camera->GetAspectRatio());
    camera->ExpandWindow(d * aspect, d * aspect, d, d);
    // The point pressed stays under the press position. (The mode's own press position: a wrap
    // of the cursor moves the view's, and the picture must not jump then.)
    float pressX = 0, pressY = 0;
    camera->ScreenToView(pressX_, pressY_, pressX, pressY);
    // ExpandWindow has changed what the press pixel maps to, so the pan takes up the difference.
    // With a pan of 2 and a press at 3 when the drag began, and the same pixel now at 1.5, the new
    // pan is 2 - 3 + 1.5 = 0.5.
    camera->SetPan(pressPanX_ - pressWindowX_ + pressX, pressPanY_ - pressWindowY_ + pressY);
    if (perspective) {
        const double z = camera->GetViewMatrix().m[2][3];
        // In perspective the zoom also moves the depth offset, by more the further below zero it
        // lies: z = -200 gives c = 3, so d = 0.5 moves it to -200 - 2 * 0.5 * 3 = -203. From zero
        // upwards c stays 1.
        const double c = z >= 0 ? 1.0 : 1.0 + std::fabs(z / 100);
        camera->SetDepthOffset(z - 2 * d * c);
    } else {
        camera->SetupProjection(view->GetInteractionScene());
    }
    // Must come before the draw, which could otherwise reuse the frame cached for the old camera.
    camera->InvalidateCache(0);
    view->Draw(kDragFrameBudget);
}

// Shifts the pan by the distance between the last and the new position in window units, scaled by
// a depth factor in perspective.
void CUIM_RotateTranslate::TranslateStep(int x, int y, IInteractiveView* view) {
    cBase3DRenderer* camera = view->GetCamera();
    if (!camera) return;
    stVector3 min, max;
    camera->GetWindow(min, max);
    const double dx = double(max.x) - min.x, dy = double(max.y) - min.y, dz = double(max.z) - min.z;
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    stTransform& matrix = camera->GetViewMatrix();
    // r compares the depth offset with the window's diagonal. In perspective a diagonal of 100 and
    // an offset of -50 give r = -0.5 and f = 7.5. The clamp keeps f between 0 and 10, and a window
    // without extent takes r = 0, so f = 5, instead of dividing by zero.
    const double r = diagonal > 0 ? std::clamp(matrix.m[2][3] / diagonal, -1.0, 1.0) : 0.0;
    const double f = camera->IsPerspective() ? (1 - r) * 5 : 1.0;
    const stPoint last = view->GetLastPosition();
    float lastX = 0, lastY = 0, nowX = 0, nowY = 0;
    camera->ScreenToView(last.x, last.y, lastX, lastY);
    camera->ScreenToView(x, y, nowX, nowY);
    camera->SetPan(matrix.m[0][3] + f * (nowX - lastX), matrix.m[1][3] + f * (nowY - lastY));
    camera->InvalidateCache(0);
    view->Draw(kDragFrameBudget);
}

// Turns the view matrix by the movement since the last position, then corrects the translation so
// that the pivot stays in place. The work is done on a copy, so the early returns leave the camera
// unchanged.
void CUIM_RotateTranslate::RotateStep(int x, int y, IInteractiveView* view) {
    cBase3DRenderer* camera = view->GetCamera();
    if (!camera) return;
    const stPoint last = view->GetLastPosition();
    if (last.x == x && last.y == y) return;
    const int w = view->GetClientWidth(), h = view->GetClientHeight();
    stTransform turned = camera->GetViewMatrix();
    const stTransform before = turned;
    bool turn = false;
    if (rotateKind_ == 1) {
        // The virtual trackball: a sphere as large as the smaller client size; points beyond it
        // lie on its rim.
        if (w <= 0 || h <= 0) return;
        const double r = std::min(w, h);
        auto onSphere = [&](int px, int py) {
            // Takes a pixel to a point relative to the client centre, with y turned upwards
            // because pixel rows count downwards. In a client of 400 x 300 the radius is 300: the
            // centre gives (0, 0, 300), and a point 200 to the right gets z = sqrt(90000 - 40000),
            // about 224.
            stVec v{px - w / 2.0, -(py - h / 2.0), 0};
            const double z2 = r * r - v.x * v.x - v.y * v.y;
            v.z = z2 > 0 ? std::sqrt(z2) : 0;
            return v;
        };
        const stVec from = onSphere(last.x, last.y), to = onSphere(x, y);
        if (from.LengthSquared() == 0 || to.LengthSquared() == 0) return;
        const stVec a = from.Normalised(), b = to.Normalised();
        const double dot = a.Dot(b);
        const stVec axis = a.Cross(b);
        // Opposite points give no axis: no turn rather than an invalid one.
        if (dot < 0.9999999999999 && axis.LengthSquared() > 1e-24) {
            const stVec unit = axis.Normalised();
            const double along[3] = {unit.x, unit.y, unit.z};
            // The view turns by twice the angle between the two points: 10 degrees on the sphere
            // turn it by 20. The clamp keeps rounding from pushing the dot product outside the
            // range of acos.
            RotateAboutAxis(turned, along, 2 * std::acos(std::clamp(dot, -1.0, 1.0)));
            turn = true;
        }
    } else {
        // About one axis: the angle swept around the client centre.
        const double cx = float(w) / 2, cy = float(h) / 2;
        const stVec from{last.x - cx, last.y - cy, 0}, to{x - cx, y - cy, 0};
        const stVec normal = from.Cross(to);
        constexpr double kMinimum = 1.1920929e-7;
        // Leaves when a point lies on the centre or when both lie on one line through it, as no
        // direction of turn can be told then.
        if (from.LengthSquared() < kMinimum || to.LengthSquared() < kMinimum ||
            normal.LengthSquared() < kMinimum)
            return;
        double angle = std::acos(std::clamp(from.Normalised().Dot(to.Normalised()), -1.0, 1.0));
        // acos gives no sign, so it comes from the cross product. With y pointing down, a move
        // from the right of the centre to below it has a positive z, and the quarter turn becomes
        // -90 degrees.
        if (normal.z > 0) angle = -angle;
        if (!std::isfinite(angle)) return;
        // The keys are read at each step, so pressing or releasing one in mid-drag changes the
        // axis at once: x with Ctrl, y with Alt, otherwise z. Ctrl wins if both are held.
        const uint32_t held = view->QueryHeldKeys();
        if (held & kHeldControl) {
            const double axis[3] = {1, 0, 0};
            RotateAboutAxis(turned, axis, angle);
            turn = true;
        } else if (held & kHeldAlt) {
            const double axis[3] = {0, 1, 0};
            RotateAboutAxis(turned, axis, angle);
            turn = true;
        } else if (std::fabs(angle) >= 0.00001) {
            const double axis[3] = {0, 0, 1};
            RotateAboutAxis(turned, axis, angle);
            turn = true;
        }
    }
    if (!turn) return;

    const stVector3 pivot = view->GetPivot();
    if (std::fabs(pivot.x - kNoPivot) >= kFloatEpsilon) {
        // Turn about the pivot: it keeps its place in view coordinates, so it stays on its pixel.
        const stVector3& c = camera->GetWindowCentre();
        const double offset[3] = {double(pivot.x) - c.x, double(pivot.y) - c.y,
                                  double(pivot.z) - c.z};
        // Apply includes the translation and ApplyLinear leaves it out, so their difference is the
        // translation the turned matrix needs. If the pivot was at 5 on an axis and the turn alone
        // takes it to 2, that translation is 3.
        double was[3], now[3];
        before.Apply(offset, was);
        turned.ApplyLinear(offset, now);
        for (int r = 0; r < 3; ++r)
            turned.m[r][3] = was[r] - now[r];
    }
    // In a parallel view the pivot is also measured in view coordinates before and after the new
    // matrix is set, and the pan makes up the difference: from 4 to 4.5 means a pan change of
    // -0.5. The first measurement must precede SetViewMatrix.
    if (!camera->IsPerspective() && std::fabs(pivot.x - kNoPivot) >= kFloatEpsilon) {
        stVector3 shown, moved;
        camera->WorldToView(shown, pivot, false);
        camera->SetViewMatrix(turned);
        camera->WorldToView(moved, pivot, false);
        camera->SetPan(turned.m[0][3] + (shown.x - moved.x), turned.m[1][3] + (shown.y - moved.y));
    } else {
        camera->SetViewMatrix(turned);
    }
    camera->InvalidateCache(0);
    view->Draw(kDragFrameBudget);
}

// Lets a drag go on past the monitor's edge by moving the cursor to the opposite side, and returns
// the client position to store as the last one. The rectangle zoom is left out, since its band
// ends at the pointer.
stPoint CUIM_RotateTranslate::AdjustCursorPos(int x, int y, IInteractiveView* view) {
    if (dragState_ != kActionRotate && dragState_ != kActionTranslate && dragState_ != kActionZoom)
        return {x, y};
    const stPoint screen = view->ClientToScreen({x, y});
    const stRect monitor = view->GetMonitorRect();
    stPoint wrapped = screen;
    // On a monitor from 0 to 1920, x = 1918 wraps to 4. That is outside the 2-pixel margin on the
    // left, so the next move does not send it straight back.
    if (screen.x >= monitor.right - 2)
        wrapped.x = monitor.left + 4;
    else if (screen.x <= monitor.left + 2)
        wrapped.x = monitor.right - 4;
    if (screen.y >= monitor.bottom - 2)
        wrapped.y = monitor.top + 4;
    else if (screen.y <= monitor.top + 2)
        wrapped.y = monitor.bottom - 4;
    if (wrapped == screen) return {x, y};
    view->SetCursorScreenPosition(wrapped);
    const stPoint client = view->ScreenToClientPoint(wrapped);
    // Both positions follow the jump, so the next step measures from the new place and does not
    // see a move across the whole screen.
    view->SetPressPosition(client);
    view->SetLastPosition(client);
    return client;
}

// Ends the running action and tells whether the release was used up: a rotation or translation
// reports whether the pointer ended beyond the threshold, both zooms report true. A release within
// the threshold of the press point counts as not moved, even after a longer drag.
bool CUIM_RotateTranslate::EndAction(int32_t action, IInteractiveView* view) {
    // Whether the drag did something, taken before the reset forgets it.
    const bool moved = dragging_ && PassedThreshold(pressX_, pressY_, currentX_, currentY_);
    const stRect band = rubberBand_;
    cBase3DRenderer* camera = view->GetCamera();
    if (camera) camera->interacting = 0;
    view->ReleaseMouseCapture();
    ResetToIdle(view);
    bool result = true;
    switch (action) {
        case kActionRotate:
            result = moved;
            // The pivot belongs to one drag, so it is set back to none here.
            view->SetPivot({kNoPivot, 0, 0});
            if (result) view->Redraw(0);
            break;
        case kActionTranslate:
            // The window now shows another part of the scene, so the next rotation has to work out
            // a new mean to turn about.
            if (camera) camera->UnsetReferencePoint();
            result = moved;
            if (result) view->Redraw(0);
            break;
        case kActionZoom:
            if (camera) camera->UnsetReferencePoint();
            view->Redraw(0);
            break;
        case kActionZoomRect:
            if (camera) camera->UnsetReferencePoint();
            view->ZoomToRect(band);
            // Emptied before the redraw, or the overlay would be painted once more over the zoomed
            // picture.
            rubberBand_ = {};
            view->Redraw(0);
            break;
        default:
            break;
    }
    // The last thing: the view deletes a temporary mode here.
    if (returnWhenDone_) Finish(view);
    return result;
}

// Changes the cursor alone; the axis follows from the keys that RotateStep queries itself.
bool CUIM_RotateTranslate::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags,
                                     IInteractiveView* view) {
    if (dragState_ == kActionRotate && key == VK_CONTROL) SetCursorId(rotateCtrlCursor_, view);
    return true;
}

bool CUIM_RotateTranslate::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags,
                                   IInteractiveView* view) {
    if (dragState_ == kActionRotate && key == VK_CONTROL) {
        SetCursorId(rotateCursor_, view);
        view->Draw(kDragFrameBudget);
    }
    return true;
}

// Paints the band as a translucent white area with a frame, and a small cross at its middle once
// both sides exceed 10 pixels. Painter state is saved and restored so that later drawing is
// unaffected.
void CUIM_ZoomRect::OnDrawOverlay(stGraphics* graphics, IInteractiveView* view) {
    if (rubberBand_.IsEmpty() || !graphics || !graphics->graphics) return;
    QPainter& painter = *graphics->graphics;
    const stRect& band = rubberBand_;
    const QRectF area(band.left, band.top, band.Width(), band.Height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, QColor(255, 255, 255, 0x60));
    painter.setPen(QPen(QColor(255, 255, 255, 255), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    if (band.Width() > 10 && band.Height() > 10) {
        const int cx = (band.left + band.right) / 2, cy = (band.top + band.bottom) / 2;
        painter.setPen(QPen(QColor(255, 255, 255, 255), 1.0));
        painter.drawLine(cx - 5, cy, cx + 5, cy);
        painter.drawLine(cx, cy - 5, cx, cy + 5);
    }
    painter.restore();
    // The frame's pen is 2 wide and centred on the edge, so it reaches 1 pixel beyond the band;
    // the dirty rectangle grows by as much.
    if (graphics->collector)
        AddDirtyRect(graphics->collector,
                     {band.left - 1, band.top - 1, band.right + 1, band.bottom + 1});
}

// Abandons a drag in progress without zooming to the band. It undoes what StartAction set on the
// camera and the mouse, as no EndAction may follow.
bool CUIM_ZoomRect::Deactivate(IInteractiveView* view) {
    if (cBase3DRenderer* camera = view->GetCamera()) camera->interacting = 0;
    view->ReleaseMouseCapture();
    ResetToIdle(view);
    rubberBand_ = {};
    // Takes the rubber band off the screen; the 3D picture comes from the frame cache.
    view->Redraw(1);
    return true;
}

}  // namespace meshview
