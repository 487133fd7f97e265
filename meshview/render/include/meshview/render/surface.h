#pragma once
// Pixel surfaces of the transfers between the GL frame buffer and memory: colour (4 bytes per
// pixel) or depth (one float per pixel), with the rectangle they came from and the raster
// position they go back to.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "meshview/render/geometry.h"

namespace meshview {

// Pixel formats of colour surfaces (the GL enumerations).
constexpr uint32_t kPixelFormatRGBA = 0x1908;
constexpr uint32_t kPixelFormatBGRA = 0x80E1;

class cRenderSurfaceColor {
public:
    cRenderSurfaceColor() = default;
    cRenderSurfaceColor(const cRenderSurfaceColor&) = delete;
    cRenderSurfaceColor& operator=(const cRenderSurfaceColor&) = delete;

    // 4 bytes per pixel; the buffer stays when the pixel count does. False (and an empty
    // surface) when memory runs out.
    bool ResizeColor(const stRect& rect);
    // One float per pixel; the buffer stays when width and height do.
    bool ResizeDepth(const stRect& rect);
    // Frees the pixels and empties the rectangle.
    void ClearSurface();

    uint8_t* Pixels() { return pixels_.get(); }
    const uint8_t* Pixels() const { return pixels_.get(); }
    const float* Depths() const { return reinterpret_cast<const float*>(pixels_.get()); }
    const stRect& Rect() const { return rect_; }
    int32_t Width() const { return rect_.Width(); }
    int32_t Height() const { return rect_.Height(); }
    bool HasPixels() const { return pixels_ && !rect_.IsEmpty(); }
    // Bytes of one row of colour pixels.
    size_t RowBytes() const { return size_t(std::max(0, Width())) * 4; }

    // Where the pixels go when drawn back (window pixels, origin lower left).
    stVector3 rasterPosition;
    // kPixelFormatRGBA after a read-back, kPixelFormatBGRA for pictures painted by Qt; 0 for
    // depth surfaces and fresh ones.
    uint32_t pixelFormat = 0;
    // Rows are stored bottom row first (GL read-backs) unless this is set: a picture that Qt
    // paints keeps its top row first.
    bool topDown = false;

private:
    bool Allocate(size_t bytes);

    std::unique_ptr<uint8_t[]> pixels_;
    size_t bytes_ = 0;
    stRect rect_;
};

// A colour surface followed by a depth surface.
struct stSurfacePair {
    cRenderSurfaceColor colour;
    cRenderSurfaceColor depth;
};

}  // namespace meshview
