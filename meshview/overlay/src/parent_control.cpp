/*
 * Keeps a container's children in a linked list of records, each holding a counted child pointer
 * and its placement, and passes drawing, hit tests and pointer events on to them. List order is
 * stacking order: Draw goes from first to last and ChildAt searches from last to first, so the
 * child drawn on top is hit first. A pointer event goes through Route, which finds the child,
 * sends it the event in the child's own coordinates and then updates hoverChild_. That pointer
 * holds a reference of its own, apart from the list's.
 */
#include "meshview/overlay/parent_control.h"

namespace meshview {

template <class Record>
cParentControl_GDI<Record>::~cParentControl_GDI() {
    ReleaseAndClear(hoverChild_);
    for (Node* node = children_.First(); node; node = node->next) {
        IScreenControl_GDI* child = node->value.child;
        // A child that has since been given another parent keeps it; only a pointer back to this
        // container is cleared.
        if (child->GetParent() == this) child->SetParent(nullptr);
        child->Release();
    }
    children_.Clear();
}

template <class Record>
void cParentControl_GDI<Record>::OnViewFocusLostAll(uintptr_t window, IOverlayView* view) {
    OnMouseLeave(0, 0, 0, view);
}

template <class Record>
typename cParentControl_GDI<Record>::Node* cParentControl_GDI<Record>::FindRecord(
    IScreenControl_GDI* control) {
    if (!control) return nullptr;
    for (Node* node = children_.First(); node; node = node->next)
        if (node->value.child == control) return node;
    return nullptr;
}

template <class Record>
typename cParentControl_GDI<Record>::Node* cParentControl_GDI<Record>::NodeAt(int index) {
    if (index < 0 || size_t(index) >= children_.Count()) return nullptr;
    Node* node = children_.First();
    while (index-- > 0)
        node = node->next;
    return node;
}

template <class Record>
bool cParentControl_GDI<Record>::Link(IScreenControl_GDI* control, Node* after, bool append) {
    Record record{};
    record.child = control;
    Node* node = append ? children_.PushBack(record) : children_.InsertAfter(after, record);
    // The reference and the parent are set only once the node exists, so a failed insertion leaves
    // the control as it was.
    if (!node) return false;
    control->AddRef();
    control->SetParent(this);
    return true;
}

template <class Record>
int cParentControl_GDI<Record>::AddChild(IScreenControl_GDI* control) {
    // A control may be in the list once only, because FindRecord identifies a record by its child
    // pointer and stops at the first match.
    if (!control || FindRecord(control)) return -1;
    if (!Link(control, nullptr, true)) return -1;
    OnChildrenChanged();
    return GetChildCount() - 1;
}

template <class Record>
int cParentControl_GDI<Record>::InsertChildAfter(IScreenControl_GDI* control,
                                                 IScreenControl_GDI* existing) {
    if (!existing) return AddChild(control);
    Node* node = FindRecord(existing);
    if (!node || !control || FindRecord(control)) return -1;
    if (!Link(control, node, false)) return -1;
    OnChildrenChanged();
    return GetChildCount() - 1;
}

template <class Record>
int cParentControl_GDI<Record>::InsertChildAfterIndex(IScreenControl_GDI* control, int index) {
    // An index not below the count, negative ones included, appends.
    if (uint32_t(index) >= children_.Count()) return AddChild(control);
    if (!control || FindRecord(control)) return -1;
    if (!Link(control, NodeAt(index), false)) return -1;
    OnChildrenChanged();
    return GetChildCount() - 1;
}

template <class Record>
int cParentControl_GDI<Record>::RemoveChild(IScreenControl_GDI* control) {
    Node* node = FindRecord(control);
    if (!node) return -1;
    int position = 0;
    // Counted while the node is still linked, since the caller gets the position the child had
    // before its removal.
    for (Node* at = children_.First(); at != node; at = at->next)
        ++position;
    // The hover child is dropped without a leave notice.
    if (hoverChild_ == control) ReleaseAndClear(hoverChild_);
    // Must come before Release, which may destroy the control if the list held the last reference.
    control->SetParent(nullptr);
    children_.Unlink(node);
    control->Release();
    OnChildrenChanged();
    return position;
}

template <class Record>
IScreenControl_GDI* cParentControl_GDI<Record>::GetChildAt(int index) {
    Node* node = NodeAt(index);
    return node ? node->value.child : nullptr;
}

template <class Record>
void cParentControl_GDI<Record>::RemoveChildAt(int index) {
    if (Node* node = NodeAt(index)) RemoveChild(node->value.child);
}

template <class Record>
typename cParentControl_GDI<Record>::Node* cParentControl_GDI<Record>::ChildAt(int x, int y,
                                                                               IOverlayView* view,
                                                                               int* childX,
                                                                               int* childY) {
    // The outputs are written only on a hit. With left 10, offsetX 2 and x = 15 the child is asked
    // about localX 3.
    for (Node* node = children_.Last(); node; node = node->previous) {
        const Record& record = node->value;
        IScreenControl_GDI* child = record.child;
        // A hidden or input-disabled child does not block the point; the search goes on to the
        // children beneath it.
        if (!child->IsVisible() || !child->IsInputEnabled()) continue;
        const int localX = x - record.left - record.offsetX;
        const int localY = y - record.top - record.offsetY;
        if (child->HitTest(localX, localY, view)) {
            *childX = localX;
            *childY = localY;
            return node;
        }
    }
    return nullptr;
}

template <class Record>
IScreenControl_GDI* cParentControl_GDI<Record>::HitTestDeep(int x, int y, IOverlayView* view,
                                                            int* outX, int* outY) {
    int childX = 0, childY = 0;
    Node* node = ChildAt(x, y, view, &childX, &childY);
    // The container never reports itself: a point that hits no child gives null, and otherwise the
    // child's answer is passed on.
    return node ? node->value.child->HitTestDeep(childX, childY, view, outX, outY) : nullptr;
}

template <class Record>
void cParentControl_GDI<Record>::Draw(cGraphicsRecord* graphics, IOverlayView* view) {
    GetDesiredSize(graphics, view);
    DrawBackground(graphics);
    for (Node* node = children_.First(); node; node = node->next) {
        const Record& record = node->value;
        if (!record.child->IsVisible()) continue;
        const int dx = record.left + record.offsetX;
        const int dy = record.top + record.offsetY;
        // Each child draws with its own origin at (0, 0). The shift is held in constants, so the
        // opposite one below undoes exactly this much even if drawing changes the record.
        graphics->Translate(dx, dy);
        record.child->Draw(graphics, view);
        graphics->Translate(-dx, -dy);
    }
}

template <class Record>
int cParentControl_GDI<Record>::InvalidateChildRect(const stLayoutRect& rect,
                                                    IScreenControl_GDI* child) {
    Node* node = FindRecord(child);
    if (!node || !parent_) return 0;
    const Record& record = node->value;
    // The rectangle goes from the child's coordinates to this container's, and the parent gets
    // this container as the child, so it can look up its own record in turn.
    return parent_->InvalidateChildRect(
        rect.Moved(record.left + record.offsetX, record.top + record.offsetY), this);
}

template <class Record>
int cParentControl_GDI<Record>::Route(const stMouseEvent& event, int x, int y, IOverlayView* view) {
    int childX = 0, childY = 0;
    Node* node = ChildAt(x, y, view, &childX, &childY);
    if (!node) {
        // The type is spelled out because a bare nullptr gives the compiler nothing to deduce it
        // from.
        UpdateHover<IScreenControl_GDI>(hoverChild_, nullptr, 0, 0, event.flags, view);
        return 0;
    }
    IScreenControl_GDI* child = node->value.child;
    // Held across the event: a handler that removes the child could otherwise destroy it while it
    // is still running, and FindRecord below would compare a stale address.
    child->AddRef();
    const int answer = SendMouseEvent(child, event, childX, childY, view);
    // The event may have removed the child; then nothing is hovered.
    UpdateHover(hoverChild_, FindRecord(child) ? child : nullptr, childX, childY, event.flags,
                view);
    child->Release();
    return answer;
}

template <class Record>
int cParentControl_GDI<Record>::OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) {
    int childX = 0, childY = 0;
    Node* node = ChildAt(x, y, view, &childX, &childY);
    UpdateHover(hoverChild_, node ? node->value.child : nullptr, childX, childY, flags, view);
    return 0;
}

