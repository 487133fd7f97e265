#pragma once
// What Paperella keeps under its key "Paperella" below the product root, read when the dialog
// shows and written when it closes, with the defaults of each edition.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "paperella_types.h"
#include "tooldialog/parameters.h"

namespace paperella {

// How Paperella's dialog lives: started by a document macro, without launcher check or
// single-instance guard; its place under the fixed key "Paperella" (whatever the mode), taken as
// stored; UserAbort true while open; the macro woken by Escape keys at every close.
tooldialog::ToolParameters dialogParameters();

inline constexpr const char* kPaperellaKey = "Tessa\\Paperella";
inline constexpr const char* kStartUpDefault = "Tessa Default";
inline constexpr size_t kRecentProjectFolders = 8;

// The start-up documents of one type as the dialog lists them: the stored paths, or the default
// entry alone when none is stored.
std::vector<std::string> startUpPaths(std::vector<std::string> stored);
// A start-up path's name: its file name without folder and last extension; the default entry as
// it is.
std::string startUpName(std::string_view path);

// The rules a designation must follow (the number generator settings).
struct Nomenclature {
    bool preNumber = false;
    bool suffix = true;
    int partNumberMin = 8;
    int partNumberMax = 8;
    int preNumberMin = 2;
    int preNumberMax = 2;
    int suffixMax = 1;
    bool custom = false;  // the settings are unlocked
    bool partNumberOnlyNumber = false;
    bool operator==(const Nomenclature&) const = default;
};

// The rules of a first run (nothing stored) and after "Reset to Default".
Nomenclature firstRunNomenclature(Edition edition);
Nomenclature resetNomenclature(Edition edition);

struct PaperellaSettings {
    std::string documentListPfad;  // as stored; empty when none
    int documentType = 0;
    int drawingSize = 0;
    std::array<int, 3> startUpDocPos = {0, 0, 0};
    bool autoArchive = false;
    Nomenclature nomenclature;
    bool useProjectDir = true;
    std::string projectDirText;
    std::vector<std::string> recentProjectDirs;  // most recent first, empty ones skipped
    bool sameAsTopProduct = false;
    std::array<std::vector<std::string>, 3> startUpDocuments;  // parts, products, drawings
    int preNumberItemIndex = 0;
    std::string preNumberText;
};

PaperellaSettings readSettings(Edition edition);

// Which of the conditional values a close writes.
struct WriteConditions {
    bool documentType = true;   // every mode but Twinnel
    bool useProjectDir = true;  // creating modes, type not Drawing
    bool projectDir = true;     // the project-folder box is checked
};
void writeSettings(const PaperellaSettings& settings, const WriteConditions& conditions);

}  // namespace paperella
