/*
 * Turns the program's arguments and path into a plan for what happens at start, and keeps window
 * and column settings in an ini file under the user's application data. The plan and the choice of
 * a container without a dialog both rely on one rule: a container lies beside the program under
 * the same base name. Settings are read and written with the same sections and keys, so a change
 * to one side needs the same change to the other.
 */
#include "bom/start_up.h"

#include "bom/companions.h"
#include "myfunctions/ini_file.h"
#include "platform/shell.h"

namespace bom {
namespace fs = std::filesystem;

StartPlan planStart(const StartInput& input) {
    const std::string first = input.arguments.empty() ? "" : input.arguments[0];
    // The flag counts only as the second argument; the size check must come first, as a start may
    // have fewer.
    const bool macroStart = input.arguments.size() > 1 && input.arguments[1] == kMacroStartArgument;
    StartPlan plan;
    plan.struktonview = macroStart && input.currentRegKey == "Struktonview";
    // A macro start for this key without an export file has nothing to build, so buildExport below
    // stays false.
    plan.endAtOnce = plan.struktonview && first.empty();
    if (plan.struktonview && input.multiBom) plan.view = View::MultiLevel;
    plan.newProject = macroStart;
    plan.exportFile = first;
    plan.folder = fs::path(first).parent_path();
    plan.buildExport = macroStart && !plan.endAtOnce;
    std::error_code ec;
    // Two ways to open: the program's own container exists, or a file was given without the macro
    // flag. The error code keeps a failed lookup from throwing; it counts as no file.
    plan.openAtStart =
        fs::is_regular_file(ownContainer(input.programPath), ec) || (!first.empty() && !macroStart);
    return plan;
}

fs::path ownContainer(const fs::path& programPath) {
    // Without this check an empty path would become ".bom", a file in the current folder.
    // Otherwise "dir/app.exe" gives "dir/app.bom".
    if (programPath.empty()) return {};
    return fs::path(programPath).replace_extension(".bom");
}

fs::path containerWithoutDialog(const std::vector<std::string>& arguments,
                                const fs::path& programPath) {
    std::error_code ec;
    if (!arguments.empty() && !arguments[0].empty() && fs::exists(arguments[0], ec))
        return arguments[0];
    return ownContainer(programPath);
}

fs::path struktonDataFolder() {
    return platform::shell::specialFolderPath(platform::shell::AppData) / "Strukton";
}

fs::path struktonIniFile() {
    return struktonDataFolder() / "strukton.ini";
}

StruktonSettings readStruktonSettings(const fs::path& file) {
    MyFunctions::IniFile ini;
    ini.load(file);  // a missing file gives the defaults
    StruktonSettings s;
    s.width = ini.readInteger("WindowSize", "Width", s.width);
    s.height = ini.readInteger("WindowSize", "Height", s.height);
    s.doColumnsWidth = ini.readInteger("DoColumnsWidth", "Boolean", 0) != 0;
    // Keys count from 1 here, so columns[0] is "Column1", while the compare columns below start at
    // "Column0".
    for (size_t i = 0; i < s.columns.size(); ++i)
        s.columns[i] = ini.readInteger("ColumnsWidth", "Column" + std::to_string(i + 1), 0);
    s.compareWidth = ini.readInteger("CompareWindowSize", "Width", s.compareWidth);
    s.compareHeight = ini.readInteger("CompareWindowSize", "Height", s.compareHeight);
    s.compareDoColumnsWidth = ini.readInteger("CompareDoColumnsWidth", "Boolean", 0) != 0;
    for (size_t i = 0; i < s.compareColumns.size(); ++i)
        s.compareColumns[i] =
            ini.readInteger("CompareColumnsWidth", "Column" + std::to_string(i), 0);
    return s;
}

bool writeStruktonSettings(const fs::path& file, const StruktonSettings& s, std::string* error) {
    std::error_code ec;
    // A failure here is not reported by itself; the result comes from save() alone.
    fs::create_directories(file.parent_path(), ec);
    MyFunctions::IniFile ini;
    // Loaded first so that entries not set below are still there when the file is saved.
    ini.load(file);
    auto put = [&](const char* section, const std::string& key, int value) {
        ini.setValue(section, key, std::to_string(value));
    };
    put("WindowSize", "Height", s.height);
    put("WindowSize", "Width", s.width);
    put("DoColumnsWidth", "Boolean", s.doColumnsWidth ? 1 : 0);
    for (size_t i = 0; i < s.columns.size(); ++i)
        put("ColumnsWidth", "Column" + std::to_string(i + 1), s.columns[i]);
    put("CompareWindowSize", "Height", s.compareHeight);
    put("CompareWindowSize", "Width", s.compareWidth);
    put("CompareDoColumnsWidth", "Boolean", s.compareDoColumnsWidth ? 1 : 0);
    for (size_t i = 0; i < s.compareColumns.size(); ++i)
        put("CompareColumnsWidth", "Column" + std::to_string(i), s.compareColumns[i]);
    return ini.save(file, error);
}

}  // namespace bom
