#pragma once
// How Strukton starts: the command line and the settings decide the mode, and the settings file
// strukton.ini keeps the window and column sizes between runs.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bom/steps.h"

namespace bom {

struct StartInput {
    std::vector<std::string> arguments;  // the command line without the program
    std::string currentRegKey;           // `CurrentRegKey` under the product root
    bool multiBom = false;               // `MultiBOM` of Struktonview's key
    std::filesystem::path programPath;   // the running program
};

struct StartPlan {
    bool struktonview = false;  // build, export to Excel and end, without a window to work in
    bool endAtOnce = false;     // Struktonview without an export file
    View view = View::SingleLevel;
    bool newProject = false;           // `NeuesProjekt`: a fresh export, never saved
    std::filesystem::path exportFile;  // argument 1
    std::filesystem::path folder;      // the BOM folder: the folder of argument 1
    bool buildExport = false;          // load the export file and build it
    bool openAtStart = false;          // open a container without a dialog
};

StartPlan planStart(const StartInput& input);

// The container a copy of Strukton opens at start: its own path with the extension ".bom".
std::filesystem::path ownContainer(const std::filesystem::path& programPath);
// The file an open without dialog takes: argument 1 when that file exists, else ownContainer.
std::filesystem::path containerWithoutDialog(const std::vector<std::string>& arguments,
                                             const std::filesystem::path& programPath);

// strukton.ini
struct StruktonSettings {
    int width = 1024;
    int height = 700;
    bool doColumnsWidth = false;
    std::array<int, 11> columns{};  // header columns 1 to 11
    int compareWidth = 745;
    int compareHeight = 460;
    bool compareDoColumnsWidth = false;
    std::array<int, 4> compareColumns{};  // compare grid columns 0 to 3
};

// "<application-data folder>/Strukton"
std::filesystem::path struktonDataFolder();
// "<application-data folder>/Strukton/strukton.ini"
std::filesystem::path struktonIniFile();

// A missing file or key gives the defaults.
StruktonSettings readStruktonSettings(const std::filesystem::path& file);
// Creates the folder when missing; keeps whatever else the file holds.
bool writeStruktonSettings(const std::filesystem::path& file, const StruktonSettings& settings,
                           std::string* error = nullptr);

}  // namespace bom
