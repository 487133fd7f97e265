#include "struktonrun_options.h"

#include <system_error>

#include "myfunctions/files.h"
#include "myfunctions/settings.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"

namespace struktonrun {

using namespace tooldialog;
using MyFunctions::ReadRegBool;
using MyFunctions::WriteRegBool;
using resources::CarriedFile;

namespace {
// Strukton's file in the unpack folder, by the name the macro knows it.
constexpr const char* kStruktonFile = "Strukton.exe";
}  // namespace

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Pictolist";
    p.abortFlag = AbortFlag::UserAbbort;
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = true;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Full;
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = 0;
    // Shipped as Struktonrun and Struktonview: one copy under either name.
    p.singleInstanceName = "Struktonrun";
    return p;
}

Layout layoutFor(const std::string& currentRegKey) {
    return currentRegKey == "Struktonrun" ? Layout::Struktonrun : Layout::Struktonview;
}

Layout currentLayout() {
    return layoutFor(MyFunctions::ReadRegString(kProductRoot, "CurrentRegKey", ""));
}

namespace {

struct OptionValue {
    const char* name;
    bool Options::*field;
};

// The order in which Apply writes them.
constexpr OptionValue kValues[] = {
    {"3DData", &Options::data3D},
    {"stl", &Options::stl},
    {"vzk3d", &Options::vzk3d},
    {"3dxml", &Options::x3dxml},
    {"v5native", &Options::v5native},
    {"2DData", &Options::data2D},
    {"Comment", &Options::comment},
    {"Description", &Options::description},
    {"Nomenclature", &Options::nomenclature},
    {"IgnoreHiddens", &Options::ignoreHiddens},
    {"KorvexMat", &Options::korvexMat},
    {"SingleBOM", &Options::singleBOM},
    {"MultiBOM", &Options::multiBOM},
};

}  // namespace

Options readOptions(const std::string& toolKey) {
    Options options;
    for (const OptionValue& value : kValues)
        options.*value.field = ReadRegBool(toolKey, value.name, options.*value.field);
    return options;
}

void writeOptions(const std::string& toolKey, const Options& options) {
    for (const OptionValue& value : kValues)
        WriteRegBool(toolKey, value.name, options.*value.field);
}

bool struktonRunning() {
    // The Strukton that Apply replaces, by its file: one of the same name started elsewhere, or
    // by another user from that user's own temporary folder, holds no run of this user's.
    const std::filesystem::path unpack = resources::unpackFolder();
    if (unpack.empty()) return false;
    return !platform::process::runningPrograms(
                {unpack / platform::process::withoutExe(kStruktonFile)})
                .empty();
}

std::filesystem::path bomWorkingFolder() {
    const std::filesystem::path temp = platform::tempFolder();
    return temp.empty() ? temp : temp / "-BOMtemp";
}

std::vector<CarriedFile> unpackFolderFiles() {
    return {{"Meshflip", "Meshflip.exe"},
            {"densilook", "densilook.exe"},
            {"Strukton", kStruktonFile},
            {"meshpress", "meshpress.exe"},
            {"comppic", "comppic.jpg"}};
}

std::vector<CarriedFile> workingFolderFiles(const Options& options, const std::string& customerId) {
    std::vector<CarriedFile> files = {{"pictorama", "pictorama.exe"}};
    if (options.data3D && options.stl) files.push_back({"facetraviewer", "facetraviewer.exe"});
    if (options.data3D && options.x3dxml) {
        files.push_back({"Solidscope", "Solidscope.exe"});
        files.push_back({"SOLIDSCOPEFONT", "solidscope.ttf"});
    }
    if (customerId == "velmora") {
        files.push_back({"velmora_logo1", "logo1.bmp"});
        files.push_back({"velmora_logo2", "logo2.bmp"});
    }
    return files;
}

void prepareFolders(std::span<const resources::Resource> table, const Options& options,
                    const std::string& customerId) {
    // Files that cannot be written are skipped on purpose: the run goes on without them.
    const std::filesystem::path unpack = resources::unpackFolder();
    if (!unpack.empty()) resources::unpackAll(table, unpack, unpackFolderFiles());

    const std::filesystem::path working = bomWorkingFolder();
    if (working.empty()) return;
    // A link in the folder's place goes, never what it points to.
    MyFunctions::DeletePath(working.string());
    resources::unpackAll(table, working, workingFolderFiles(options, customerId));
    try {
        MyFunctions::CreateEmptyFile((working / "BOMNotLocked.vzk").string());
    } catch (const MyFunctions::InOutError&) {
        // Then the bill of materials opens locked, as without this starter.
    }
}

bool openApp(std::span<const resources::Resource> table, std::string* error) {
    const std::filesystem::path unpack = resources::unpackFolder();
    if (unpack.empty()) {
        if (error) *error = "no temporary folder";
        return false;
    }
    static constexpr CarriedFile strukton[] = {{"Strukton", kStruktonFile}};
    resources::unpackAll(table, unpack, strukton);  // an older copy may still serve
    return platform::shell::open((unpack / kStruktonFile).string(), {}, {}, error);
}

}  // namespace struktonrun
