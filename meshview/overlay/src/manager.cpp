/*
 * Lays out and draws the overlay's controls and routes input to them. cScreenObjectManager stands
 * before two roots, a canvas drawn with QPainter and a GL one; the canvas is asked first for a
 * hit, and only while enabled_ is nonzero. Mouse events pass through Route, which brings the hover
 * up to date before it sends the event, while key and command events go to the focus control
 * alone. hover_ and focus_ hold references, so both are let go before a control is removed from
 * its root.
 */
#include "meshview/overlay/manager.h"

#include <QPainter>

namespace meshview {

// The canvas takes its desired size from the view and not from its children, so the size is stored
// directly and the measure marked valid.
void cC_CanvasPanel::SetCanvasSize(int32_t width, int32_t height) {
    canvasSize_ = {width, height};
    desiredSize_ = canvasSize_;
    SetMeasureValid();
}

// Starts from a rectangle of the desired size at (x, y), then aligns each axis within the slot
// narrowed by the control's margins. No child record is read or changed.
stLayoutRect cC_CanvasPanel::PlaceAt(IScreenControl_GDI* control, cGraphicsRecord* graphics,
                                     IOverlayView* view, const stLayoutRect& slot, int32_t x,
                                     int32_t y) {
    const stLayoutSize desired = control->GetDesiredSize(graphics, view);
    stLayoutRect rect{x, y, x + desired.width, y + desired.height};
    AlignInSlot(rect.left, rect.right, control->GetHorizontalAlignment(), 0, 0,
                slot.left + control->GetMarginLeft(), slot.right - control->GetMarginRight(),
                false);
    AlignInSlot(rect.top, rect.bottom, control->GetVerticalAlignment(), 0, 0,
                slot.top + control->GetMarginTop(), slot.bottom - control->GetMarginBelow(), true);
    return rect;
}

stLayoutRect cC_CanvasPanel::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                    IOverlayView* view) {
    stLayoutRect arranged;
    if (BeginLayout(graphics, available, view, arranged)) return arranged;

    // Limited to 0 because the padding can exceed the room: 20 available with 15 on both sides
    // gives 0 and not -10.
    const int32_t innerWidth =
        std::max(available->width - padding_.right - padding_.left, int32_t(0));
    const int32_t innerHeight =
        std::max(available->height - padding_.bottom - padding_.top, int32_t(0));
    const stLayoutSize inner{innerWidth, innerHeight};
    for (Node* node = children_.Last(); node; node = node->previous) {
        stC_ChildEmty& record = node->value;
        if (!record.child->IsVisible()) continue;
        const stLayoutRect rect = record.child->Layout(graphics, &inner, view);
        record.left = rect.left, record.top = rect.top;
        record.right = rect.right, record.bottom = rect.bottom;
        // With no alignment of its own the canvas positions children by their offsets.
        if (horizontalAlignment_ == Alignment::None)
            record.left = 0;
        else
            record.offsetX = 0;
        // Each axis is decided separately. Either the offset or the laid-out edge carries the
        // position and the other is zeroed, so adding the two does not count it twice.
        if (verticalAlignment_ == Alignment::None)
            record.top = 0;
        else
            record.offsetY = 0;
    }
    StoreLayout(arranged, *available);
    return arranged;
}

// Layout runs before each draw, so the records read for the dirty rectangles are current. A
// rectangle is reported with its offsets added, since the position may be held there and not in
// the edges.
void cScreenObjectManager_GDI::DrawOverlay(cGraphicsRecord* graphics, IOverlayView* view) {
    const stLayoutSize canvas = canvasSize_;
    Layout(graphics, &canvas, view);
    Draw(graphics, view);
    if (!graphics->collector) return;
    for (Node* node = children_.First(); node; node = node->next) {
        const stC_ChildEmty& record = node->value;
        if (!record.child->IsVisible()) continue;
        graphics->collector->AddDirtyRect(
            stLayoutRect{record.left, record.top, record.right, record.bottom}.Moved(
                record.offsetX, record.offsetY));
    }
}

