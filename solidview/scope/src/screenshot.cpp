/*
 * Turns a file name's extension into a picture format and lets the matching platform writer store
 * the image. The outcome comes back as one sentence for the user, for success and failure alike,
 * so a caller can tell the two apart by the text alone.
 */
#include "solidview/scope/screenshot.h"

#include <algorithm>
#include <cctype>

namespace solidview::scope {

ScreenshotFormat ScreenshotFormatFor(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Lower-casing makes "A.JPG" and ".jpg" match. tolower gets an unsigned char because a
    // negative value would be undefined there.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".bmp") return ScreenshotFormat::Bmp;
    if (extension == ".jpg") return ScreenshotFormat::Jpeg;
    return ScreenshotFormat::None;
}

std::string SaveScreenshot(const std::filesystem::path& file, const platform::image::Image& image) {
    const std::string name = file.filename().string();
    std::string error;
    bool written = false;
    switch (ScreenshotFormatFor(file)) {
        case ScreenshotFormat::Bmp:
            written = platform::image::writeBmp(file, image, &error);
            break;
        case ScreenshotFormat::Jpeg:
            written = platform::image::writeJpeg(file, image, 90, &error);
            break;
        case ScreenshotFormat::None:
            // Returns before a writer runs, so an unknown ending, ".jpeg" included, writes
            // nothing.
            return name + " has not been saved: only .bmp and .jpg pictures can be written";
    }
    if (!written) return name + " could not be saved: " + error;
    return name + " has been saved";
}

}  // namespace solidview::scope
