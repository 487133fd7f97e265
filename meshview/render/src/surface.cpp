/*
 * Manages one pixel buffer that serves for colour or depth, along with the rectangle it covers.
 * Both resize methods compute a byte count and leave the buffer to Allocate, which reuses it when
 * the size is unchanged and never clears the pixels.
 */
#include "meshview/render/surface.h"

#include <new>

namespace meshview {

bool cRenderSurfaceColor::Allocate(size_t bytes) {
    if (bytes == bytes_ && (pixels_ || bytes == 0)) return true;
    // The old buffer goes before the new one is requested, so a failed allocation leaves an empty
    // surface.
    pixels_.reset();
    bytes_ = 0;
    if (bytes == 0) return true;
    pixels_.reset(new (std::nothrow) uint8_t[bytes]);
    if (!pixels_) return false;
    bytes_ = bytes;
    return true;
}

bool cRenderSurfaceColor::ResizeColor(const stRect& rect) {
    const size_t pixels = rect.IsEmpty() ? 0 : size_t(rect.Width()) * size_t(rect.Height());
    if (!Allocate(pixels * 4)) {
        rect_ = {};
        return false;
    }
    rect_ = rect;
    return true;
}

bool cRenderSurfaceColor::ResizeDepth(const stRect& rect) {
    if (pixels_ && rect.Width() == rect_.Width() && rect.Height() == rect_.Height()) {
        rect_ = rect;
        return true;
    }
    const size_t pixels = rect.IsEmpty() ? 0 : size_t(rect.Width()) * size_t(rect.Height());
    if (!Allocate(pixels * sizeof(float))) {
        rect_ = {};
        return false;
    }
    rect_ = rect;
    return true;
}

void cRenderSurfaceColor::ClearSurface() {
    pixels_.reset();
    bytes_ = 0;
    rect_ = {};
}

}  // namespace meshview
