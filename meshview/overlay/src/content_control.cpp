/*
 * Holds one child as its content: sizes itself around it, places it inside padding and border, and
 * passes drawing and mouse events on in the child's coordinates. Layout stores the child's
 * rectangle in contentRect_; drawing, hit testing, routing and repaint requests shift by it plus
 * the content offset, so they rely on an earlier layout. The content and the hover child are held
 * by separate counted references. The hover child supplies the cursor and gets the leave notice
 * when the pointer leaves the container.
 */
#include "meshview/overlay/content_control.h"

namespace meshview {

cContentControl_GDI::~cContentControl_GDI() {
    DetachContent();
}

void cContentControl_GDI::DetachContent() {
    // The hover reference goes too, or the container would keep sending cursor requests and leave
    // notices to a control it no longer contains. No leave notice is sent here.
    ReleaseAndClear(hoverChild_);
    if (IScreenControl_GDI* old = std::exchange(content_, nullptr)) {
        // The parent link is cleared only while it still points here; a child that another
        // container has adopted keeps its new parent.
        if (old->GetParent() == this) old->SetParent(nullptr);
        old->Release();
    }
}

void cContentControl_GDI::SetContent(IScreenControl_GDI* child) {
    if (child == content_) return;
    // Referenced before the old content is let go, since releasing that could otherwise take the
    // new child with it.
    if (child) child->AddRef();
    DetachContent();
    content_ = child;
    if (child) {
        child->SetParent(this);
        // The container's content alignment replaces the alignment the child had before.
        child->SetHorizontalAlignment(contentHorizontalAlignment_);
        child->SetVerticalAlignment(contentVerticalAlignment_);
    }
    InvalidateMeasure();
}

uint32_t cContentControl_GDI::GetCursorAt(IOverlayView* view, int hitCode, uint32_t message) {
    // Falls back to this control's own cursor, whereas GetCursor answers 0 without a hover child.
    return hoverChild_ ? hoverChild_->GetCursor(view, hitCode, message) : cursor_;
}

stLayoutSize cContentControl_GDI::Measure(cGraphicsRecord* graphics, IOverlayView* view) {
    stLayoutSize size;
    if (content_ && content_->IsVisible()) size = content_->GetOuterSize(graphics, view);
    // Hidden content counts as 0 x 0, so padding and border remain. Content 20 wide with padding 3
    // and 3 and a border of 1 gives 20 + 6 + 2 = 28.
    size.width += padding_.left + padding_.right + 2 * borderThickness_;
    size.height += padding_.top + padding_.bottom + 2 * borderThickness_;
    return size;
}

stLayoutRect cContentControl_GDI::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                         IOverlayView* view) {
    stLayoutRect arranged;
    // A null slot ends here with the desired size alone, which is why the slot can be dereferenced
    // further down.
    if (BeginLayout(graphics, available, view, arranged)) return arranged;

    stLayoutRect inner{padding_.left, padding_.top, arranged.Width() - padding_.right,
                       arranged.Height() - padding_.bottom};
    // Keeps the inner rectangle from turning inside out when there is too little room. A width of
    // 10 with padding 8 and 8 gives left 8 and right 2; right is raised to 8 and the child's slot
    // is 0 wide.
    auto uncross = [&inner] {
        inner.right = std::max(inner.right, inner.left);
        inner.bottom = std::max(inner.bottom, inner.top);
    };
    uncross();
    if (borderThickness_ != 0) {
        inner = {inner.left + borderThickness_, inner.top + borderThickness_,
                 inner.right - borderThickness_, inner.bottom - borderThickness_};
        uncross();
    }

    if (content_ && content_->IsVisible()) {
        const stLayoutSize slot{inner.Width(), inner.Height()};
        // The child answers relative to its slot; moving the answer by the slot's origin makes it
        // relative to this container.
        contentRect_ = content_->Layout(graphics, &slot, view).Moved(inner.left, inner.top);
    } else {
        contentRect_ = arranged;
    }
    contentOffsetX_ = contentOffsetY_ = 0;
    StoreLayout(arranged, *available);
    return arranged;
}

