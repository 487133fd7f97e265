/*
 * Supplies what the overlay's controls share: measuring, placement in a slot, hit testing, effect
 * notices and the dispatch of mouse events. GetDesiredSize caches what Measure finds, raised to
 * the minimum size; Layout then places that size in the slot a parent offers, with BeginLayout to
 * start and StoreLayout to remember the result. InvalidateMeasure drops both results for a control
 * and its ancestors, and hit testing misses a control until they are rebuilt. Container handlers
 * funnel mouse events into Route, and SendMouseEvent turns such an event back into a handler call
 * on a child.
 */
#include "meshview/overlay/controls.h"

#include <QPainter>

#include <algorithm>

namespace meshview {

// Places the extent end - start in the slot, with leading and trailing as margins. For size 20,
// slot 0 to 100 and margins 10 and 5, Near gives 10 to 30, Far 75 to 95, Stretch 10 to 95, and
// Center starts at 10 + 65 / 2 = 42 and ends at 62. An extent larger than the slot is not cut,
// except by Stretch.
void AlignInSlot(int32_t& start, int32_t& end, Alignment alignment, int32_t leading,
                 int32_t trailing, int32_t slotStart, int32_t slotEnd, bool vertical) {
    const int32_t size = end - start;
    const int32_t slotExtent = slotEnd - slotStart;
    switch (alignment) {
        case Alignment::Center:
            // The division truncates toward zero.
            start = slotStart + leading + (slotExtent - size - leading - trailing) / 2;
            end = start + size;
            break;
        case Alignment::Near:
            start = slotStart + leading;
            end = start + size;
            break;
        case Alignment::Far:
            start = slotEnd - size - trailing;
            end = start + size;
            break;
        case Alignment::Stretch:
            start = slotStart + leading;
            end = start + slotExtent - leading - trailing;
            break;
        case Alignment::None:
        default:
            // The position stays; only a bottom above the top is raised to it.
            if (vertical && end < start) end = start;
            return;
    }
    // Margins wider than the slot make Stretch cross over: slot 0 to 10 with margins 8 and 8 gives
    // 8 to 2, which becomes the empty extent 8 to 8.
    if (end < start) end = start;
}

IScreenVisual::IScreenVisual() {
    // The creator's reference.
    AddRef();
    ++live_;
}

IScreenVisual::~IScreenVisual() {
    --live_;
}

int IScreenControl::QueryInfo(uintptr_t* first, uintptr_t* second) {
    if (first) *first = 0;
    if (second) *second = 0;
    return 0;
}

// The point is passed apart from the event, so a container can forward the same event with
// coordinates shifted for its child. An unknown kind answers 0, as an unhandled event.
int SendMouseEvent(IScreenControl* control, const stMouseEvent& event, int x, int y,
                   IOverlayView* view) {
    const uint32_t flags = event.flags;
    switch (event.kind) {
        case eMouseEvent::LButtonDown:
            return control->OnLButtonDown(x, y, flags, view);
        case eMouseEvent::LButtonUp:
            return control->OnLButtonUp(x, y, flags, view);
        case eMouseEvent::LButtonDblClk:
            return control->OnLButtonDblClk(x, y, flags, view);
        case eMouseEvent::MouseMove:
            return control->OnMouseMove(x, y, flags, view);
        case eMouseEvent::RButtonDown:
            return control->OnRButtonDown(x, y, flags, view);
        case eMouseEvent::RButtonUp:
            return control->OnRButtonUp(x, y, flags, view);
        case eMouseEvent::RButtonDblClk:
            return control->OnRButtonDblClk(x, y, flags, view);
        case eMouseEvent::MButtonDown:
            return control->OnMButtonDown(x, y, flags, view);
        case eMouseEvent::MButtonUp:
            return control->OnMButtonUp(x, y, flags, view);
        case eMouseEvent::MouseWheel:
            return control->OnMouseWheel(flags, event.delta, x, y, view);
    }
    return 0;
}

IScreenControl_GDI::IScreenControl_GDI() : id_(stGUID::Create()) {}

IScreenControl_GDI::~IScreenControl_GDI() {
    ReleaseAndClear(primaryEffect_);
    ReleaseAndClear(secondaryEffect_);
}

void IScreenControl_GDI::SetVisible(int flag) {
    if (flag == visible_) return;
    visible_ = flag;
    // The control's own size does not depend on its visibility, but a parent may leave hidden
    // children out of its measure, so the parent is the one to measure again.
    if (parent_) parent_->InvalidateMeasure();
}

// A parent's size is built from its children's, so a change has to reach the root. The loop resets
// the layouts of this control and its ancestors, and the call on the parent then marks the
// measures up the chain.
void IScreenControl_GDI::InvalidateMeasure() {
    measureValid_ = 0;
    for (IScreenControl_GDI* control = this; control; control = control->parent_)
        control->ResetLayout();
    if (parent_) parent_->InvalidateMeasure();
}

int IScreenControl_GDI::HitTest(int x, int y, IOverlayView* view) {
    // The point is relative to the control, so only the arranged size matters. The far edges are
    // outside: a width of 20 accepts x from 0 to 19. A reset layout is empty and accepts no point.
    return measureValid_ && x >= 0 && x < arranged_.Width() && y >= 0 && y < arranged_.Height();
}

int IScreenControl_GDI::OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) {
    NotifyEffects(true);
    return 0;
}

