#pragma once
// The overlay layer's contract. Overlay controls draw with a QPainter into a picture as large as
// the view, and add the rectangles they drew to a collector; only those rectangles (merged where
// they overlap) are blended over the 3D picture.

#include <cstdint>

#include "meshview/model/containers.h"
#include "meshview/render/geometry.h"

class QPainter;

namespace meshview {

class I3DSceneRenderer;

// One collected rectangle; an area of 0 means it was merged into another node.
struct stAreaNode {
    stRect rect;
    int64_t area = 0;
};

class cAreaCollector {
public:
    using List = tDoubleLinkList<stAreaNode, 512>;

    // Every node back to the allocator; no active node.
    void Clear();
    int ActiveCount() const { return active_; }
    // Copies up to `max` active rectangles from `from` on (the head when none) into `out`, in
    // list order; `next` receives where the following batch starts (none at the end).
    int CollectRects(List::Node* from, stRect* out, int max, List::Node** next) const;
    const List& Nodes() const { return nodes_; }

private:
    friend void AddDirtyRect(cAreaCollector* collector, const stRect& rect);
    List nodes_;
    int active_ = 0;
};

// Adds a drawn rectangle, merging it with every active rectangle it overlaps (repeatedly, so
// a rectangle that bridges two merges all three). Rectangles that only touch stay apart; an
// empty rectangle adds nothing.
void AddDirtyRect(cAreaCollector* collector, const stRect& rect);

// What overlay drawing code receives: the painter on the layer's picture, the status of its last
// failed call (0 while none failed; drawing code records failures here and goes on), and the
// collector its drawn rectangles go to.
struct stGraphics {
    QPainter* graphics = nullptr;
    int status = 0;
    cAreaCollector* collector = nullptr;
};

class IGDIGraphicsLayer {
public:
    virtual ~IGDIGraphicsLayer() = default;
    virtual stGraphics* GetGraphics() = 0;
    virtual bool HasGraphics() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Blends the collected rectangles of the picture over the frame (straight alpha).
    virtual void BlendOnto(I3DSceneRenderer* renderer, bool back) = 0;
    // Every pixel fully transparent, the collector empty, the painter's transform and clip reset.
    virtual void ClearLayer() = 0;
};

}  // namespace meshview
