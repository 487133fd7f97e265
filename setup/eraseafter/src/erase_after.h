#pragma once
// Deletes the files of one folder that have an extension and whose path holds a text.

#include <string>
#include <vector>

namespace eraseafter {

// The entries (files and folders) that `folderArgument` + "*." + `extension` names, each as
// `folderArgument` + its name, in name order. The folder argument normally ends with "/"; without
// it the mask's folder is its parent and the names must begin with its last part.
std::vector<std::string> listedPaths(const std::string& folderArgument,
                                     const std::string& extension);

// True when `text` occurs in `path` after its first character; an empty text never does.
bool pathMatches(const std::string& path, const std::string& text);

// Deletes every listed path that matches, as a file: a folder, a file in use or one without the
// rights stays, on purpose without a word (the program prints nothing). The deleted paths.
std::vector<std::string> eraseAfter(const std::string& folderArgument, const std::string& text,
                                    const std::string& extension);

}  // namespace eraseafter
