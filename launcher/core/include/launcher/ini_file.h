#pragma once
// The launcher's INI files: Client.ini with the toolbar-server settings and the external settings
// file (the INI format itself: myfunctions/ini_file.h).

#include <filesystem>
#include <string>

#include "myfunctions/ini_file.h"

namespace launcher {

using MyFunctions::IniFile;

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
