#pragma once
// Starting the target of a launcher button, and the two button-menu actions that start or reset a
// tool. The decisions live here; what they do to the desktop goes through LauncherPlatform, which
// the program binds to the desktop, shell and process layers, and the values for the tools go
// through LauncherSettings (the product root).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/btn_record.h"
#include "launcher/catia_discovery.h"

namespace launcher {

inline constexpr const char* ProductRoot = "Tessa";
inline constexpr const char* MessageTitle = "Tessa";
inline constexpr const char* HelpMacroName = "Tessa_Help.CATScript";
inline constexpr const char* CommandFileName = "tmp.CATScript";
inline constexpr const char* MacroCopyName = "tmp.catscript";
inline constexpr const char* SecondMacroCopyName = "tmp_b.catscript";
inline constexpr const char* MissingTargetMessage =
    "Linked tool or document does not exist.\n\r\n\r"
    "Please right click and choose \"Add/Modify Tool...\" to check link path..";

enum class MessageKind { Information, Warning, Error };

class LauncherPlatform {
public:
    virtual ~LauncherPlatform() = default;
    // Opens a file, folder or web address with the desktop's program for it; does not wait.
    virtual void openWithShell(const std::string& target) = 0;
    // Starts a program with these arguments in that folder; does not wait.
    virtual void startProgram(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const std::filesystem::path& workingFolder) = 0;
    // Every top-level window, visible or not, in the desktop's order.
    virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
    // Shows the top-level window of this class maximised and in front; nothing when none has it.
    virtual void bringToFrontMaximised(const std::string& className) = 0;
    // Three times Escape down, 50 ms, Escape up, 50 ms, to the window of this class.
    virtual void postEscapeKeys(const std::string& className) = 0;
    // Ends the running processes of this program file (a program of the same name elsewhere, such
    // as another copy of the suite, runs on); false when none ran.
    virtual bool endProcess(const std::filesystem::path& program) = 0;
    virtual void showMessage(MessageKind kind, const std::string& title,
                             const std::string& text) = 0;
    // A status for the toolbar server; the status client sends it only while it is enabled.
    virtual void reportToServer(const std::string& status) = 0;
};

// Values under HKEY_CURRENT_USER\Software; keys are relative to it ("Tessa", "Tessa\Paperella").
class LauncherSettings {
public:
    virtual ~LauncherSettings() = default;
    virtual void writeString(const std::string& key, const std::string& name,
                             const std::string& value) = 0;
    virtual void writeBool(const std::string& key, const std::string& name, bool value) = 0;
    virtual std::string readString(const std::string& key, const std::string& name,
                                   const std::string& defaultValue) = 0;
    virtual void writeInteger(const std::string& key, const std::string& name, int32_t value) = 0;
    virtual std::optional<int32_t> readInteger(const std::string& key, const std::string& name) = 0;
    // Deletes values of a key, creating the key when it is missing.
    virtual void deleteValues(const std::string& key, const std::vector<std::string>& names) = 0;
};

// The settings routines of the shared library (failures are silent there, on purpose).
class RegistrySettings : public LauncherSettings {
public:
    void writeString(const std::string& key, const std::string& name,
                     const std::string& value) override;
    void writeBool(const std::string& key, const std::string& name, bool value) override;
    std::string readString(const std::string& key, const std::string& name,
                           const std::string& defaultValue) override;
    void writeInteger(const std::string& key, const std::string& name, int32_t value) override;
    std::optional<int32_t> readInteger(const std::string& key, const std::string& name) override;
    void deleteValues(const std::string& key, const std::vector<std::string>& names) override;
};

// The text of the command file: CATIA.StartCommand ("<Command>"), with every double quote of the
// command doubled so that the command stays one string of the macro language.
std::string CommandFileText(const std::string& command);

class TargetStarter {
public:
    TargetStarter(LauncherPlatform& platform, LauncherSettings& settings,
                  std::filesystem::path programFolder);

    // A click on a button (`Btn1Click`).
    void Btn1Click(const TBtnRecord& record);
    // "Change Options": the tool program in its options-only mode.
    void Options1Click(const TBtnRecord& record);
    // "Reset tool window position".
    void Resettoolwindowposition1Click(const TBtnRecord& record);

    // The CATIA window discovery: writes CatiaHwnd1..3, warns when nothing was found.
    std::vector<std::string> GetCatiaHandleClick();
    // The association check; shows the error of a registry failure.
    bool CheckCatScriptAssociation();

    // False after a vertical drag of the bar: the next start of a tool, macro, document or
    // folder is swallowed (and sets it true again).
    bool DoFire = true;

private:
    bool writeCommandFile(const std::string& command, std::filesystem::path& file);
    // Opens a macro or document; a scrambled macro as its unscrambled copy.
    void openFile(const std::string& target);

    LauncherPlatform& platform_;
    LauncherSettings& settings_;
    std::filesystem::path programFolder_;
};

}  // namespace launcher
