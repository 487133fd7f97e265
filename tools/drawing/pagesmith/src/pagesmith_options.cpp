/*
 * Reads and writes the mode and the two folders under the tool key, and decides whether the
 * folders will do. The mode is kept as three separate yes/no values; nothing here forces exactly
 * one of them to be true, which is left to the dialog's exclusive buttons. A folder text goes
 * through withFinalSeparator before it is checked and stored.
 */
#include "pagesmith_options.h"

#include <filesystem>
#include <system_error>

#include "myfunctions/files.h"
#include "myfunctions/settings.h"

namespace pagesmith {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Pagesmith";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = true;
    p.instantStartCaption = "Start tool instantly with this settings";
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 0;
    p.storedSize = StoredSize::None;
    return p;
}

Options readOptions(const std::string& toolKey) {
    using namespace MyFunctions;
    Options o;
    // With nothing stored, the active drawing is the chosen mode. A key that holds just RBFolder
    // as true gives two true values here, and the dialog settles which one counts.
    o.rbActiveOnly = ReadRegBool(toolKey, "RBActiveOnly", true);
    o.rbAll = ReadRegBool(toolKey, "RBAll", false);
    o.rbFolder = ReadRegBool(toolKey, "RBFolder", false);
    o.sourceDir = ReadRegString(toolKey, "SourceDir", "");
    o.targetDir = ReadRegString(toolKey, "TargetDir", "");
    return o;
}

void writeOptions(const std::string& toolKey, const Options& o) {
    using namespace MyFunctions;
    WriteRegBool(toolKey, "RBActiveOnly", o.rbActiveOnly);
    WriteRegBool(toolKey, "RBAll", o.rbAll);
    WriteRegBool(toolKey, "RBFolder", o.rbFolder);
    WriteRegString(toolKey, "SourceDir", o.sourceDir);
    WriteRegString(toolKey, "TargetDir", o.targetDir);
}

std::string withFinalSeparator(const std::string& folder) {
    // "/pdf" becomes "/pdf/", while "/pdf/" and "/" stay as they are, so repeating the call adds
    // nothing.
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

namespace {

// A regular file counts as no folder. The error code form is used so that a path that cannot be
// examined gives false instead of throwing an exception.
bool folderExists(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

// Returns the first failure only, with the source ahead of the target. Outside the folder mode the
// source is not looked at, so a stale text there does not block Apply. Whether the target can be
// written to is asked last, once it is known to exist.
std::string checkFolders(bool folderMode, const std::string& sourceDir,
                         const std::string& targetDir) {
    if (folderMode && !folderExists(sourceDir)) return kSourceMissing;
    if (!folderExists(targetDir)) return kTargetMissing;
    if (!MyFunctions::IsDirectoryWritable(targetDir)) return kTargetNotWritable;
    return {};
}

}  // namespace pagesmith
