#pragma once
// A container with an ordered list of children. Each child has a record: the child (counted),
// its rectangle relative to the container and an offset added to that position. Records come
// from blocks of 8. The first child is drawn first; hit testing goes from the last.

#include "meshview/model/containers.h"
#include "meshview/overlay/controls.h"

namespace meshview {

struct stC_ChildEmty {
    IScreenControl_GDI* child = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t offsetX = 0, offsetY = 0;
};

// The grid's record: the cell first, then the common fields.
struct stGridElement {
    uint32_t column = 0;
    uint32_t row = 0;
    IScreenControl_GDI* child = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t offsetX = 0, offsetY = 0;
};

template <class Record>
class cParentControl_GDI : public cContainerControl_GDI {
public:
    using Node = tDLLNode<Record>;

    ~cParentControl_GDI() override;

    // Releases the whole hover chain below this container.
    virtual void OnViewFocusLostAll(uintptr_t window, IOverlayView* view);
    virtual void OnViewFocusGainedAll(uintptr_t window, IOverlayView* view) {}
    virtual int GetChildCount() { return int(children_.Count()); }
    // -1 when the control is already a child; else appended, and the answer is count - 1.
    virtual int AddChild(IScreenControl_GDI* control);
    // Right after the existing child (appended without one); -1 when the existing control is
    // not a child or the control already is one.
    virtual int InsertChildAfter(IScreenControl_GDI* control, IScreenControl_GDI* existing);
    // Right after the child at the 0-based index; appended for an index not below the count.
    virtual int InsertChildAfterIndex(IScreenControl_GDI* control, int index);
    // The child's former position, or -1 when it is not a child.
    virtual int RemoveChild(IScreenControl_GDI* control);
    virtual void OnChildrenChanged() { InvalidateMeasure(); }

    // The child at the 0-based position, none outside the list.
    IScreenControl_GDI* GetChildAt(int index);
    // Removes the child at the 0-based position as RemoveChild does; nothing outside the list.
    void RemoveChildAt(int index);
    // The visible, input-enabled child under the point, tried from the last record to the
    // first, with the point in the child's coordinates.
    Node* ChildAt(int x, int y, IOverlayView* view, int* childX, int* childY);
    Node* FindRecord(IScreenControl_GDI* control);
    Node* FirstRecord() const { return children_.First(); }

    IScreenControl_GDI* HitTestDeep(int x, int y, IOverlayView* view, int* outX,
                                    int* outY) override;
    void Draw(cGraphicsRecord* graphics, IOverlayView* view) override;
    int InvalidateChildRect(const stLayoutRect& rect, IScreenControl_GDI* child) override;
    const wchar_t* GetClassName() override { return L"cParentControl_GDI"; }

    // Only updates the hover child.
    int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) override;
    // The hover child gets its leave notice and is released.
    int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) override;
    // The hover child's cursor, 0 without one.
    uint32_t GetCursor(IOverlayView* view, int hitCode, uint32_t message) override;
    // Every visible, input-enabled child from the first to the last.
    int OnIdleUpdate(IOverlayView* view) override;

protected:
    int Route(const stMouseEvent& event, int x, int y, IOverlayView* view) override;
    // Links a record for the control after `after` (in front with none, at the end when
    // `append`), references the child and becomes its parent; false when no record was left.
    bool Link(IScreenControl_GDI* control, Node* after, bool append);
    Node* NodeAt(int index);

    tDoubleLinkList<Record, 8> children_;
    IScreenControl_GDI* hoverChild_ = nullptr;
};

extern template class cParentControl_GDI<stC_ChildEmty>;
extern template class cParentControl_GDI<stGridElement>;

}  // namespace meshview