template <class Record>
int cParentControl_GDI<Record>::OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) {
    // Cleared before the child is told, so a nested call made from its handler finds no hover
    // child and cannot send a second leave. The reference moves to the local pointer and is
    // released at the end.
    IScreenControl_GDI* hover = std::exchange(hoverChild_, nullptr);
    if (!hover) return 0;
    int localX = x, localY = y;
    // A hover child without a record gets the coordinates untranslated.
    if (Node* node = FindRecord(hover)) {
        localX -= node->value.left + node->value.offsetX;
        localY -= node->value.top + node->value.offsetY;
    }
    hover->OnMouseLeave(localX, localY, flags, view);
    hover->Release();
    return 0;
}

template <class Record>
uint32_t cParentControl_GDI<Record>::GetCursor(IOverlayView* view, int hitCode, uint32_t message) {
    return hoverChild_ ? hoverChild_->GetCursor(view, hitCode, message) : 0;
}

template <class Record>
int cParentControl_GDI<Record>::OnIdleUpdate(IOverlayView* view) {
    for (Node* node = children_.First(); node;) {
        // Read before the call, because the child's update may unlink its own node.
        Node* next = node->next;
        IScreenControl_GDI* child = node->value.child;
        if (child->IsVisible() && child->IsInputEnabled()) child->OnIdleUpdate(view);
        node = next;
    }
    return 0;
}

// The member definitions live in this source, so a container with another record type needs its
// own line here to link.
template class cParentControl_GDI<stC_ChildEmty>;
template class cParentControl_GDI<stGridElement>;

}  // namespace meshview
