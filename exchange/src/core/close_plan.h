#pragma once
// What the exchange window deletes when it closes: the zip when Exit is pressed before it was
// sent, and the exchange folder, but only a folder that is safe to delete.

#include <filesystem>
#include <optional>
#include <string>

namespace exchange {

// The exchange folder as argument 1 named it at start: its real path when it is an existing
// folder, else none (then nothing is ever deleted).
std::optional<std::filesystem::path> exchangeFolderAtStart(const std::string& argument1);

// The folder may go unless it is the temporary folder itself, the output folder or a folder
// holding it. (DeletePath refuses "/", the home folder and the folders above it.)
bool mayDeleteExchangeFolder(const std::filesystem::path& folder,
                             const std::filesystem::path& tempFolder,
                             const std::filesystem::path& outputFolder);

// Deletes the exchange folder at close when it may go; links inside are removed, not followed.
bool deleteExchangeFolder(const std::optional<std::filesystem::path>& folder,
                          const std::filesystem::path& tempFolder,
                          const std::filesystem::path& outputFolder);

}  // namespace exchange
