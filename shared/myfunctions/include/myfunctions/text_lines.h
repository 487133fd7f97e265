#pragma once
// The suite's small text files (settings files, group files, lists): Windows-1252 text with CR LF
// line ends, read and written whole as UTF-8 lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

// The suite's small text files are read only when they are regular files of at most this size (a
// settings file, group, list or macro stays far below it): a folder, FIFO or device under the
// name is refused at once, and a huge file does not fill the memory.
inline constexpr uint64_t kMaxTextFileBytes = uint64_t(64) << 20;

// Splits Windows-1252 text into UTF-8 lines; CR LF, LF and CR all end a line, and a last line
// without an ending counts.
std::vector<std::string> LinesFromBytes(std::string_view bytes);
// Reads a Windows-1252 text file as UTF-8 lines (see LinesFromBytes). False with the reason in
// *error when the file cannot be read or is no text file of its kind (kMaxTextFileBytes).
bool ReadTextLines(const std::filesystem::path& file, std::vector<std::string>& lines,
                   std::string* error = nullptr);
// Writes UTF-8 lines as Windows-1252 text, every line followed by CR LF. The text goes to a file
// beside the target first and replaces it only when complete, so a failed write keeps the old file.
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    std::string* error = nullptr);

// Writes the bytes as the file's whole content, through a file beside the target that replaces it
// only when complete, so a failed write keeps the old file. False with the reason in *error.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    std::string* error = nullptr);

// Compares two UTF-8 texts without regard to letter case (Unicode case folding).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace MyFunctions
