/*
 * Loads pictures from Qt resource paths and makes copies in which one colour is transparent. The
 * caller owns each result, and the loaders return null when no picture could be read.
 */
#include "meshview/overlay/pictures.h"

#include <QString>

namespace meshview {

namespace {

std::unique_ptr<QImage> LoadPicture(const QString& path) {
    auto picture = std::make_unique<QImage>();
    if (!picture->load(path) || picture->isNull()) return nullptr;
    return picture;
}

}  // namespace

std::unique_ptr<QImage> LoadTypedResourcePicture(int resourceType, int identifier) {
    return LoadPicture(
        QStringLiteral(":/meshview/resources/%1/%2").arg(resourceType).arg(identifier));
}

std::unique_ptr<QImage> LoadBitmapOrIconPicture(int identifier) {
    // The bitmap wins when both exist; the icon is tried only after it fails.
    if (auto bitmap = LoadPicture(QStringLiteral(":/meshview/bitmaps/%1.bmp").arg(identifier)))
        return bitmap;
    return LoadPicture(QStringLiteral(":/meshview/icons/%1.png").arg(identifier));
}

std::unique_ptr<QImage> MakeColorKeyedCopy(const QImage& picture, uint8_t alpha) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = source.isNull() ? qRgba(0, 0, 0, 255) : source.pixel(0, 0);
    auto copy = std::make_unique<QImage>(source.size(), QImage::Format_ARGB32);
    const QRgb opaque = QRgb(alpha) << 24;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(copy->scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The source's own alpha is dropped, both for the comparison and for the result. With
            // alpha 160 (0xA0), the key's colour gets alpha 0, while 0xC86432 becomes 0xA0C86432.
            const QRgb colour = from[x] & 0x00FFFFFFu;
            to[x] = colour == (key & 0x00FFFFFFu) ? colour : colour | opaque;
        }
    }
    return copy;
}

}  // namespace meshview
