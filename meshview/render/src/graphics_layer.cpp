/*
 * Keeps a list of rectangles in which live entries do not overlap. AddDirtyRect folds a new
 * rectangle into those it overlaps, and CollectRects hands the live ones out in batches. A node
 * merged away stays in the list with area 0 until Clear, so readers must skip it.
 */
#include "meshview/render/graphics_layer.h"

namespace meshview {

void cAreaCollector::Clear() {
    for (List::Node* node = nodes_.First(); node;)
        node = nodes_.Unlink(node);
    active_ = 0;
}

int cAreaCollector::CollectRects(List::Node* from, stRect* out, int max, List::Node** next) const {
    int count = 0;
    List::Node* node = from ? from : nodes_.First();
    for (; node && count < max; node = node->next)
        if (node->value.area != 0) out[count++] = node->value.rect;
    // Retired nodes are skipped here too, so that next is null exactly when no live rectangle
    // remains.
    while (node && node->value.area == 0)
        node = node->next;
    if (next) *next = node;
    return count;
}

void AddDirtyRect(cAreaCollector* collector, const stRect& rect) {
    if (!collector || rect.IsEmpty()) return;
    stRect r = rect;
    cAreaCollector::List::Node* mergedInto = nullptr;
    bool merged;
    // A merge enlarges r, which may now overlap nodes already passed, so the walk repeats until
    // nothing merges. Spans 0-10 and 5-15 unite to 15, less than 20, and so overlap.
    do {
        merged = false;
        for (auto* node = collector->nodes_.First(); node; node = node->next) {
            stAreaNode& n = node->value;
            if (n.area == 0 || node == mergedInto) continue;
            const stRect u = UnionRects(n.rect, r);
            // Apart (or only touching) on one axis: no overlap.
            if (u.Width() >= n.rect.Width() + r.Width() ||
                u.Height() >= n.rect.Height() + r.Height())
                continue;
            n.rect = u;
            n.area = u.Area();
            r = u;
            if (mergedInto) {
                mergedInto->value.area = 0;
                --collector->active_;
            }
            mergedInto = node;
            merged = true;
        }
    } while (merged);
    if (mergedInto) return;
    auto* node = collector->nodes_.InsertAfter(nullptr, stAreaNode{r, r.Area()});
    if (node) ++collector->active_;
}

}  // namespace meshview
