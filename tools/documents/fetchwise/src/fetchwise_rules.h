#pragma once
// Fetchwise's rules without a window: its settings, the file-name filter, which documents can be
// loaded or inserted, the folder box's width, the place of the older build's dialog, and the load
// and insert macros it hands to CATIA.
//
// Two programs come from this source: Fetchwise, which the launcher starts, and Fetchwise_slave,
// an older build that keeps its settings elsewhere, places itself under the older launcher's
// window and hands its macros to that launcher instead of to CATIA.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tooldialog/parameters.h"
#include "tooldialog/placement.h"

namespace fetchwise {

enum class Build { Fetchwise, Slave };

// The same for both builds.
tooldialog::ToolParameters parameters();

// Where the settings live, relative to Software: the tool key "Tessa\<RegKey>" for Fetchwise;
// "Tessa" and RegKey joined without a separator for the older build.
std::string settingsKey(Build build, const std::string& regKey);

enum class FileType { All, Parts, Products, Drawings };
enum class ViewMode { Detail, Cascade, Thumbnail };

// The settings that are read at show and written at every close.
struct Options {
    int width = 1024;
    int height = 600;
    std::string searchString;
    FileType fileType = FileType::Parts;
    int columnWidth0 = 400;
    ViewMode view = ViewMode::Detail;
    int lastPathWidth = 250;
    std::string path;                        // the folder shown at start
    std::vector<std::string> recentFolders;  // most recent first, at most 8
    bool operator==(const Options&) const = default;
};

// The file type and view are radio buttons stored as one Boolean each, set in the order of the
// table (Parts, Products, Drawings, All; Detail, Cascade, Thumbnail): the last one that reads true
// wins, and the designed choice (Parts, Detail) stays when none does.
Options readOptions(const std::string& key);
// Everything but Path, which is written only with `withPath` (a macro was written).
void writeOptions(const std::string& key, const Options& options, bool withPath);

// "*" + the name filter + "*" (All), "*.CATPart", "*.CATProduct" or "*.CATDrawing".
std::string filterPattern(std::string_view nameFilter, FileType type);

// A document that can be inserted as a component: its extension, in lower case, holds
// "catpart", "catproduct" or "model" after its dot (".CATPart", ".CATProduct", ".model").
bool insertable(const std::filesystem::path& path);
// A document that can be loaded: an existing file.
bool loadable(const std::filesystem::path& path);

// The folder box's width while its grip is dragged: at least 250, at most the form's width - 122.
int dragBoxWidth(int width, int formWidth);
// At every paint: at most the form's width - 122.
int paintBoxWidth(int width, int formWidth);

// The older build's place: below the older launcher's window (10 pixels under its bottom,
// centred on it), moved back onto the screen (right edge 25 pixels inside, left at least 25, bottom
// 30 pixels inside); centred on the screen without that window. Frame sizes w x h.
tooldialog::FormPosition slavePlacement(const std::optional<tooldialog::ScreenRect>& launcher,
                                        int w, int h, const tooldialog::ScreenRect& screen);

// The macros, as UTF-8 text with CR LF line ends; nullopt for a path that could become macro code
// (a line break, another control character, a character outside Windows-1252).
std::optional<std::string> loadMacro(const std::string& path);
std::optional<std::string> insertMacro(const std::string& path);

// Writes the macro text into the file in Windows-1252, replacing the file as a whole. False with
// the reason in *error.
bool writeMacroFile(const std::filesystem::path& file, const std::string& text,
                    std::string* error = nullptr);

}  // namespace fetchwise
