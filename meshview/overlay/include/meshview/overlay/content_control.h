#pragma once
// A container with at most one content child (buttons, tool bars, frames).

#include "meshview/overlay/controls.h"

namespace meshview {

class cContentControl_GDI : public cContainerControl_GDI {
public:
    ~cContentControl_GDI() override;

    // Takes a reference to the child, becomes its parent and hands it the content alignments;
    // the former content is detached and released.
    virtual void SetContent(IScreenControl_GDI* child);
    // The hover child's cursor, else the container's own cursor field.
    virtual uint32_t GetCursorAt(IOverlayView* view, int hitCode, uint32_t message);
    virtual int HasContent() { return content_ != nullptr; }
    IScreenControl_GDI* GetContent() const { return content_; }

    IScreenControl_GDI* HitTestDeep(int x, int y, IOverlayView* view, int* outX,
                                    int* outY) override;
    void Draw(cGraphicsRecord* graphics, IOverlayView* view) override;
    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    int InvalidateChildRect(const stLayoutRect& rect, IScreenControl_GDI* child) override;
    const wchar_t* GetClassName() override { return L"cContentControl_GDI"; }

    // Effects first, then the child under the point becomes the hover child.
    int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) override;
    // Effects first, then the hover child gets its leave notice and is released.
    int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) override;
    uint32_t GetCursor(IOverlayView* view, int hitCode, uint32_t message) override;
    int OnIdleUpdate(IOverlayView* view) override;

    const stLayoutRect& GetContentRect() const { return contentRect_; }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override;
    // The content child when it is under the point, with the point in its coordinates.
    IScreenControl_GDI* ChildAt(int x, int y, IOverlayView* view, int* childX, int* childY);
    int Route(const stMouseEvent& event, int x, int y, IOverlayView* view) override;

    IScreenControl_GDI* content_ = nullptr;
    stLayoutRect contentRect_;
    int32_t contentOffsetX_ = 0;
    int32_t contentOffsetY_ = 0;
    IScreenControl_GDI* hoverChild_ = nullptr;
    int32_t borderThickness_ = 0;  // inset of the content area on every side
    uint8_t noBackground_ = 0;
    Alignment contentHorizontalAlignment_ = Alignment::Center;
    Alignment contentVerticalAlignment_ = Alignment::Center;

private:
    void DetachContent();
};

}  // namespace meshview
