#include "bom/thumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bom/numbers.h"
#include "bom/record_index.h"
#include "platform/failure.h"

namespace bom {
namespace fs = std::filesystem;
namespace {

constexpr char kCacheMagic[8] = {'T', 'E', 'S', 'S', 'A', 'T', 'H', '1'};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

using platform::fail;

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int roundInt(double value) {
    return static_cast<int>(roundHalfEven(value));
}

void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t get32(const std::string& in, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

// The pictures of the folder, in name order (the order the Windows directory search gave).
std::vector<std::string> pictureNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        std::string name = item.path().filename().string();
        if (item.is_regular_file(ec) && name.size() > 4 &&
            lower(name.substr(name.size() - 4)) == ".jpg")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

}  // namespace

ThumbFit fitThumbnail(int width, int height) {
    ThumbFit fit;
    double w = width, h = height;
    fit.width = kThumbWidth;
    fit.height = roundInt(kThumbWidth / (w / h));
    if (fit.height > kThumbHeight) {
        fit.height = kThumbHeight;
        fit.width = roundInt(kThumbHeight / (h / w));
    }
    // A picture of extreme proportions still gets one pixel.
    fit.width = std::max(1, fit.width);
    fit.height = std::max(1, fit.height);
    fit.left = roundInt(kThumbWidth / 2.0) - roundInt(fit.width / 2.0);
    fit.top = roundInt(kThumbHeight / 2.0) - roundInt(fit.height / 2.0);
    return fit;
}

Image makeThumbnail(const Image& picture) {
    Image thumb = Image::filled(kThumbWidth, kThumbHeight, kWhite);
    if (picture.empty()) return thumb;
    ThumbFit fit = fitThumbnail(picture.width, picture.height);
    Image scaled = platform::image::resizeLanczos3(picture, fit.width, fit.height);
    for (int y = 0; y < scaled.height; ++y) {
        int ty = fit.top + y;
        if (ty < 0 || ty >= kThumbHeight) continue;
        for (int x = 0; x < scaled.width; ++x) {
            int tx = fit.left + x;
            if (tx >= 0 && tx < kThumbWidth) thumb.pixel(tx, ty) = scaled.pixel(x, y) | 0xFF000000u;
        }
    }
    return thumb;
}

bool ThumbnailList::make(const fs::path& folder, BuildProgress* progress, std::string* error) {
    if (made_) return true;
    names_ = pictureNames(folder);
    std::error_code ec;
    if (fs::exists(folder / files::kImageCache, ec) && readCache(folder)) return true;

    thumbnails_.clear();
    if (progress) progress->show(" Resizing images...", static_cast<int>(names_.size()));
    for (const auto& name : names_) {
        if (progress) progress->processEvents();
        Image picture;
        std::string reason;
        if (!platform::image::readJpeg(folder / name, picture, &reason))
            return fail(error, "Cannot load the picture \"" + name + "\": " + reason);
        thumbnails_.push_back(makeThumbnail(picture));
        if (progress) progress->advance();
    }
    if (!writeTextLines(folder / files::kImageNames, names_, error)) return false;
    made_ = true;
    stale_ = true;
    return true;
}

bool ThumbnailList::readCache(const fs::path& folder) {
    TextLines names;
    std::vector<Image> thumbnails;
    if (!readTextLines(folder / files::kImageNames, names, nullptr) ||
        !readThumbnailCache(folder / files::kImageCache, thumbnails, nullptr) ||
        thumbnails.size() != names.lines.size())
        return false;
    names_ = std::move(names.lines);
    thumbnails_ = std::move(thumbnails);
    return true;
}

bool ThumbnailList::writeCache(const fs::path& folder, std::string* error) {
    if (!writeTextLines(folder / files::kImageNames, names_, error) ||
        !writeThumbnailCache(folder / files::kImageCache, thumbnails_, error))
        return false;
    stale_ = false;
    return true;
}

bool readThumbnailCache(const fs::path& file, std::vector<Image>& thumbnails, std::string* error) {
    std::string bytes;
    if (!readFileBytes(file, bytes, error)) return false;
    const size_t header = sizeof kCacheMagic + 12;
    const size_t pictureSize = static_cast<size_t>(kThumbWidth) * kThumbHeight * 3;
    auto notACache = [&] {
        return fail(error, "\"" + file.string() + "\" is not a thumbnail list.");
    };
    if (bytes.size() < header || std::memcmp(bytes.data(), kCacheMagic, sizeof kCacheMagic) != 0)
        return notACache();
    const uint32_t count = get32(bytes, 8), width = get32(bytes, 12), height = get32(bytes, 16);
    // The count is checked against the size before anything is allocated.
    if (width != kThumbWidth || height != kThumbHeight ||
        (bytes.size() - header) / pictureSize != count || (bytes.size() - header) % pictureSize)
        return notACache();
    std::vector<Image> read;
    read.reserve(count);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + header;
    for (uint32_t i = 0; i < count; ++i) {
        Image thumb = Image::filled(kThumbWidth, kThumbHeight, kWhite);
        for (auto& pixel : thumb.pixels) {
            pixel = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
            p += 3;
        }
        read.push_back(std::move(thumb));
    }
    thumbnails = std::move(read);
    return true;
}

bool writeThumbnailCache(const fs::path& file, const std::vector<Image>& thumbnails,
                         std::string* error) {
    std::string bytes(kCacheMagic, sizeof kCacheMagic);
    put32(bytes, static_cast<uint32_t>(thumbnails.size()));
    put32(bytes, kThumbWidth);
    put32(bytes, kThumbHeight);
    bytes.reserve(bytes.size() + thumbnails.size() * kThumbWidth * kThumbHeight * 3);
    for (const auto& thumb : thumbnails) {
        // Every entry has the thumbnail size, so that the stream reads back.
        if (thumb.width != kThumbWidth || thumb.height != kThumbHeight)
            return fail(error, "A thumbnail is not " + std::to_string(kThumbWidth) + " x " +
                                   std::to_string(kThumbHeight) + " pixels.");
        for (uint32_t pixel : thumb.pixels) {
            bytes += static_cast<char>((pixel >> 16) & 0xFF);
            bytes += static_cast<char>((pixel >> 8) & 0xFF);
            bytes += static_cast<char>(pixel & 0xFF);
        }
    }
    return writeFileAtomically(file, bytes, error);
}

int ThumbnailList::pictureIndex(const std::string& imageKey, const std::string& mirrorFlag) const {
    auto find = [&](const std::string& name) {
        auto it = std::find(names_.begin(), names_.end(), name);
        return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
    };
    int index = find(imageKey + (mirrorFlag != "X" ? ".jpg" : "_M.jpg"));
    if (index < 0) index = find(imageKey + "_M.jpg");
    if (index < 0) index = find(imageKey + ".jpg");
    return index;
}

bool showsHiddenMark(const std::string& tagTail, LinesView records) {
    return RecordIndex(records).showsHiddenMark(tagTail);
}

void BlendOverlay(Image& picture, const Image& overlay, float a) {
    int height = std::min(overlay.height, picture.height);
    int width = std::min(overlay.width, picture.width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = picture.pixel(x, y), o = overlay.pixel(x, y);
            uint32_t result = 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                float mixed = (1 - a) * static_cast<float>((p >> shift) & 0xFF) +
                              a * static_cast<float>((o >> shift) & 0xFF);
                result |= static_cast<uint32_t>(std::clamp(static_cast<int>(mixed), 0, 255))
                          << shift;
            }
            picture.pixel(x, y) = result;
        }
}

Image cellPicture(const Image& thumbnail, bool hiddenMark, bool removed, const Image& hiddenOverlay,
                  const Image& removedOverlay) {
    Image picture = thumbnail;
    if (hiddenMark) BlendOverlay(picture, hiddenOverlay, 0.85f);
    if (removed) BlendOverlay(picture, removedOverlay, 0.5f);
    return picture;
}

}  // namespace bom
