#pragma once
// Files a program carries inside itself (cmake: tessa_embed_files) and their unpacking.
//
// The build embeds each file byte for byte under a resource name; a program of the suite that is
// not part of the build is carried as a placeholder program that says so. Unpacking writes a
// resource under a temporary name beside its target and renames it into place: a program still
// running from the old file never blocks the update, and no half-written file ever bears the real
// name.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

enum class Kind {
    File,         // carried as it is
    Program,      // a program of the suite, as built
    Placeholder,  // stands for a program that is not part of the build
};

struct Resource {
    std::string_view name;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    Kind kind = Kind::File;

    std::span<const unsigned char> bytes() const { return {begin, size_t(end - begin)}; }
    bool runnable() const { return kind != Kind::File; }
};

// The resources of this program; written by the build for every program that carries files.
std::span<const Resource> embeddedResources();

// The resource of that name, letter case ignored; nullptr when the table has none.
const Resource* findResource(std::span<const Resource> table, std::string_view name);

// The name a resource is unpacked under, from the file name the suite knows it by: programs drop
// a ".exe" ending ("Meshflip.exe" -> "Meshflip"), other files keep their names.
std::string unpackedName(const Resource& resource, std::string_view fileName);

// Writes the resource into the existing folder under unpackedName(resource, fileName), replacing
// a file of that name; programs get mode 0755, other files 0644. False with the reason in *error;
// the target is then left as it was.
bool unpack(const Resource& resource, const std::filesystem::path& folder,
            std::string_view fileName, std::string* error = nullptr);

// The same for the resource of that name in the table; false when the table has none.
bool unpack(std::span<const Resource> table, std::string_view name,
            const std::filesystem::path& folder, std::string_view fileName,
            std::string* error = nullptr);

// One file of a set to unpack: the resource and the file name the suite knows it by.
struct CarriedFile {
    std::string_view resource;
    std::string_view fileName;
};

// Creates the folder with its missing parents and unpacks the files into it, in their order, each
// on its own: a file that cannot be written is skipped. The reasons of the skipped ones.
std::vector<std::string> unpackAll(std::span<const Resource> table,
                                   const std::filesystem::path& folder,
                                   std::span<const CarriedFile> files);

// The unpack folder of the converters and the bill-of-materials program: "-OldVZKStuff" in the
// temporary folder; empty when there is no usable temporary folder.
std::filesystem::path unpackFolder();

}  // namespace resources
