#pragma once
// A worksheet drawn as the spreadsheet program shows it: the cell grid with row numbers and
// column letters, the cells' texts in their fonts, alignments and colours, fills, borders, the
// autofilter's buttons and the pictures at their anchors. Only the part of the sheet that holds
// something is drawn, up to 80 rows and 30 columns.
//
// Needs no display: without a Qt application one for drawing off screen is made.

#include <QImage>
#include <QRect>
#include <filesystem>
#include <string>

#include "platform/excel.h"
#include "testing/artefacts.h"

namespace testing_support {

class SheetPicture {
public:
    explicit SheetPicture(const platform::excel::Worksheet& sheet);

    const QImage& image() const { return image_; }
    // Where a cell or a picture of the sheet lies in the image.
    QRect cellRect(int row, int column) const;
    QRect pictureRect(const platform::excel::Picture& picture) const;

    // True when some pixel of `area` is within `tolerance` of `rgb` (0xRRGGBB) in every channel.
    bool shows(const QRect& area, uint32_t rgb, int tolerance = 40) const;
    // True when `area` holds dark pixels: text or lines drawn in black.
    bool hasInk(const QRect& area) const { return shows(area, 0x000000, 110); }

    // Saves the image as "<name>.png" in the artefact folder; returns the file.
    std::filesystem::path save(const std::string& name) const;

private:
    const platform::excel::Worksheet& sheet_;
    int rows_ = 1, columns_ = 1;
    QImage image_;
};

}  // namespace testing_support
