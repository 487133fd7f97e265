// BMP and the other formats through Qt's built-in image codecs (no window system needed).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "file_bytes.h"
#include "platform/image.h"

namespace platform::image {

using detail::fail;

// A width or height of zero or less gives the default 0 x 0 image without pixels.
Image Image::filled(int width, int height, uint32_t argb) {
    Image image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, argb);
    return image;
}

namespace {

// Copies a Qt picture into the plain pixel vector; image is assigned only at the end, so a null
// source leaves it as it was.
bool fromQImage(const QImage& source, Image& image) {
    if (source.isNull()) return false;
    // Format_ARGB32 holds each pixel as a 32-bit 0xAARRGGBB value with alpha not premultiplied,
    // the same layout as Image, so rows can be copied as they are.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    Image result;
    result.width = argb.width();
    result.height = argb.height();
    result.pixels.resize(static_cast<size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        // Goes row by row through constScanLine, since Qt decides where each of its rows starts.
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + result.width, &result.pixels[static_cast<size_t>(y) * result.width]);
    }
    image = std::move(result);
    return true;
}

// A null format lets Qt pick the codec from the content; a name such as "bmp" asks for that codec.
bool decodeWithQt(const std::string& bytes, const char* format, Image& image, std::string* error) {
    // fromRawData does not copy, so bytes must outlive the reader; both are used only within this
    // call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage decoded;
    if (!reader.read(&decoded)) return fail(error, reader.errorString().toStdString());
    if (!fromQImage(decoded, image)) return fail(error, "empty picture");
    return true;
}

}  // namespace

bool readBmp(const std::filesystem::path& file, Image& image, std::string* error) {
    std::string bytes;
    if (!detail::readFileBytes(file, bytes, error)) return false;
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return fail(error, "\"" + file.string() + "\": not a BMP file");
    std::string reason;
    if (!decodeWithQt(bytes, "bmp", image, &reason))
        return fail(error, "\"" + file.string() + "\": broken BMP file: " + reason);
    return true;
}

bool writeBmp(const std::filesystem::path& file, const Image& image, std::string* error) {
    // Also checks the pixel count, because pixels is a public vector that may disagree with width
    // and height, and the loop below indexes it unchecked.
    if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return fail(error, "no picture to write");
    // Format_RGB32 expects the top byte to be 0xFF, hence the OR below: 0x00123456 is stored as
    // 0xFF123456, and the source's transparency is lost.
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < image.width; ++x)
            line[x] = image.pixel(x, y) | 0xFF000000u;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(picture))
        return fail(error, "cannot encode BMP: " + writer.errorString().toStdString());
    return detail::writeFileBytes(file, data.toStdString(), error);
}

bool readAny(const std::filesystem::path& file, Image& image, std::string* error) {
    std::string bytes;
    if (!detail::readFileBytes(file, bytes, error)) return false;
    std::string reason;
    // FF D8 opens every JPEG. Such files go to decodeJpeg, so they get the same truncation, scan
    // and size checks as readJpeg; the rest is left to Qt.
    const bool isJpeg = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                        static_cast<unsigned char>(bytes[1]) == 0xD8;
    const bool ok = isJpeg ? decodeJpeg(bytes.data(), bytes.size(), image, &reason)
                           : decodeWithQt(bytes, nullptr, image, &reason);
    if (!ok) return fail(error, "\"" + file.string() + "\": cannot read the picture: " + reason);
    return true;
}

}  // namespace platform::image