namespace {

// Draws the control with the painter's origin at (x, y) and puts the world transform back.
void DrawTranslated(IScreenControl_GDI* control, cGraphicsRecord* graphics, IOverlayView* view,
                    int32_t x, int32_t y) {
    QPainter* painter = graphics->Painter();
    // The whole transform is saved instead of translating back, so changes the control leaves
    // behind are undone as well. Without an active painter the control's Draw is still called, and
    // only the save and restore are skipped.
    const QTransform saved = painter ? painter->worldTransform() : QTransform();
    graphics->Translate(x, y);
    control->Draw(graphics, view);
    if (painter) painter->setWorldTransform(saved);
}

}  // namespace

// Works from the rectangle that Layout returns and touches no child record, so the control need
// not be a child of the canvas.
void cScreenObjectManager_GDI::DrawControl(IScreenControl_GDI* control, cGraphicsRecord* graphics) {
    const stLayoutSize canvas = canvasSize_;
    const stLayoutRect rect = control->Layout(graphics, &canvas, view_);
    DrawTranslated(control, graphics, view_, rect.left, rect.top);
    if (graphics->collector) graphics->collector->AddDirtyRect(rect);
}

// The point is an anchor whose meaning follows the alignment. With x = 100 and width 40, Center
// without a margin starts at 80, and Far with a right margin of 5 starts at 55. In the default
// case the point is the top left corner and margins are not applied.
void cScreenObjectManager_GDI::DrawControlAt(IScreenControl_GDI* control, cGraphicsRecord* graphics,
                                             int32_t x, int32_t y) {
    const stLayoutSize size = control->GetDesiredSize(graphics, view_);
    // The returned rectangle is not needed; the call lets the control arrange itself at its
    // desired size before it is drawn.
    control->Layout(graphics, &size, view_);
    switch (control->GetHorizontalAlignment()) {
        case Alignment::Center:
            x = x - size.width / 2 - control->GetMarginLeft();
            break;
        case Alignment::Far:
            x = x - size.width - control->GetMarginRight();
            break;
        default:
            break;
    }
    switch (control->GetVerticalAlignment()) {
        case Alignment::Center:
            y = y - size.height / 2 - control->GetMarginTop();
            break;
        case Alignment::Far:
            y = y - size.height - control->GetMarginBelow();
            break;
        default:
            break;
    }
    DrawTranslated(control, graphics, view_, x, y);
    if (graphics->collector)
        graphics->collector->AddDirtyRect({x, y, x + size.width, y + size.height});
}

// Neither argument is used: the whole view is repainted. The cache is invalidated first, so that
// the repaint does not work from the old state. The answer is 0 when there is no view or window,
// or while redrawing is locked.
int cScreenObjectManager_GDI::InvalidateChildRect(const stLayoutRect& rect,
                                                  IScreenControl_GDI* child) {
    if (!view_ || !view_->HasWindow() || view_->IsRedrawLocked()) return 0;
    view_->InvalidateCache(view_->GetOverlayInvalidateLevel());
    view_->RepaintWindow();
    return 1;
}

cScreenObjectFocusManager::~cScreenObjectFocusManager() {
    ReleaseAndClear(focus_);
}

void cScreenObjectFocusManager::DropFocus(IScreenControl* control) {
    if (!control || focus_ != control) return;
    // The member is cleared before the notice, so code run by OnFocusRemoved finds no focus and
    // cannot release this reference a second time. The local pointer keeps the control alive until
    // the notice has returned.
    IScreenControl* focus = std::exchange(focus_, nullptr);
    focus->OnFocusRemoved();
    focus->Release();
}

cScreenObjectManager::cScreenObjectManager(IOverlayView* view)
    : gdiRoot_(new cScreenObjectManager_GDI(view)),
      glRoot_(new cScreenObjectManager_GL(view)),
      view_(view) {
    glRoot_->AddRef();
}

// The hovered control gets no leave notice here. The focus reference is released by
// cScreenObjectFocusManager's destructor, also without a notice.
cScreenObjectManager::~cScreenObjectManager() {
    ReleaseAndClear(hover_);
    ReleaseAndClear(gdiRoot_);
    ReleaseAndClear(glRoot_);
}

int cScreenObjectManager::AddGLControl(IScreenControl* control, int layer) {
    return glRoot_->AddControl(control, layer);
}

int cScreenObjectManager::AddControl(IScreenControl_GDI* control) {
    return gdiRoot_->AddChild(control);
}

int cScreenObjectManager::SwapGLControl(IScreenControl* newControl, IScreenControl* oldControl) {
    return glRoot_->SwapControl(newControl, oldControl);
}

