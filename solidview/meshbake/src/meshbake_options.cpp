/*
 * Loads and stores the dialog's choices and makes the decisions that need no widget: how the tool
 * runs, which document name is shown and which destination is accepted. Reading and writing use
 * the same five value names under the tool's key, so a choice stored at Apply returns at the next
 * start.
 */
#include "meshbake_options.h"

#include <filesystem>

#include "myfunctions/settings.h"

namespace meshbake {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Blanko";
    p.abortFlag = AbortFlag::UserAbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::None;
    p.wakeUp = WakeUp::Once;
    p.maxNewInstances = 1;
    p.storedSize = StoredSize::RestoreOnly;
    // The export macro waits for its key, also when the tool ends for want of the launcher.
    p.wakeUpWithoutLauncher = true;
    return p;
}

// Each value falls back to its default on its own, so more than one kind can come back true; the
// form settles which is shown.
Options readOptions(const std::string& toolKey) {
    Options defaults;
    return {ReadRegBool(toolKey, "Binary", defaults.binary),
            ReadRegBool(toolKey, "Ascii", defaults.ascii),
            ReadRegBool(toolKey, "Vzk3d", defaults.vzk3d),
            ReadRegBool(toolKey, "SameAsSource", defaults.sameAsSource),
            ReadRegString(toolKey, "STLPath", "")};
}

void writeOptions(const std::string& toolKey, const Options& options) {
    WriteRegBool(toolKey, "Binary", options.binary);
    WriteRegBool(toolKey, "Ascii", options.ascii);
    WriteRegBool(toolKey, "Vzk3d", options.vzk3d);
    WriteRegBool(toolKey, "SameAsSource", options.sameAsSource);
    WriteRegString(toolKey, "STLPath", options.stlPath);
}

std::string documentName(const std::string& toolKey) {
    std::string name = ReadRegString(toolKey, "DocumentName", " Error reading document name!");
    // "Base.plate.CATPart" becomes "Base.plate", while "v1.2/Hub" stays whole because its last dot
    // lies before the separator.
    const size_t dot = name.rfind('.');
    const size_t separator = name.find_last_of("/\\");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        name.erase(dot);
    return name;
}

// The error_code overload gives false instead of throwing when the path cannot be examined. With
// sameAsSource set, the path is not looked at, so an empty or outdated one passes.
bool destinationValid(const Options& options) {
    std::error_code ec;
    return options.sameAsSource ||
           (!options.stlPath.empty() && std::filesystem::is_directory(options.stlPath, ec));
}

void unpackConverters(std::span<const resources::Resource> table) {
    static constexpr resources::CarriedFile converters[] = {{"Meshflip", "Meshflip.exe"},
                                                            {"meshpress", "meshpress.exe"}};
    resources::unpackAll(table, resources::unpackFolder(), converters);  // skipped on purpose
}

}  // namespace meshbake
