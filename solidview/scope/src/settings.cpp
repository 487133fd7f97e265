/*
 * Keeps the navigation style in an ini file in the user's application data folder. Asking for the
 * path also creates the folder.
 */
#include "solidview/scope/settings.h"

#include "myfunctions/files.h"
#include "myfunctions/ini_file.h"
#include "platform/shell.h"

namespace solidview::scope {
namespace {

constexpr const char* kSection = "steuernwiecatia";
constexpr const char* kKey = "Checked";

}  // namespace

std::filesystem::path SettingsFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(MyFunctions::GetSpecialFolderPath(platform::shell::AppData)) /
        "vzk3d";
    // The path is returned even when the folder could not be made; WriteNavigationStyle reports
    // its own failure to save.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path SettingsFile() {
    return SettingsFolder() / "vzk3d.ini";
}

bool ReadNavigationStyle(const std::filesystem::path& file) {
    MyFunctions::IniFile ini;
    ini.load(file);  // a missing file reads as empty
    return ini.readInteger(kSection, "checked", 0) != 0;
}

bool WriteNavigationStyle(const std::filesystem::path& file, bool asCatia, std::string* error) {
    MyFunctions::IniFile ini;
    std::error_code ec;
    // A file that exists but cannot be read stops the write, since saving the empty ini in its
    // place would lose its other entries. A file that does not exist yet is simply created.
    if (std::filesystem::exists(file, ec) && !ini.load(file, error)) return false;
    ini.setValue(kSection, kKey, asCatia ? "1" : "0");
    return ini.save(file, error);
}

}  // namespace solidview::scope
