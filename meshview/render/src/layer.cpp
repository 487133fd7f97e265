/*
 * Lets QPainter draw into pixel memory owned by a surface, and blends the painted parts over the
 * GL scene. Resizing builds the chain of surface, image and painter, each resting on the one
 * before, so it is taken down in reverse. Painting through graphics_ reports to collector_, whose
 * rectangles BlendOnto turns into device pixels and draws.
 */
#include "meshview/render/layer.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "meshview/render/renderer.h"

namespace meshview {

namespace {

constexpr int kBlendBatch = 128;  // rectangles per draw call

}  // namespace

// Rounds outwards so that partly covered pixels are included: at scale 1.5 the span 1 to 3 becomes
// 1.5 to 4.5 and yields 1 to 5.
stRect DevicePixelsOf(const stRect& rect, double scale) {
    return {int32_t(std::floor(rect.left * scale)), int32_t(std::floor(rect.top * scale)),
            int32_t(std::ceil(rect.right * scale)), int32_t(std::ceil(rect.bottom * scale))};
}

cGDIGraphicsLayer::~cGDIGraphicsLayer() {
    DropPicture();
}

// The painter must end before its image goes, and graphics_ must not keep a pointer to the dead
// painter.
void cGDIGraphicsLayer::DropPicture() {
    painter_.reset();
    image_.reset();
    graphics_ = {};
}

bool cGDIGraphicsLayer::ResizeLayer(int width, int height, double scale) {
    // Written as a negation so that NaN also falls back to 1.
    if (!(scale > 0)) scale = 1.0;
    if (width == GetWidth() && height == GetHeight() && scale == scale_ &&
        (image_ || width * height == 0))
        return true;
    DropPicture();
    scale_ = scale;
    if (!surface_.ResizeColor({0, 0, std::max(0, width), std::max(0, height)})) return false;
    if (width <= 0 || height <= 0) return true;
    std::memset(surface_.Pixels(), 0, surface_.RowBytes() * size_t(height));
    // The image wraps the surface's memory without copying it, so the surface may be resized only
    // after the image is gone.
    image_ = std::make_unique<QImage>(surface_.Pixels(), width, height, width * 4,
                                      QImage::Format_ARGB32);
    image_->setDevicePixelRatio(scale_);
    painter_ = std::make_unique<QPainter>(image_.get());
    graphics_ = {painter_.get(), 0, &collector_};
    surface_.pixelFormat = kPixelFormatBGRA;
    surface_.topDown = true;
    surface_.rasterPosition = {0, 0, 0};
    return true;
}

void cGDIGraphicsLayer::ClearLayer() {
    if (surface_.HasPixels())
        std::memset(surface_.Pixels(), 0, surface_.RowBytes() * size_t(surface_.Height()));
    if (!painter_) return;
    collector_.Clear();
    // Transform and clipping outlive a painting round in the painter, so they are reset for the
    // next one.
    painter_->resetTransform();
    painter_->setClipping(false);
}

void cGDIGraphicsLayer::BlendOnto(I3DSceneRenderer* renderer, bool back) {
    if (!renderer || !surface_.HasPixels()) return;
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    stRect batch[kBlendBatch];
    cAreaCollector::List::Node* next = nullptr;
    do {
        // A null next starts at the first rectangle, and a null result ends the loop. A count of 0
        // means nothing was painted.
        const int count = collector_.CollectRects(next, batch, kBlendBatch, &next);
        // The device pixels that the view pixels painted touch.
        if (scale_ != 1.0)
            for (int i = 0; i < count; ++i)
                batch[i] = DevicePixelsOf(batch[i], scale_);
        if (count > 0) renderer->DrawColorRects(surface_, batch, count, back);
    } while (next);
    if (!blending) glDisable(GL_BLEND);
}

cOffscreenCanvas::~cOffscreenCanvas() {
    painter_.reset();
    image_.reset();
}

bool cOffscreenCanvas::ResizeCanvas(int width, int height, bool exact) {
    const int g = granularity_;
    // Rounds up to a multiple of the granularity, which must not be 0: with 64, a width of 100
    // gives 163 / 64 * 64 = 128. Small changes of size then keep the existing picture.
    const int w = exact ? std::max(0, width) : (std::max(0, width) + g - 1) / g * g;
    const int h = exact ? std::max(0, height) : (std::max(0, height) + g - 1) / g * g;
    if (w == Width() && h == Height() && (image_ || w * h == 0)) return true;
    painter_.reset();
    image_.reset();
    if (!surface_.ResizeColor({0, 0, w, h})) return false;
    if (w * h == 0) return true;
    std::memset(surface_.Pixels(), 0, surface_.RowBytes() * size_t(h));
    image_ = std::make_unique<QImage>(surface_.Pixels(), w, h, w * 4, QImage::Format_ARGB32);
    painter_ = std::make_unique<QPainter>(image_.get());
    surface_.pixelFormat = kPixelFormatBGRA;
    surface_.topDown = true;
    return true;
}

}  // namespace meshview
