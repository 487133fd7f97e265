#include <QImage>
#include <QString>
#include <cstring>

#include "meshview/formats/formats.h"

namespace meshview {

bool LoadTextureImage(const std::filesystem::path& path, cRGBImage& image) {
    image.FreePixels();
    QImage picture(QString::fromStdString(path.string()));
    if (picture.isNull()) return false;
    picture = picture.convertToFormat(QImage::Format_BGR888);
    if (picture.isNull()) return false;
    if (!ResizeImage(image, uint32_t(picture.width()), uint32_t(picture.height()), 4)) {
        image.FreePixels();
        return false;
    }
    const size_t rowBytes = size_t(image.width) * 3;
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(image.Row(y), picture.constScanLine(int(y)), rowBytes);
    return true;
}

}  // namespace meshview
