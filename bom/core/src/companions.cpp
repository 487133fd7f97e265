/*
 * Path helpers around the BOM folder: the temporary working folder and the test for it, the viewer
 * programs and a part's picture, plus one stored setting.
 */
#include "bom/companions.h"

#include "myfunctions/settings.h"
#include "platform/temp_folder.h"

namespace bom {

std::filesystem::path bomWorkingFolder() {
    std::filesystem::path temp = platform::tempFolder();
    // No temp folder gives an empty path, which isBomWorkingFolder takes as no match.
    return temp.empty() ? temp : temp / "-BOMtemp";
}

bool isBomWorkingFolder(const std::filesystem::path& folder) {
    const std::filesystem::path working = bomWorkingFolder();
    if (folder.empty() || working.empty()) return false;
    std::error_code ec;
    // symlink_status does not follow links, so a link under the working name is refused even when
    // it leads to a directory.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(working, ec))) return false;
    return std::filesystem::equivalent(folder, working, ec) && !ec;
}

bool multiBomChosen() {
    return MyFunctions::ReadRegBool("Tessa\\Struktonview", "MultiBOM", false);
}

ViewerPaths viewerPaths(const std::filesystem::path& bomFolder) {
    return {bomFolder / "pictorama.exe", bomFolder / "Solidscope.exe",
            bomFolder / "SolidscopeM.exe", bomFolder / "facetraviewer.exe"};
}

std::filesystem::path picturePath(const std::filesystem::path& bomFolder,
                                  const std::string& imageKey) {
    return bomFolder / (imageKey + ".jpg");
}

}  // namespace bom
