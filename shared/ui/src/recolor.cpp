// Apart from the other controls: the resampling brings in the image library, which a program
// that only brings windows to the front or fills lists need not load.
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>

#include "myfunctions/controls.h"
#include "platform/image.h"

namespace MyFunctions {

void RecolorAndResize(QImage& bitmap, int width, int height, const QColor& color) {
    if (bitmap.isNull() || width < 1 || height < 1) {
        bitmap = QImage();
        return;
    }
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    platform::image::Image image;
    image.width = source.width();
    image.height = source.height();
    image.pixels.resize(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        std::copy(line, line + image.width, image.pixels.begin() + size_t(y) * image.width);
    }
    const uint32_t key = image.pixel(0, image.height - 1) | 0xFF000000u;
    const uint32_t replacement = color.rgb() | 0xFF000000u;
    for (uint32_t& p : image.pixels) {
        p |= 0xFF000000u;  // the result has no alpha: 24 bits per pixel
        if (p == key) p = replacement;
    }
    const platform::image::Image resized = platform::image::resizeLanczos3(image, width, height);
    QImage result(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, resized.pixel(x, y));
    bitmap = result;
}

}  // namespace MyFunctions
