#pragma once
// The values the launcher writes under the product root when it starts and at every activation:
// the user and data folders, the customer identifier and the centrally administered paths of the
// external settings file (Zephorn edition).

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/bar_motion.h"
#include "launcher/start_target.h"

namespace launcher {

struct LauncherFolders {
    std::filesystem::path user;   // application data + "/Tessa"
    std::filesystem::path data;   // program folder + "/Data"
    std::filesystem::path tools;  // program folder + "/Tools": first folder of the macro dialog
};

// Writes CurrentUserPath and CurrentDataPath and creates both folders.
LauncherFolders WriteFolderValues(LauncherSettings& settings,
                                  const std::filesystem::path& appDataFolder,
                                  const std::filesystem::path& programFolder);

// Reads CustomerID (default "tessa") and writes it back, so that it exists after the first start.
std::string SyncCustomerId(LauncherSettings& settings);

// The bar's place at start from Left and Top (centred when missing), kept on the screen.
Point LoadBarPosition(LauncherSettings& settings, const Area& screen);
// LastUsedGroup, 0 when missing.
int LoadLastUsedGroup(LauncherSettings& settings);
// What the close stores: the bar's place (negative when parked), the selected group (0 when none)
// and the state of "Log on to Toolbar server".
void SaveBarState(LauncherSettings& settings, Point position, int selectedGroup,
                  bool trackingServer);

// The settings store is tried once at start, reading and writing the product root. When it
// cannot be used the launcher still runs on its defaults, but nothing it or the tools store is
// kept: the message that says so (naming the store file and the reason), else nullopt.
std::optional<std::string> SettingsStoreProblem();

inline constexpr const char* ExternalSettingsMissingTitle = "Tessa";
std::string ExternalSettingsMissingMessage(const std::string& path);

// The external settings import that runs at every activation of the bar.
class ExternalSettingsImport {
public:
    struct Result {
        std::string path;                    // shown in the settings dialog ("-" for none)
        std::optional<std::string> message;  // the error to show, at most once per start
    };
    Result run(const std::string& customerId, LauncherSettings& settings);

private:
    // Activations follow every closed message box: the missing-file message is shown once per
    // start of the launcher, so that it cannot bring itself back without end.
    bool missingReported_ = false;
};

}  // namespace launcher
