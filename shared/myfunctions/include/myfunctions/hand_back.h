#pragma once
// The hand-back file "hs.dat" that a macro and the dialog it started exchange in the temporary
// folder: lines of ";"-separated fields.
//
// The macro writes it in the ANSI code page (Windows-1252), or as UTF-8 behind a byte-order mark.
// The dialog reads either, and writes the file back in the form it found, every line followed by
// CR LF. Each line keeps its own bytes until the dialog changes it, so a line the dialog leaves
// alone is written back byte for byte.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

// A hand-back file is read only when it is a regular file of at most this size (a macro's list
// of documents or bodies stays far below it).
inline constexpr uint64_t kMaxHandBackBytes = uint64_t(64) << 20;

// "hs.dat" in the shared temporary folder; empty with the reason in *error when that folder
// cannot be had.
std::filesystem::path HandBackPath(std::string* error = nullptr);

class HandBackFile {
public:
    // Reads the whole file. CR LF, LF and CR end a line; a last line without an ending counts.
    // False with the reason in *error when it cannot be read (then the file holds no lines): a
    // folder, FIFO or device under the name, or a file beyond kMaxHandBackBytes, is refused
    // without waiting or reading.
    bool load(const std::filesystem::path& file, std::string* error = nullptr);
    // Replaces the file as a whole: it is written beside the target first, so a failed write
    // keeps the old file. False with the reason in *error.
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

    bool byteOrderMark() const { return byteOrderMark_; }
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }

    // Line `index` as UTF-8 text.
    std::string line(size_t index) const;
    std::vector<std::string> lines() const;
    // Line `index` as it is stored in the file.
    const std::string& bytes(size_t index) const { return lines_.at(index); }

    // Puts `text` (UTF-8; a character the code page lacks becomes "?") in place of field `field`
    // of line `index` (MyFunctions::SetField); the rest of the line keeps its bytes, and a line
    // whose field already holds the text is left as it is.
    void setField(size_t index, int field, std::string_view text);
    // Replaces all lines.
    void setLines(const std::vector<std::string>& texts);

private:
    std::string encode(std::string_view text) const;

    bool byteOrderMark_ = false;
    std::vector<std::string> lines_;  // as stored, without line ends and byte-order mark
};

}  // namespace MyFunctions
