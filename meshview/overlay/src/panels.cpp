/*
 * Arranges children in a row or column, and wraps frames, images and texts as controls.
 * cC_StackPanel walks its visible children in list order, once to add up their lengths and once to
 * place them. cC_Frame owns a separate cV_Frame, keeps it at the size of its own rectangle and
 * draws it beneath the content. cC_VisualHost draws its visual inside the padding, and cC_Toolbar
 * starts with a horizontal stack as its content.
 */
#include "meshview/overlay/panels.h"

#include <algorithm>

namespace meshview {

void cC_StackPanel::SetOrientation(int32_t value) {
    StoreAndInvalidate(orientation_, value);
}

void cC_StackPanel::SetSpacing(int32_t value) {
    StoreAndInvalidate(spacing_, value);
}

// Lengths add up along the orientation, while across it the largest child counts. In a row, widths
// 30 and 20 with spacing 2 and padding 4 on both sides give 4 + 2 + 30 + 20 + 4 = 60.
stLayoutSize cC_StackPanel::Measure(cGraphicsRecord* graphics, IOverlayView* view) {
    const bool horizontal = orientation_ == kHorizontal;
    int32_t running = horizontal ? padding_.left : padding_.top;
    int32_t largest = 0;
    for (Node* node = children_.First(); node; node = node->next) {
        IScreenControl_GDI* child = node->value.child;
        if (!child->IsVisible()) continue;
        const stLayoutSize outer = child->GetOuterSize(graphics, view);
        // The spacing follows every child that has a record after it, hidden or not.
        if (node->next) running += spacing_;
        running += horizontal ? outer.width : outer.height;
        largest = std::max(largest, horizontal ? outer.height : outer.width);
    }
    if (horizontal) return {running + padding_.right, padding_.top + padding_.bottom + largest};
    return {padding_.left + padding_.right + largest, running + padding_.bottom};
}

stLayoutRect cC_StackPanel::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                   IOverlayView* view) {
    stLayoutRect arranged;
    if (BeginLayout(graphics, available, view, arranged)) return arranged;

    const bool horizontal = orientation_ == kHorizontal;
    int32_t x = padding_.left, y = padding_.top;
    for (Node* node = children_.First(); node; node = node->next) {
        stC_ChildEmty& record = node->value;
        IScreenControl_GDI* child = record.child;
        if (!child->IsVisible()) continue;
        const stLayoutSize outer = child->GetOuterSize(graphics, view);
        // Along the orientation a child gets its own outer size; across it, it gets the full inner
        // extent of the panel, so it has room to align itself there.
        const stLayoutSize slot =
            horizontal
                ? stLayoutSize{outer.width, arranged.Height() - padding_.top - padding_.bottom}
                : stLayoutSize{arranged.Width() - padding_.left - padding_.right, outer.height};
        const stLayoutRect rect = child->Layout(graphics, &slot, view).Moved(x, y);
        record.left = rect.left, record.top = rect.top;
        record.right = rect.right, record.bottom = rect.bottom;
        record.offsetX = record.offsetY = 0;
        if (horizontal)
            x += slot.width + spacing_;
        else
            y += slot.height + spacing_;
    }
    StoreLayout(arranged, *available);
    return arranged;
}

// The reference from creating frame_ is kept for the life of the control and given back in the
// destructor.
cC_Frame::cC_Frame(IScreenControl_GDI* content) : frame_(new cV_Frame) {
    SetSmoothingMode(2);
    noBackground_ = 1;
    borderThickness_ = int32_t(frame_->GetBorderWidth());
    if (content) SetContent(content);
}

cC_Frame::~cC_Frame() {
    frame_->Release();
}

// The cast matters because the result is an untyped pointer: the IV_Frame part may lie at another
// address than this. No reference is added, and other ids give null.
void* cC_Frame::QueryInterface(const stGUID& id) {
    if (id == IID_IV_Frame) return static_cast<IV_Frame*>(this);
    return nullptr;
}

