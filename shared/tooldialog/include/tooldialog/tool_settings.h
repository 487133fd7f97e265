#pragma once
// What a tool dialog reads and writes under the product root: its command line, the abort flag,
// GUIOnly, CATIA's window class, InstantStart, its place and size, and the path of its macro.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tooldialog/parameters.h"

namespace tooldialog {

class ToolSettings {
public:
    // arguments: the command line without the program itself.
    ToolSettings(const std::vector<std::string>& arguments, ToolParameters parameters);

    // The settings key: the first argument, "xxx" when missing or empty.
    const std::string& regKey() const { return regKey_; }
    // The second argument is "OptionStart": options are stored, the macro is never started.
    bool optionStart() const { return optionStart_; }
    // A macro is started only for a named tool that was not started for its options only.
    bool macroWanted() const { return regKey_ != kNoRegKey && !optionStart_; }

    // "Tessa\<RegKey>", relative to Software.
    std::string toolKey() const;
    // The key that holds Top and Left; empty when the tool keeps no place.
    std::string positionKey() const;

    void writeAbortFlag(bool value) const;
    bool guiOnly() const;
    std::string catiaWindowClass() const;  // CatiaHwnd1, empty when none was found

    bool instantStart() const;
    void writeInstantStart(bool value) const;

    std::optional<int> storedTop() const;
    std::optional<int> storedLeft() const;
    void storePosition(int top, int left) const;
    std::optional<int> storedWidth() const;
    std::optional<int> storedHeight() const;
    void storeSize(int width, int height) const;

    // The macro beside the program: its path with the extension CurrentExt of the tool key
    // (".CATScript" by default).
    std::filesystem::path macroPath(const std::filesystem::path& program) const;

private:
    std::optional<int> storedInteger(const std::string& key, const char* name) const;

    ToolParameters parameters_;
    std::string regKey_;
    bool optionStart_ = false;
};

}  // namespace tooldialog
