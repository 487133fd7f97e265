// Feeds arbitrary bytes to the JPEG reader: it must return an error or a picture, never crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::image::Image image;
    platform::image::JpegInfo info;
    std::string error;
    platform::image::decodeJpegInfo(data, size, info, &error);
    if (platform::image::decodeJpeg(data, size, image, &error)) {
        if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
            __builtin_trap();
    }
    return 0;
}
