#pragma once
// Whole-file reads and all-or-nothing writes for the picture codecs.

#include <filesystem>
#include <string>

namespace platform::image::detail {

bool readFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* error);
// Writes into a temporary file beside the target and renames it, so a failed write never leaves
// a half-written picture behind.
bool writeFileBytes(const std::filesystem::path& file, const std::string& bytes,
                    std::string* error);
bool fail(std::string* error, const std::string& message);

}  // namespace platform::image::detail
