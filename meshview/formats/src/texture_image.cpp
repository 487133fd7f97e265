#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cctype>
#include <cstring>

#include "meshview/formats/file_view.h"
#include "meshview/formats/formats.h"
#include "platform/regular_file.h"

namespace meshview {

bool LoadTextureImage(const std::filesystem::path& path, cRGBImage& image, std::string* reason) {
    image.FreePixels();
    std::string why;
    auto fail = [&](const std::string& text) {
        if (reason) *reason = text;
        image.FreePixels();
        return false;
    };
    // Only a regular file is read, through the descriptor that was checked.
    platform::UniqueFd fd = platform::openRegularFile(path, kMaxTexturePictureBytes, &why);
    if (fd.fd() < 0) return fail(why);
    QFile file;
    if (!file.open(fd.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(file.errorString().toStdString());
    fd.release();
    // The extension names the format to try first, as for a picture opened by its name; the
    // reader falls back to the content when that does not fit.
    std::string suffix = path.extension().string();
    if (!suffix.empty()) suffix.erase(0, 1);
    for (char& c : suffix)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    QImageReader reader(&file, QByteArray::fromStdString(suffix));
    QImage picture = reader.read();
    if (picture.isNull()) return fail(reader.errorString().toStdString());
    picture = picture.convertToFormat(QImage::Format_BGR888);
    if (picture.isNull()) return fail("the picture cannot be converted");
    if (!ResizeImage(image, uint32_t(picture.width()), uint32_t(picture.height()), 4))
        return fail("memory ran out");
    const size_t rowBytes = size_t(image.width) * 3;
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(image.Row(y), picture.constScanLine(int(y)), rowBytes);
    return true;
}

}  // namespace meshview
