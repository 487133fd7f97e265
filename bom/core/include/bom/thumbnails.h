#pragma once
// Thumbnails: the ".jpg" pictures of the BOM folder scaled once per BOM into 132 x 100 pictures,
// kept in the folder as a cache (ImageListe.txt with the names, ImageListe.img with the pictures
// in our own format), and the marks laid over hidden and removed parts.

#include <filesystem>
#include <string>
#include <vector>

#include "bom/build.h"
#include "platform/image.h"

namespace bom {

using platform::image::Image;

inline constexpr int kThumbWidth = 132;
inline constexpr int kThumbHeight = 100;

// Where a picture of width x height lands in the thumbnail.
struct ThumbFit {
    int width = 0, height = 0, left = 0, top = 0;
};
ThumbFit fitThumbnail(int width, int height);

// The thumbnail of one picture: resampled with Lanczos3, centred on white.
Image makeThumbnail(const Image& picture);

class ThumbnailList : public ThumbnailMaker {
public:
    // `DoImagesListClick`: reads the cache when present, else scales every picture (only while
    // the list was not made by scaling yet).
    bool make(const std::filesystem::path& folder, BuildProgress* progress,
              std::string* error) override;
    bool writeCache(const std::filesystem::path& folder, std::string* error) override;
    bool cacheStale() const override { return stale_; }

    // Cleared by every open and at start, so the next build makes the list again.
    void clearMadeFlag() { made_ = false; }
    bool made() const { return made_; }

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<Image>& thumbnails() const { return thumbnails_; }

    // Index of a row's picture (image key and mirror flag), -1 for none.
    int pictureIndex(const std::string& imageKey, const std::string& mirrorFlag) const;

private:
    bool readCache(const std::filesystem::path& folder);

    std::vector<std::string> names_;
    std::vector<Image> thumbnails_;
    bool made_ = false;
    bool stale_ = false;
};

// The thumbnail cache stream by path (ImageListe.img, and ImageListAktuell.dat of a family
// container): the thumbnails in order. Reading fails on a file that is not such a stream.
bool readThumbnailCache(const std::filesystem::path& file, std::vector<Image>& thumbnails,
                        std::string* error);
bool writeThumbnailCache(const std::filesystem::path& file, const std::vector<Image>& thumbnails,
                         std::string* error);

// True when a row marked "[~Hidden]" shows the hidden mark: every record of its part with the
// same mirror flag and parent is hidden. `tagTail` is the row's column 13. For one row; the grid
// asks the session's RecordIndex instead.
bool showsHiddenMark(const std::string& tagTail, LinesView records);

// picture := Trunc((1 - a) * picture + a * overlay) over the overlay's area, per colour byte.
void BlendOverlay(Image& picture, const Image& overlay, float a);

// The picture of a row's image cell: thumbnail (or the no-image picture) with the hidden mark
// (a = 0.85) and the removed mark (a = 0.5) as the row asks.
Image cellPicture(const Image& thumbnail, bool hiddenMark, bool removed, const Image& hiddenOverlay,
                  const Image& removedOverlay);

}  // namespace bom
