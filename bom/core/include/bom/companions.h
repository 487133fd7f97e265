#pragma once
// What Strukton relies on from its companions: Struktonrun prepares the BOM working folder and
// starts Strukton after the export; Pictorama, Solidscope and FacetraViewer lie in the BOM folder
// and are started with one file argument.

#include <filesystem>
#include <string>
#include <vector>

namespace bom {

// The BOM working folder of a macro run: "-BOMtemp" under the temporary folder. Empty when the
// temporary folder is not usable.
std::filesystem::path bomWorkingFolder();
// True when `folder` is that very folder (a real folder, not a link to another), whatever path
// names it. Strukton deletes it when it is done with it; a folder of the user's that only has
// "-BOMtemp" in its name is never taken for it.
bool isBomWorkingFolder(const std::filesystem::path& folder);

// The second argument of a start after the export.
inline constexpr const char* kMacroStartArgument = "macrostart";

// `MultiBOM` under "Tessa\Struktonview" (Struktonrun's "Multi Level BOM"); false when missing.
bool multiBomChosen();

// The viewer programs of a BOM folder, by the names Struktonrun unpacks them under (the platform's
// program start maps "pictorama.exe" to the program of that name beside it).
struct ViewerPaths {
    std::filesystem::path pictorama, solidscope, solidscopeMirrored, facetraViewer;
};
ViewerPaths viewerPaths(const std::filesystem::path& bomFolder);

// Pictorama's one argument: the picture "<BOM folder>/<image key>.jpg".
std::filesystem::path picturePath(const std::filesystem::path& bomFolder,
                                  const std::string& imageKey);

}  // namespace bom