IScreenControl_GDI* cContentControl_GDI::ChildAt(int x, int y, IOverlayView* view, int* childX,
                                                 int* childY) {
    if (!content_ || !content_->IsVisible() || !content_->IsInputEnabled()) return nullptr;
    // With the content at left 4 and no offset, x = 10 becomes 6 for the child. The output
    // coordinates are written only on a hit.
    const int localX = x - contentRect_.left - contentOffsetX_;
    const int localY = y - contentRect_.top - contentOffsetY_;
    if (!content_->HitTest(localX, localY, view)) return nullptr;
    *childX = localX;
    *childY = localY;
    return content_;
}

IScreenControl_GDI* cContentControl_GDI::HitTestDeep(int x, int y, IOverlayView* view, int* outX,
                                                     int* outY) {
    int childX = 0, childY = 0;
    IScreenControl_GDI* child = ChildAt(x, y, view, &childX, &childY);
    // The container does not answer for itself: a point on its padding or border finds nothing.
    return child ? child->HitTestDeep(childX, childY, view, outX, outY) : nullptr;
}

void cContentControl_GDI::Draw(cGraphicsRecord* graphics, IOverlayView* view) {
    GetDesiredSize(graphics, view);
    if (!noBackground_) DrawBackground(graphics);
    if (!content_ || !content_->IsVisible()) return;
    const int dx = contentRect_.left + contentOffsetX_;
    const int dy = contentRect_.top + contentOffsetY_;
    graphics->Translate(dx, dy);
    content_->Draw(graphics, view);
    graphics->Translate(-dx, -dy);
}

int cContentControl_GDI::InvalidateChildRect(const stLayoutRect& rect, IScreenControl_GDI* child) {
    // Requests are dropped unless they come from the current content and there is a parent to pass
    // them to. The rectangle is shifted into this container's coordinates on the way up.
    if (!child || child != content_ || !parent_) return 0;
    return parent_->InvalidateChildRect(
        rect.Moved(contentRect_.left + contentOffsetX_, contentRect_.top + contentOffsetY_), this);
}

int cContentControl_GDI::Route(const stMouseEvent& event, int x, int y, IOverlayView* view) {
    int childX = 0, childY = 0;
    IScreenControl_GDI* child = ChildAt(x, y, view, &childX, &childY);
    if (!child) {
        UpdateHover<IScreenControl_GDI>(hoverChild_, nullptr, 0, 0, event.flags, view);
        return 0;
    }
    // The container holds the child for the call.
    child->AddRef();
    const int answer = SendMouseEvent(child, event, childX, childY, view);
    // The handler may have replaced the content, so the child becomes the hover child only if it
    // is still the content.
    UpdateHover(hoverChild_, child == content_ ? child : nullptr, childX, childY, event.flags,
                view);
    child->Release();
    return answer;
}

int cContentControl_GDI::OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) {
    NotifyEffects(true);
    int childX = 0, childY = 0;
    IScreenControl_GDI* child = ChildAt(x, y, view, &childX, &childY);
    UpdateHover(hoverChild_, child, childX, childY, flags, view);
    return 0;
}

int cContentControl_GDI::OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) {
    NotifyEffects(false);
    // The member is cleared before the call, so code run by the leave handler finds no hover child
    // and the reference is released once.
    if (IScreenControl_GDI* hover = std::exchange(hoverChild_, nullptr)) {
        hover->OnMouseLeave(x - contentRect_.left - contentOffsetX_,
                            y - contentRect_.top - contentOffsetY_, flags, view);
        hover->Release();
    }
    return 0;
}

uint32_t cContentControl_GDI::GetCursor(IOverlayView* view, int hitCode, uint32_t message) {
    return hoverChild_ ? hoverChild_->GetCursor(view, hitCode, message) : 0;
}

int cContentControl_GDI::OnIdleUpdate(IOverlayView* view) {
    if (!content_ || !content_->IsVisible()) return 0;
    return content_->OnIdleUpdate(view);
}

}  // namespace meshview