int cScreenObjectManager::InsertControlAfter(IScreenControl_GDI* control,
                                             IScreenControl_GDI* existing) {
    return gdiRoot_->InsertChildAfter(control, existing);
}

void cScreenObjectManager::DropHover() {
    // Released without a leave notice.
    ReleaseAndClear(hover_);
}

// Hover and focus go before the removal, so OnFocusRemoved reaches a control that its root still
// holds. The comparison covers this control only, not controls inside it.
int cScreenObjectManager::RemoveGLControl(IScreenControl* control, int flag) {
    if (control && hover_ == control) DropHover();
    DropFocus(control);
    return glRoot_->RemoveControl(control, flag);
}

int cScreenObjectManager::RemoveControl(IScreenControl_GDI* control) {
    if (control && hover_ == static_cast<IScreenControl*>(control)) DropHover();
    DropFocus(control);
    return gdiRoot_->RemoveChild(control);
}

// The pointer comes back without a reference of its own, so a caller that runs handlers before it
// is done with the control must take one, as Route does.
IScreenControl* cScreenObjectManager::TopLevelAt(int x, int y, int* childX, int* childY) {
    if (enabled_) {
        if (auto* node = gdiRoot_->ChildAt(x, y, view_, childX, childY)) return node->value.child;
    }
    return glRoot_->HitTest(x, y, view_, childX, childY);
}

// The hover change is handled before the event itself is sent. The answer is that of the control
// found, or 0 when nothing lies under the point.
int cScreenObjectManager::Route(const stMouseEvent& event, int x, int y) {
    int childX = 0, childY = 0;
    IScreenControl* found = TopLevelAt(x, y, &childX, &childY);
    // After a miss the coordinates are reset, so nothing the search left in them reaches
    // UpdateHover.
    if (!found) childX = childY = 0;
    // Held for the call: the notices or the event may remove the control.
    if (found) found->AddRef();
    UpdateHover(hover_, found, childX, childY, event.flags, view_);
    const int answer = found ? SendMouseEvent(found, event, childX, childY, view_) : 0;
    if (found) found->Release();
    // The event may have dropped the hover chain while it ran (a dialog it opened took the
    // focus), and the containers below have entered their child under the pointer again since.
    // The control under the pointer is hovered again, so that it is told when it is left.
    if (found && hover_ == nullptr) {
        // The search is repeated because the event may have moved or removed the control, and the
        // reference to it has been given up by now. From here on, found serves only as a sign that
        // the first search had a hit.
        IScreenControl* now = TopLevelAt(x, y, &childX, &childY);
        if (!now) childX = childY = 0;
        UpdateHover(hover_, now, childX, childY, event.flags, view_);
    }
    return answer;
}

int cScreenObjectManager::OnLButtonDown(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::LButtonDown, flags}, x, y);
}
int cScreenObjectManager::OnLButtonUp(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::LButtonUp, flags}, x, y);
}
int cScreenObjectManager::OnLButtonDblClk(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::LButtonDblClk, flags}, x, y);
}
int cScreenObjectManager::OnMouseMove(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::MouseMove, flags}, x, y);
}
int cScreenObjectManager::OnRButtonDown(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::RButtonDown, flags}, x, y);
}
int cScreenObjectManager::OnRButtonUp(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::RButtonUp, flags}, x, y);
}
int cScreenObjectManager::OnRButtonDblClk(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::RButtonDblClk, flags}, x, y);
}
int cScreenObjectManager::OnMButtonDown(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::MButtonDown, flags}, x, y);
}
int cScreenObjectManager::OnMButtonUp(int x, int y, uint32_t flags) {
    return Route({eMouseEvent::MButtonUp, flags}, x, y);
}

// The wheel position arrives in screen coordinates, unlike that of the other mouse handlers, so it
// is converted before routing.
int cScreenObjectManager::OnMouseWheel(uint32_t flags, int delta, int screenX, int screenY) {
    int x = screenX, y = screenY;
    view_->ScreenToClient(x, y);
    return Route({eMouseEvent::MouseWheel, flags, delta}, x, y);
}

void cScreenObjectManager::OnMouseLeaveView() {
    OnMouseLeaveAt(0, 0, 0);
}

