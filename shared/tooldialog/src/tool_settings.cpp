/*
 * Turns a tool's command line and parameters into registry paths and reads or writes the tool's
 * values there. The constructor fixes the key name and the option flag; the paths are built anew
 * at each call, and no value read is kept, so a later read asks the registry again. The abort
 * flags, GUIOnly and the window class lie directly under kProductRoot, the size, instant start and
 * macro extension under the tool's own key, and the position where the parameters say.
 */
#include "tooldialog/tool_settings.h"

#include <climits>
#include <utility>

#include "myfunctions/settings.h"

namespace tooldialog {

using namespace MyFunctions;

ToolSettings::ToolSettings(const std::vector<std::string>& arguments, ToolParameters parameters)
    : parameters_(std::move(parameters)) {
    regKey_ = arguments.empty() || arguments[0].empty() ? kNoRegKey : arguments[0];
    optionStart_ = arguments.size() > 1 && arguments[1] == kOptionStart;
}

std::string ToolSettings::toolKey() const {
    return std::string(kProductRoot) + "\\" + regKey_;
}

// An empty result means that the position is not kept: storedInteger then returns nothing and
// storePosition writes nothing.
std::string ToolSettings::positionKey() const {
    switch (parameters_.positionKey) {
        case PositionKey::ToolKey:
            return toolKey();
        case PositionKey::NamedKey:
            return std::string(kProductRoot) + "\\" + parameters_.positionKeyName;
        case PositionKey::None:
            break;
    }
    return {};
}

void ToolSettings::writeAbortFlag(bool value) const {
    const AbortFlag flag = parameters_.abortFlag;
    if (flag == AbortFlag::UserAbbort || flag == AbortFlag::Both)
        WriteRegBool(kProductRoot, "UserAbbort", value);
    if (flag == AbortFlag::UserAbort || flag == AbortFlag::Both)
        WriteRegBool(kProductRoot, "UserAbort", value);
}

bool ToolSettings::guiOnly() const {
    return ReadRegBool(kProductRoot, "GUIOnly", false);
}

std::string ToolSettings::catiaWindowClass() const {
    return ReadRegString(kProductRoot, "CatiaHwnd1", "");
}

bool ToolSettings::instantStart() const {
    return ReadRegBool(toolKey(), "InstantStart", false);
}

void ToolSettings::writeInstantStart(bool value) const {
    WriteRegBool(toolKey(), "InstantStart", value);
}

std::optional<int> ToolSettings::storedInteger(const std::string& key, const char* name) const {
    if (key.empty()) return std::nullopt;
    // Two reads with different defaults tell a stored value from a missing one.
    const int32_t low = ReadRegInteger(key, name, INT32_MIN);
    if (low != INT32_MIN) return low;
    // A stored INT32_MIN equals the first default, but this read returns it again instead of
    // INT32_MAX, so it counts as stored. A missing value gives both defaults and ends as nullopt.
    const int32_t high = ReadRegInteger(key, name, INT32_MAX);
    if (high != INT32_MAX) return high;
    return std::nullopt;
}

std::optional<int> ToolSettings::storedTop() const {
    return storedInteger(positionKey(), "Top");
}
std::optional<int> ToolSettings::storedLeft() const {
    return storedInteger(positionKey(), "Left");
}

void ToolSettings::storePosition(int top, int left) const {
    const std::string key = positionKey();
    if (key.empty()) return;
    WriteRegInteger(key, "Top", top);
    WriteRegInteger(key, "Left", left);
}

std::optional<int> ToolSettings::storedWidth() const {
    return storedInteger(toolKey(), "Width");
}
std::optional<int> ToolSettings::storedHeight() const {
    return storedInteger(toolKey(), "Height");
}

void ToolSettings::storeSize(int width, int height) const {
    WriteRegInteger(toolKey(), "Width", width);
    WriteRegInteger(toolKey(), "Height", height);
}

std::filesystem::path ToolSettings::macroPath(const std::filesystem::path& program) const {
    const std::string ext = ReadRegString(toolKey(), "CurrentExt", ".CATScript");
    std::filesystem::path macro = program;
    // With the default, Tools/Slotmark becomes Tools/Slotmark.CATScript; an extension already on
    // the program's name is replaced, not kept.
    macro.replace_extension(ext);
    return macro;
}

}  // namespace tooldialog
