/*
 * Carries start-up and closing values between the launcher and its settings: folder paths,
 * customer id, bar position, last group and paths from an external INI file. SettingsStoreProblem
 * probes the store through a registry object of its own; the other functions that touch settings
 * use the LauncherSettings passed in, under ProductRoot. The external import takes its source path
 * from those settings and writes what it finds back into them.
 */
#include "launcher/startup_values.h"

#include <system_error>

#include "launcher/ini_file.h"
#include "platform/registry.h"

namespace launcher {

namespace fs = std::filesystem;

// Both paths are stored even when their folder cannot be created: the error goes to ec, which is
// not looked at, so nothing is thrown. The tools folder is only returned, neither stored nor
// created.
LauncherFolders WriteFolderValues(LauncherSettings& settings, const fs::path& appDataFolder,
                                  const fs::path& programFolder) {
    LauncherFolders folders{appDataFolder / "Tessa", programFolder / "Data",
                            programFolder / "Tools"};
    std::error_code ec;
    settings.writeString(ProductRoot, "CurrentUserPath", folders.user.string());
    fs::create_directories(folders.user, ec);
    settings.writeString(ProductRoot, "CurrentDataPath", folders.data.string());
    fs::create_directories(folders.data, ec);
    return folders;
}

namespace {

std::string SettingsStoreMessage(const fs::path& file, const std::string& reason) {
    return "The settings of Tessa cannot be read or stored in \"" + file.string() + "\":\n\r" +
           reason + "\n\r\n\r" +
           "Tessa works with its default settings; changes to the settings will not be kept.";
}

}  // namespace

std::optional<std::string> SettingsStoreProblem() {
    using platform::registry::Registry;
    using platform::registry::Root;
    Registry registry;
    const std::string key = std::string("Software\\") + ProductRoot;
    std::string error;
    // The value read is not used, only the error. The key is created only after a read without an
    // error, so the message carries the first failure.
    registry.value(Root::CurrentUser, key, "CustomerID", &error);
    if (error.empty()) registry.createKey(Root::CurrentUser, key, &error);
    if (error.empty()) return std::nullopt;
    return SettingsStoreMessage(registry.file(), error);
}

std::string SyncCustomerId(LauncherSettings& settings) {
    const std::string id = settings.readString(ProductRoot, "CustomerID", "tessa");
    // Writing the id back makes the default "tessa" a stored value after the first run.
    settings.writeString(ProductRoot, "CustomerID", id);
    return id;
}

Point LoadBarPosition(LauncherSettings& settings, const Area& screen) {
    const std::optional<int32_t> left = settings.readInteger(ProductRoot, "Left");
    const std::optional<int32_t> top = settings.readInteger(ProductRoot, "Top");
    // The pointers below refer to these locals. A null pointer marks a missing coordinate and so
    // keeps it apart from a stored 0.
    const int leftValue = left.value_or(0), topValue = top.value_or(0);
    return RestoreBarPosition(left ? &leftValue : nullptr, top ? &topValue : nullptr, screen);
}

int LoadLastUsedGroup(LauncherSettings& settings) {
    return settings.readInteger(ProductRoot, "LastUsedGroup").value_or(0);
}

void SaveBarState(LauncherSettings& settings, Point position, int selectedGroup,
                  bool trackingServer) {
    settings.writeInteger(ProductRoot, "Top", position.y);
    settings.writeInteger(ProductRoot, "Left", position.x);
    // A negative index, as with no group selected, is stored as 0.
    settings.writeInteger(ProductRoot, "LastUsedGroup", selectedGroup < 0 ? 0 : selectedGroup);
    settings.writeBool(ProductRoot, "TrackingServer", trackingServer);
}

std::string ExternalSettingsMissingMessage(const std::string& path) {
    return "Configuration file: \"" + path +
           "\" not reachable!\n\r\n\r"
           "Please make sure the file exists and is not blocked by another application.\n\r\n\r"
           "Try to restart Tessa, if this will not solve the issue contact your administrator.";
}

ExternalSettingsImport::Result ExternalSettingsImport::run(const std::string& customerId,
                                                           LauncherSettings& settings) {
    // "-" stands for no external file; an id that does not match gets it without a look at the
    // settings.
    Result result{SameTextIgnoringCase(customerId, "Zephorn")
                      ? settings.readString(ProductRoot, "PathExternalSettings", "-")
                      : std::string(1, '-'),
                  std::nullopt};
    std::error_code ec;
    IniFile ini;
    if (result.path != "-" && fs::is_regular_file(result.path, ec) && ini.load(result.path)) {
        // The two arrays run in parallel: the Path of section i goes to value i, so their order
        // must stay matched.
        for (int i = 0; i < 5; ++i)
            settings.writeString(ProductRoot, ExternalSettingsValues[i],
                                 ini.readString(ExternalSettingsSections[i], "Path", ""));
        return result;
    }
    // The message is given once per object; later failing runs return the path alone.
    if (result.path != "-" && !missingReported_) {
        missingReported_ = true;
        result.message = ExternalSettingsMissingMessage(result.path);
    }
    return result;
}

}  // namespace launcher
