/*
 * Expands the folder and extension into a sorted list of paths, keeps those that hold the text,
 * and unlinks them. The list is complete before the first deletion, so removing files cannot
 * disturb the directory scan. A folder that cannot be opened gives an empty list, and a failed
 * unlink just leaves its path out of the result.
 */
#include "erase_after.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "myfunctions/files.h"

namespace eraseafter {

namespace fs = std::filesystem;

std::vector<std::string> listedPaths(const std::string& folderArgument,
                                     const std::string& extension) {
    // With "/d/box/" and "txt" the scan runs in "/d/box/" with the mask "*.txt"; with "/d/box" it
    // runs in "/d/" with the mask "box*.txt".
    const std::string pattern = folderArgument + "*." + extension;
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (MyFunctions::MatchesFileMask(mask, name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(folderArgument + name);
    return paths;
}

bool pathMatches(const std::string& path, const std::string& text) {
    // Searching from index 1 means "/d" is not found in "/d/a.txt", while "a.txt" is.
    return !text.empty() && path.find(text, 1) != std::string::npos;
}

std::vector<std::string> eraseAfter(const std::string& folderArgument, const std::string& text,
                                    const std::string& extension) {
    std::vector<std::string> deleted;
    for (const std::string& path : listedPaths(folderArgument, extension))
        // unlink never removes a folder, empty or not.
        if (pathMatches(path, text) && ::unlink(path.c_str()) == 0) deleted.push_back(path);
    return deleted;
}

}  // namespace eraseafter