// Unlike DropHover this tells the control that it is left. hover_ is emptied first, so a handler
// that calls back in finds no hover, and the reference is released only after the notice.
void cScreenObjectManager::OnMouseLeaveAt(int x, int y, uint32_t flags) {
    if (IScreenControl* hover = std::exchange(hover_, nullptr)) {
        hover->OnMouseLeave(x, y, flags, view_);
        hover->Release();
    }
}

// On a canvas hit the control's QueryInfo alone is responsible for both outputs. They are zeroed
// here only before the GL root is asked, and either pointer may be null for that step.
int cScreenObjectManager::QueryInfoAt(uintptr_t* first, uintptr_t* second, int screenX,
                                      int screenY) {
    int x = screenX, y = screenY;
    view_->ScreenToClient(x, y);
    int childX = 0, childY = 0;
    if (enabled_) {
        if (IScreenControl_GDI* control = gdiRoot_->HitTestDeep(x, y, view_, &childX, &childY))
            return control->QueryInfo(first, second);
    }
    if (first) *first = 0;
    if (second) *second = 0;
    return glRoot_->QueryInfoAt(x, y, first, second);
}

// Without a focus control the answer is 0; otherwise the control's own answer is passed back. The
// key and command handlers below follow the same rule.
int cScreenObjectManager::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    return focus_ ? focus_->OnKeyDown(key, repeat, flags, view_) : 0;
}
int cScreenObjectManager::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    return focus_ ? focus_->OnKeyUp(key, repeat, flags, view_) : 0;
}
int cScreenObjectManager::OnKeyOther(uint32_t key, uint32_t repeat, uint32_t flags) {
    return focus_ ? focus_->OnKeyOther(key, repeat, flags, view_) : 0;
}
int cScreenObjectManager::OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    return focus_ ? focus_->OnSysKeyDown(key, repeat, flags, view_) : 0;
}
int cScreenObjectManager::OnSysKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    return focus_ ? focus_->OnSysKeyUp(key, repeat, flags, view_) : 0;
}
int cScreenObjectManager::OnCommand(uint32_t id, uint32_t code) {
    return focus_ ? focus_->OnCommand(id, code, view_) : 0;
}

// The leave notice goes out before the roots hear of the loss, even while the canvas is disabled.
// focus_ is not cleared here.
void cScreenObjectManager::OnViewFocusLost(uintptr_t window) {
    OnMouseLeaveAt(0, 0, 0);
    glRoot_->OnViewFocusLost(window);
    if (enabled_) gdiRoot_->OnViewFocusLostAll(window, view_);
}

void cScreenObjectManager::OnViewFocusGained(uintptr_t window) {
    glRoot_->OnViewFocusGained(window);
    if (enabled_) gdiRoot_->OnViewFocusGainedAll(window, view_);
}

// Relies on the hover left by the last routed mouse event and makes no hit test of its own.
uint32_t cScreenObjectManager::GetCursor(int hitCode, uint32_t message) {
    return hover_ ? hover_->GetCursor(view_, hitCode, message) : 0;
}

// Both roots are updated here, the canvas even while enabled_ is zero.
void cScreenObjectManager::OnIdleUpdate() {
    glRoot_->OnIdleUpdate();
    gdiRoot_->OnIdleUpdate(view_);
}

void cScreenObjectManager::DrawGLControls() {
    glRoot_->Draw();
}

void cScreenObjectManager::DrawOverlay(cGraphicsRecord* graphics) {
    if (enabled_) gdiRoot_->DrawOverlay(graphics, view_);
}

// Returns the former value, so a caller can put it back later. Only the flag changes: no repaint
// is requested, and a hovered canvas control stays hovered until the next mouse event or leave.
int cScreenObjectManager::SetEnabled(int flag) {
    return std::exchange(enabled_, flag);
}

void cScreenObjectManager::SetViewSize(int width, int height) {
    glRoot_->Resize(width, height);
    gdiRoot_->SetCanvasSize(width, height);
}

// Unlike DrawOverlay, this and DrawControlAt draw whether or not the canvas is enabled.
void cScreenObjectManager::DrawControl(IScreenControl_GDI* control, cGraphicsRecord* graphics) {
    gdiRoot_->DrawControl(control, graphics);
}

void cScreenObjectManager::DrawControlAt(IScreenControl_GDI* control, cGraphicsRecord* graphics,
                                         int x, int y) {
    gdiRoot_->DrawControlAt(control, graphics, x, y);
}

}  // namespace meshview