int IScreenControl_GDI::OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) {
    NotifyEffects(false);
    return 0;
}

IScreenControl_GDI* IScreenControl_GDI::HitTestDeep(int x, int y, IOverlayView* view, int* outX,
                                                    int* outY) {
    if (!HitTest(x, y, view)) return nullptr;
    if (outX) *outX = x;
    if (outY) *outY = y;
    return this;
}

stLayoutSize IScreenControl_GDI::GetDesiredSize(cGraphicsRecord* graphics, IOverlayView* view) {
    // A valid measure is reused without calling Measure. Otherwise each direction is raised to its
    // minimum separately: 12 x 30 with a minimum of 20 x 20 gives 20 x 30. Margins are not part of
    // this size.
    if (IsMeasureValid()) return desiredSize_;
    stLayoutSize size = Measure(graphics, view);
    size.width = std::max(size.width, minSize_.width);
    size.height = std::max(size.height, minSize_.height);
    desiredSize_ = size;
    SetMeasureValid();
    return size;
}

stLayoutSize IScreenControl_GDI::Measure(cGraphicsRecord* graphics, IOverlayView* view) {
    // Asks Layout for the size without a slot. A class whose Layout starts with BeginLayout has to
    // override Measure, as cContentControl_GDI does: BeginLayout asks for the desired size, which
    // is not valid yet, and the calls would never end.
    const stLayoutRect rect = Layout(graphics, nullptr, view);
    return {rect.Width(), rect.Height()};
}

void IScreenControl_GDI::DrawBackground(cGraphicsRecord* graphics) {
    // The top byte is the alpha, so a fully transparent colour draws nothing. The rectangle starts
    // at (0, 0) because the caller has already moved the origin to the control.
    if ((background_ >> 24) == 0 || arranged_.Width() < 1 || arranged_.Height() < 1) return;
    if (QPainter* painter = graphics->Painter())
        painter->fillRect(QRect(0, 0, arranged_.Width(), arranged_.Height()),
                          QColor::fromRgba(background_));
}

void IScreenControl_GDI::SetPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The fields are named because the record keeps bottom before right, unlike the parameters.
    StoreAndInvalidate(padding_, {.left = left, .top = top, .bottom = bottom, .right = right});
}

void IScreenControl_GDI::SetMargin(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    StoreAndInvalidate(margin_, {.left = left, .top = top, .bottom = bottom, .right = right});
}

void IScreenControl_GDI::SetVerticalAlignment(Alignment alignment) {
    StoreAndInvalidate(verticalAlignment_, alignment);
}

void IScreenControl_GDI::SetHorizontalAlignment(Alignment alignment) {
    StoreAndInvalidate(horizontalAlignment_, alignment);
}

