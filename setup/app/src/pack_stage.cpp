// Build step: zips the staged install for the installer to carry, unencrypted. The archive is
// rewritten only when a staged file changed, came or went, so that the installer is relinked
// only then. Usage: tessa_pack_stage STAGE ARCHIVE
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/zip.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tessa_pack_stage STAGE ARCHIVE\n";
        return 2;
    }
    const fs::path stage = argv[1], archive = argv[2];
    std::vector<platform::zip::Entry> entries;
    for (const auto& entry : fs::recursive_directory_iterator(stage))
        if (entry.is_regular_file())
            entries.push_back({fs::relative(entry.path(), stage).generic_string(), entry.path()});
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });

    // What the archive was made from: names, sizes, times and modes.
    std::ostringstream manifest;
    for (const auto& entry : entries) {
        const auto status = fs::status(entry.source);
        manifest << entry.name << '\t' << fs::file_size(entry.source) << '\t'
                 << fs::last_write_time(entry.source).time_since_epoch().count() << '\t'
                 << static_cast<int>(status.permissions()) << '\n';
    }
    const fs::path manifestFile = fs::path(archive).concat(".manifest");
    std::ifstream old(manifestFile);
    const std::string previous{std::istreambuf_iterator<char>(old), {}};
    if (fs::exists(archive) && previous == manifest.str()) return 0;

    std::string error;
    if (!platform::zip::writeArchive(archive, entries, "", {}, &error)) {
        std::cerr << "tessa_pack_stage: " << error << '\n';
        return 1;
    }
    std::ofstream(manifestFile) << manifest.str();
    return 0;
}
