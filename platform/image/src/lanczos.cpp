// Separable Lanczos3 resampling: rows first into a float buffer, then columns.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/image.h"

namespace platform::image {

namespace {

constexpr double kRadius = 3.0;

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= kRadius) return 0.0;
    const double pix = std::numbers::pi * x;
    return kRadius * std::sin(pix) * std::sin(pix / kRadius) / (pix * pix);
}

// For each output position: the first source index and the normalised weights of its taps.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> makeTaps(int sourceSize, int targetSize) {
    const double scale = static_cast<double>(sourceSize) / targetSize;
    // Downscaling widens the filter so that every source pixel contributes.
    const double stretch = std::max(1.0, scale);
    const double support = kRadius * stretch;
    std::vector<Taps> taps(static_cast<size_t>(targetSize));
    std::vector<double> raw;
    for (int i = 0; i < targetSize; ++i) {
        const double center = (i + 0.5) * scale;  // in source coordinates, pixel edges at integers
        const int first = static_cast<int>(std::floor(center - support));
        const int last = static_cast<int>(std::ceil(center + support));
        raw.assign(static_cast<size_t>(last - first + 1), 0.0);
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double weight = lanczos3((s + 0.5 - center) / stretch);
            raw[static_cast<size_t>(s - first)] = weight;
            sum += weight;
        }
        // Edge pixels take the weight of taps outside the picture (clamped), so fold them in.
        Taps& t = taps[static_cast<size_t>(i)];
        const int clampedFirst = std::clamp(first, 0, sourceSize - 1);
        const int clampedLast = std::clamp(last, 0, sourceSize - 1);
        t.first = clampedFirst;
        t.weights.assign(static_cast<size_t>(clampedLast - clampedFirst + 1), 0.0f);
        std::vector<double> folded(t.weights.size(), 0.0);
        for (int s = first; s <= last; ++s) {
            const int at = std::clamp(s, 0, sourceSize - 1) - clampedFirst;
            folded[static_cast<size_t>(at)] += raw[static_cast<size_t>(s - first)];
        }
        for (size_t k = 0; k < folded.size(); ++k)
            t.weights[k] = static_cast<float>(folded[k] / sum);
    }
    return taps;
}

uint32_t toChannel(float value) {
    return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Image resizeLanczos3(const Image& source, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0 ||
        source.pixels.size() != static_cast<size_t>(source.width) * source.height)
        return Image{};
    const std::vector<Taps> columns = makeTaps(source.width, width);
    const std::vector<Taps> rows = makeTaps(source.height, height);

    // Horizontal pass: source.height rows of `width` pixels, 4 float channels each (A, R, G, B).
    std::vector<float> across(static_cast<size_t>(width) * source.height * 4);
    for (int y = 0; y < source.height; ++y) {
        const uint32_t* in = &source.pixels[static_cast<size_t>(y) * source.width];
        float* out = &across[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, out += 4) {
            const Taps& t = columns[static_cast<size_t>(x)];
            float a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const uint32_t p = in[t.first + static_cast<int>(k)];
                const float w = t.weights[k];
                a += w * static_cast<float>(p >> 24);
                r += w * static_cast<float>((p >> 16) & 0xFF);
                g += w * static_cast<float>((p >> 8) & 0xFF);
                b += w * static_cast<float>(p & 0xFF);
            }
            out[0] = a, out[1] = r, out[2] = g, out[3] = b;
        }
    }

    // Vertical pass, a whole output row at a time so the buffer is read in order.
    Image result = Image::filled(width, height, 0);
    std::vector<float> sum(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const Taps& t = rows[static_cast<size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            const float* in =
                &across[static_cast<size_t>(t.first + static_cast<int>(k)) * width * 4];
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += w * in[i];
        }
        uint32_t* out = &result.pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            const float* p = &sum[static_cast<size_t>(x) * 4];
            out[x] = (toChannel(p[0]) << 24) | (toChannel(p[1]) << 16) | (toChannel(p[2]) << 8) |
                     toChannel(p[3]);
        }
    }
    return result;
}

}  // namespace platform::image