void cC_Frame::SetBorderWidth(uint32_t width) {
    frame_->SetBorderWidth(width);
    borderThickness_ = int32_t(width);
}

// A hidden border takes up no room. When it is shown again, the thickness is read back from
// frame_.
void cC_Frame::SetBorderVisible(int flag) {
    frame_->SetBorderVisible(flag);
    borderThickness_ = flag ? int32_t(frame_->GetBorderWidth()) : 0;
}

void cC_Frame::SetSmoothingMode(int mode) {
    IScreenVisual::SetSmoothingMode(mode);
    frame_->SetSmoothingMode(mode);
}

stLayoutSize cC_Frame::GetDesiredSize(cGraphicsRecord* graphics, IOverlayView* view) {
    // Read before the base call, since measuring can make the measure valid. When nothing was
    // recomputed, frame_ keeps the size that Layout gave it.
    const bool recompute = !IsMeasureValid();
    const stLayoutSize size = cContentControl_GDI::GetDesiredSize(graphics, view);
    if (recompute) frame_->SetSize(size.width, size.height);
    return size;
}

stLayoutRect cC_Frame::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                              IOverlayView* view) {
    const stLayoutRect rect = cContentControl_GDI::Layout(graphics, available, view);
    // Without available room the frame visual keeps its size.
    if (available) frame_->SetSize(rect.Width(), rect.Height());
    return rect;
}

void cC_Frame::Draw(cGraphicsRecord* graphics, IOverlayView* view) {
    // Called for its effect and not its result: a stale measure is renewed here, which also
    // resizes frame_ before its size is read.
    GetDesiredSize(graphics, view);
    const stLayoutSize size = frame_->GetSize(graphics, view);
    frame_->Draw(graphics, size.width, size.height, view);
    cContentControl_GDI::Draw(graphics, view);
}

template <class Visual>
stLayoutSize cC_VisualHost<Visual>::Measure(cGraphicsRecord* graphics, IOverlayView* view) {
    const stLayoutSize size = Visual::GetSize(graphics, view);
    return {size.width + padding_.left + padding_.right,
            size.height + padding_.top + padding_.bottom};
}

template <class Visual>
stLayoutRect cC_VisualHost<Visual>::Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                           IOverlayView* view) {
    stLayoutRect arranged;
    if (BeginLayout(graphics, available, view, arranged)) return arranged;
    StoreLayout(arranged, *available);
    return arranged;
}

// The background is drawn before the origin moves, so it starts at the control's corner and not
// inside the padding. The visual's extent is limited to 0: a width of 10 with padding 8 on both
// sides gives 0 and not -6.
template <class Visual>
void cC_VisualHost<Visual>::Draw(cGraphicsRecord* graphics, IOverlayView* view) {
    GetDesiredSize(graphics, view);
    DrawBackground(graphics);
    const int32_t dx = padding_.left, dy = padding_.top;
    graphics->Translate(dx, dy);
    Visual::Draw(graphics, std::max(arranged_.Width() - padding_.left - padding_.right, 0),
                 std::max(arranged_.Height() - padding_.top - padding_.bottom, 0), view);
    // Undoes the first Translate with the same stored amounts, so whatever is drawn next starts
    // from the old origin.
    graphics->Translate(-dx, -dy);
}

// The template's bodies are in a source file, so a further visual type needs its own instantiation
// here to link.
template class cC_VisualHost<cV_Image>;
template class cC_VisualHost<cV_Text>;

cC_Toolbar::cC_Toolbar() : panel_(new cC_StackPanel) {
    panel_->SetName(L"ToolbarContent");
    panel_->SetOrientation(cC_StackPanel::kHorizontal);
    panel_->SetSpacing(2);
    // This must come before the Release below, which gives up the reference held since the panel
    // was created.
    SetContent(panel_);
    // The content reference keeps the panel.
    panel_->Release();
}

}  // namespace meshview
