#pragma once
// The launcher's platform actions bound to the desktop, shell and process layers.

#include <functional>
#include <string>

#include "launcher/start_target.h"
#include "launcher_ui/ui_support.h"

namespace launcher_ui {

class DesktopPlatform : public launcher::LauncherPlatform {
public:
    // `report` hands a status to the status client (the settings dialog's ConnectToServer).
    DesktopPlatform(FormHooks hooks, std::function<void(const std::string&)> report);

    void openWithShell(const std::string& target) override;
    void startProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder) override;
    std::vector<launcher::TopLevelWindow> topLevelWindows() override;
    void bringToFrontMaximised(const std::string& className) override;
    void postEscapeKeys(const std::string& className) override;
    bool endProcess(const std::filesystem::path& program) override;
    void showMessage(launcher::MessageKind kind, const std::string& title,
                     const std::string& text) override;
    void reportToServer(const std::string& status) override;

private:
    FormHooks hooks_;
    std::function<void(const std::string&)> report_;
};

}  // namespace launcher_ui
