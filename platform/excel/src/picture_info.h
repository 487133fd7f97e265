#pragma once
// Size and density of a picture file as the .xlsx writer sees them.

#include <optional>
#include <string>

namespace platform::excel::detail {

struct PictureInfo {
    std::string format;  // "jpeg", "png", "bmp"
    int width = 0, height = 0;
    double xDpi = 96, yDpi = 96;
};

std::optional<PictureInfo> inspectPicture(const std::string& bytes, std::string& error);

}  // namespace platform::excel::detail
