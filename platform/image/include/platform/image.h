#pragma once
// Pictures without a window: JPEG through libjpeg, Lanczos3 resampling, BMP through Qt's image
// codecs. Pixels are kept as 0xAARRGGBB, rows top to bottom.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::image {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, 0xAARRGGBB

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t& pixel(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    static Image filled(int width, int height, uint32_t argb);
};

// Density of a JPEG (JFIF) in dots per inch; 0 when the file states none.
struct JpegInfo {
    int width = 0;
    int height = 0;
    double xDpi = 0;
    double yDpi = 0;
};

// Each returns false with the reason in *error on failure; nothing is written on failure. A JPEG
// that ends early is an error (not a picture padded with grey); pictures of more than 2^27
// pixels are refused.
bool readJpeg(const std::filesystem::path& file, Image& image, std::string* error = nullptr);
bool readJpegInfo(const std::filesystem::path& file, JpegInfo& info, std::string* error = nullptr);
bool writeJpeg(const std::filesystem::path& file, const Image& image, int quality = 90,
               std::string* error = nullptr);
// As readJpeg and readJpegInfo, from JPEG bytes in memory.
bool decodeJpeg(const void* data, size_t size, Image& image, std::string* error = nullptr);
bool decodeJpegInfo(const void* data, size_t size, JpegInfo& info, std::string* error = nullptr);
// Writes a JPEG whose JFIF header states `dpi` dots per inch in both directions (0: no density).
bool writeJpegWithDpi(const std::filesystem::path& file, const Image& image, int quality,
                      double dpi, std::string* error = nullptr);
bool readBmp(const std::filesystem::path& file, Image& image, std::string* error = nullptr);
bool writeBmp(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);
// Any format the platform reads (JPEG, BMP, PNG, ...), by content.
bool readAny(const std::filesystem::path& file, Image& image, std::string* error = nullptr);

// Resamples to exactly width x height with the Lanczos3 filter (separable, radius 3). Each channel
// (alpha included) is filtered on its own. An empty source or a size below 1 gives an empty image.
Image resizeLanczos3(const Image& source, int width, int height);

}  // namespace platform::image
