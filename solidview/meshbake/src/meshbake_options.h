#pragma once
// Meshbake_slave, the options dialog of the STL export: the kind of STL file, the destination
// folder, and the two converters the export macro runs, unpacked at Apply.

#include <span>
#include <string>

#include "resources/embedded.h"
#include "tooldialog/parameters.h"

namespace meshbake {

tooldialog::ToolParameters parameters();

inline constexpr const char* kDestinationMessage = "Please select a valid destination path.";
inline constexpr const char* kDestinationTitle = "Error!";

struct Options {
    bool binary = true;
    bool ascii = false;
    bool vzk3d = false;
    bool sameAsSource = true;
    std::string stlPath;
    bool operator==(const Options&) const = default;
};

Options readOptions(const std::string& toolKey);
void writeOptions(const std::string& toolKey, const Options& options);

// The macro's DocumentName without its extension; " Error reading document name!" when missing.
std::string documentName(const std::string& toolKey);

// Apply goes on only with "same directory as source" or an existing destination folder.
bool destinationValid(const Options& options);

// Meshflip and Meshpress into the unpack folder, for the export macro. A converter that cannot be
// written (a failure the user cannot act on here) is skipped: the macro then reports the missing
// program itself.
void unpackConverters(std::span<const resources::Resource> table);

}  // namespace meshbake