stLayoutSize IScreenControl_GDI::GetOuterSize(cGraphicsRecord* graphics, IOverlayView* view) {
    const stLayoutSize size = GetDesiredSize(graphics, view);
    // What a parent has to reserve: a desired width of 20 with margins 3 and 2 takes 25.
    return {size.width + margin_.left + margin_.right, size.height + margin_.top + margin_.bottom};
}

void IScreenControl_GDI::SetMinSize(int32_t width, int32_t height) {
    minSize_ = {width, height};
    // The layout is kept when the last desired size already satisfies the new minimum in both
    // directions.
    if (desiredSize_.width >= width && desiredSize_.height >= height) return;
    InvalidateMeasure();
}

void IScreenControl_GDI::ResetLayout() {
    arranged_ = {};
    arrangedFor_ = {kNotLaidOut, kNotLaidOut};
}

// True means that rect is final: either the slot has the same size as last time and the stored
// rectangle is reused, or there is no slot and rect is the desired size at (0, 0). On false the
// rectangle has been aligned in the slot, and the caller still has to place its content and call
// StoreLayout.
bool IScreenControl_GDI::BeginLayout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                     IOverlayView* view, stLayoutRect& rect) {
    if (available && arrangedFor_.width >= 0 && arrangedFor_ == *available) {
        rect = arranged_;
        return true;
    }
    const stLayoutSize desired = GetDesiredSize(graphics, view);
    rect = {0, 0, desired.width, desired.height};
    if (!available) return true;
    AlignInSlot(rect.left, rect.right, horizontalAlignment_, margin_.left, margin_.right, 0,
                available->width, false);
    AlignInSlot(rect.top, rect.bottom, verticalAlignment_, margin_.top, margin_.bottom, 0,
                available->height, true);
    return false;
}

// The slot size must be the one the rectangle was computed for, since BeginLayout compares against
// it to reuse the rectangle.
void IScreenControl_GDI::StoreLayout(const stLayoutRect& arranged, const stLayoutSize& available) {
    arranged_ = arranged;
    arrangedFor_ = available;
}

void IScreenControl_GDI::NotifyEffects(bool enter) {
    // A control with input disabled sends neither enter nor leave notices to its effects.
    if (!IsInputEnabled()) return;
    IBase* self = this;
    for (IVEffect* effect : {GetPrimaryEffect(), GetSecondaryEffect()}) {
        if (!effect) continue;
        if (enter)
            effect->OnEnter(self);
        else
            effect->OnLeave(self);
    }
}

void IScreenControl_GDI::Exchange(IVEffect*& slot, IVEffect* effect) {
    // The slot owns one reference. Adding before releasing keeps the effect alive when the same
    // one is set again.
    if (effect) effect->AddRef();
    if (slot) slot->Release();
    slot = effect;
}

// This handler and the ones below only pack the kind and flags into one event, so a container
// implements its child lookup once, in Route.
int cContainerControl_GDI::OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::LButtonDown, flags}, x, y, view);
}
int cContainerControl_GDI::OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::LButtonUp, flags}, x, y, view);
}
int cContainerControl_GDI::OnLButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::LButtonDblClk, flags}, x, y, view);
}
int cContainerControl_GDI::OnMouseMove(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::MouseMove, flags}, x, y, view);
}
int cContainerControl_GDI::OnRButtonDown(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::RButtonDown, flags}, x, y, view);
}
int cContainerControl_GDI::OnRButtonUp(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::RButtonUp, flags}, x, y, view);
}
int cContainerControl_GDI::OnRButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::RButtonDblClk, flags}, x, y, view);
}
int cContainerControl_GDI::OnMButtonDown(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::MButtonDown, flags}, x, y, view);
}
int cContainerControl_GDI::OnMButtonUp(int x, int y, uint32_t flags, IOverlayView* view) {
    return Route({eMouseEvent::MButtonUp, flags}, x, y, view);
}
int cContainerControl_GDI::OnMouseWheel(uint32_t flags, int delta, int x, int y,
                                        IOverlayView* view) {
    // The wheel is the one event that also carries a delta; its handler takes flags and delta
    // before the point.
    return Route({eMouseEvent::MouseWheel, flags, delta}, x, y, view);
}

}  // namespace meshview
