#pragma once
// INI text files as the suite reads and writes them: "[Section]" lines and "Key=Value" lines,
// section and key names compared without regard to letter case, blanks around names and values
// ignored, Windows-1252 text with CR LF line ends. Lines the format does not know are kept.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

class IniFile {
public:
    // An unreadable or missing file gives an empty document; false with the reason then.
    bool load(const std::filesystem::path& file, std::string* error = nullptr);
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value read as a decimal integer, as the platform's INI reader does; the default when
    // it is missing or not a whole number.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Index of the section's header line, or -1.
    int sectionLine(std::string_view section) const;

    std::vector<std::string> lines_;
};

}  // namespace MyFunctions
