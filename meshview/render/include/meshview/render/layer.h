#pragma once
// The overlay layer and the off-screen canvas: pictures in memory that Qt paints top-down
// (QImage Format_ARGB32, straight alpha, its rows in the surface's memory) and that GL draws
// back over the frame with the rows flipped.

#include <QImage>
#include <QPainter>
#include <memory>

#include "meshview/render/graphics_layer.h"
#include "meshview/render/surface.h"

namespace meshview {

// The device pixels that a rectangle of view pixels covers, `scale` device pixels per view pixel.
stRect DevicePixelsOf(const stRect& rect, double scale);

class cGDIGraphicsLayer : public IGDIGraphicsLayer {
public:
    cGDIGraphicsLayer() = default;
    ~cGDIGraphicsLayer() override;

    stGraphics* GetGraphics() override { return HasGraphics() ? &graphics_ : nullptr; }
    bool HasGraphics() override { return painter_ != nullptr; }
    int GetWidth() override { return surface_.Width(); }
    int GetHeight() override { return surface_.Height(); }
    void BlendOnto(I3DSceneRenderer* renderer, bool back) override;
    void ClearLayer() override;

    // A fresh, fully transparent picture of w x h device pixels (none for 0) on which the
    // overlay paints in view pixels: `scale` device pixels each (the screen's scale). The
    // rectangles added to the collector are view pixels too. False when the pixels cannot be
    // allocated; the layer then keeps no picture and draws nothing.
    bool ResizeLayer(int width, int height, double scale = 1.0);
    double Scale() const { return scale_; }

    QImage* Image() { return image_.get(); }
    const cRenderSurfaceColor& Surface() const { return surface_; }
    cAreaCollector& Collector() { return collector_; }

private:
    void DropPicture();

    cRenderSurfaceColor surface_;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
    stGraphics graphics_;
    cAreaCollector collector_;
    double scale_ = 1.0;
};

// A painting area for code that needs one; its sizes are rounded up to the granularity.
class cOffscreenCanvas {
public:
    explicit cOffscreenCanvas(int granularity = 32)
        : granularity_(granularity > 0 ? granularity : 1) {}
    ~cOffscreenCanvas();

    // w' = g * ceil(w / g), h' likewise (exactly w x h when `exact`); nothing when the size
    // stays. False when the pixels cannot be allocated.
    bool ResizeCanvas(int width, int height, bool exact = false);

    int Width() const { return surface_.Width(); }
    int Height() const { return surface_.Height(); }
    int Granularity() const { return granularity_; }
    QImage* Image() { return image_.get(); }
    QPainter* Painter() { return painter_.get(); }
    cRenderSurfaceColor& Surface() { return surface_; }

private:
    int granularity_;
    cRenderSurfaceColor surface_;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace meshview
