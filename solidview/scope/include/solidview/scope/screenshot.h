#pragma once
// Saving a picture of the view: the format follows the file name's extension, compared without
// regard to letter case; a name with another extension writes nothing.

#include <filesystem>
#include <string>

#include "platform/image.h"

namespace solidview::scope {

enum class ScreenshotFormat { Bmp, Jpeg, None };

ScreenshotFormat ScreenshotFormatFor(const std::filesystem::path& file);

// Writes the picture and returns the status text: "<name> has been saved", or why nothing was
// saved.
std::string SaveScreenshot(const std::filesystem::path& file, const platform::image::Image& image);

}  // namespace solidview::scope
