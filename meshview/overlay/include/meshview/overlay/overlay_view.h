#pragma once
// The little of the 3D view that the overlay controls need. The view passes itself to every
// event and query; no control keeps it.

namespace meshview {

class IOverlayView {
public:
    virtual ~IOverlayView() = default;
    // Whether the view has a window to repaint.
    virtual bool HasWindow() = 0;
    virtual bool IsRedrawLocked() = 0;
    // The frame-cache level that an overlay redraw invalidates (the application view: 1).
    virtual int GetOverlayInvalidateLevel() = 0;
    // Lowers the renderer's cached frame level to `level`, so the next frame restores the 3D
    // picture from the cache instead of drawing the scene again.
    virtual void InvalidateCache(int level) = 0;
    // Repaints the whole window (erase, invalidate, paint).
    virtual void RepaintWindow() = 0;
    // Screen coordinates to the view's client coordinates, in place.
    virtual void ScreenToClient(int& x, int& y) = 0;
};

}  // namespace meshview
