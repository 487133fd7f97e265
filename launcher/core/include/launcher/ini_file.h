#pragma once
// INI text files as the launcher reads and writes them: "[Section]" lines and "Key=Value" lines,
// section and key names compared without regard to letter case, blanks around names and values
// ignored, Windows-1252 text with CR LF line ends. Lines the format does not know are kept.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

class IniFile {
public:
    // An unreadable or missing file gives an empty document; false with the reason then.
    bool load(const std::filesystem::path& file, std::string* error = nullptr);
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Index of the section's header line, or -1.
    int sectionLine(std::string_view section) const;

    std::vector<std::string> lines_;
};

// The toolbar-server settings of Client.ini in the data folder (section "Server").
struct ClientSettings {
    std::string Port = "5000";
    std::string Host = "Localhost";
    bool TalkToServer = false;
};

inline constexpr const char* ClientIniName = "Client.ini";

// Missing keys (or a missing file) give the defaults above.
ClientSettings ReadClientIni(const std::filesystem::path& file);
// Writes the three keys, keeping whatever else the file holds. An empty host is stored as
// "Localhost"; the port text is stored as it is.
bool WriteClientIni(const std::filesystem::path& file, const ClientSettings& settings,
                    std::string* error = nullptr);
// The file as the installation ships it.
std::string DefaultClientIniText();

// The five centrally administered paths of the external settings file, in the order of
// ExternalSettingsSections; each the key "Path" of its section, empty when missing.
inline constexpr const char* ExternalSettingsSections[5] = {
    "TessaMatList", "TessaStartPart", "TessaStartDrawing", "TessaStartProduct", "TessaColorTabel"};
inline constexpr const char* ExternalSettingsValues[5] = {
    "PathMatList", "PathStartPart", "PathStartDrawing", "PathStartProduct", "PathColorTabel"};

}  // namespace launcher
