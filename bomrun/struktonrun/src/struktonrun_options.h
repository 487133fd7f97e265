#pragma once
// Struktonrun, the options dialog and starter of a bill-of-materials run: its options for the BOM
// macro, and the two folders it fills from the programs it carries before the macro runs.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "resources/embedded.h"
#include "tooldialog/parameters.h"

namespace struktonrun {

tooldialog::ToolParameters parameters();

// The dialog's layout, by the name the launcher started the program under (CurrentRegKey):
// "Struktonrun" shows the data group, anything else ("Struktonview") the view-mode group.
enum class Layout { Struktonrun, Struktonview };
Layout layoutFor(const std::string& currentRegKey);
Layout currentLayout();

inline constexpr const char* kStruktonRunning = "Please close all open \"Strukton\" windows first!";
inline constexpr const char* kStruktonTitle = "Strukton";

struct Options {
    bool singleBOM = true;
    bool multiBOM = false;
    bool data3D = true;
    bool v5native = true;
    bool stl = false;
    bool x3dxml = false;
    bool vzk3d = false;
    bool data2D = false;
    bool comment = false;
    bool description = true;
    bool nomenclature = false;
    bool korvexMat = false;
    bool ignoreHiddens = false;
    bool operator==(const Options&) const = default;
};

Options readOptions(const std::string& toolKey);
// In the order the BOM macro's documentation lists them (InstantStart is the dialog base's).
void writeOptions(const std::string& toolKey, const Options& options);

// A bill of materials of the Strukton that Apply unpacks for this user would be lost while it
// runs: Apply waits until that program (the file in the unpack folder) no longer runs.
bool struktonRunning();

// The folder of the run's export, where Strukton, its pictures and its viewers work:
// "-BOMtemp" in the temporary folder (where Strukton looks for it); empty without one.
std::filesystem::path bomWorkingFolder();

// What Apply writes into each folder, in the order of writing (the empty BOMNotLocked.vzk comes
// last in the working folder, see prepareFolders).
std::vector<resources::CarriedFile> unpackFolderFiles();
std::vector<resources::CarriedFile> workingFolderFiles(const Options& options,
                                                       const std::string& customerId);

// Fills the unpack folder (created when missing, never emptied) and the working folder (deleted
// with its contents and made anew), and marks the run's bill of materials unlocked. A file that
// cannot be written is skipped without a word: the run goes on with what is there.
void prepareFolders(std::span<const resources::Resource> table, const Options& options,
                    const std::string& customerId);

// "Open App": Strukton unpacked (a failure is ignored: an older copy may still be there) and
// started without arguments. False with the reason when it could not be started.
bool openApp(std::span<const resources::Resource> table, std::string* error = nullptr);

}  // namespace struktonrun
