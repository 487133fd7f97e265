#pragma once
// The core part of bench_matrix, for any benchmark that needs a family BOM built from saved
// member containers: member 1 is started as the loaded BOM, the others are added through the
// core, each phase timed on its own.

#include <filesystem>
#include <string>
#include <vector>

#include "bom/family.h"

namespace bom::bench {

struct FamilyBuildTimes {
    double unpack = 0;  // the member containers extracted
    double thumbs = 0;  // their thumbnail caches read
    double match = 0;   // start and adding: matching, totals, picture names
    double split = 0;   // the compare files read and split into cells (the reference)
};

// Builds `family` from the containers (in member order). The containers are extracted into
// temporary folders under io.userFolder, removed before it returns. False with the reason.
bool buildFamilyFromMembers(const std::vector<std::filesystem::path>& containers,
                            const FamilyIo& io, FamilyBom& family, FamilyBuildTimes& times,
                            std::string* error);

}  // namespace bom::bench
