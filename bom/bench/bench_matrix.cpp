// bench_matrix M1.bom ... Mn.bom: the family BOM built from saved member containers as the
// matrix window builds it (member 1 started as the loaded BOM, the others added), against
// reading and splitting the same members' compare files.
//
//   match_seconds   start and adding the members: matching, totals, picture names
//   unpack_seconds  the containers extracted
//   thumbs_seconds  the members' thumbnail caches read
//   split_seconds   the members' compare files read and every line split into its cells
// Each is the best of three rounds. Generate the members with:
//   bom_generate --family FOLDER 10 5000
// The last line: members=N rows=R match_seconds=S unpack_seconds=U thumbs_seconds=H
// split_seconds=T
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "family_build.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_matrix M1.bom ... Mn.bom\n");
        return 2;
    }
    std::vector<fs::path> containers(argv + 1, argv + argc);
    const fs::path work = fs::temp_directory_path() / ("bench_matrix-" + std::to_string(getpid()));
    fs::create_directories(work);
    if (!std::getenv("TESSA_REGISTRY"))  // the default container password
        ::setenv("TESSA_REGISTRY", (work / "registry.db").c_str(), 1);
    bom::FamilyIo io = bom::FamilyIo::standard();
    io.userFolder = work;

    bom::bench::FamilyBuildTimes best{1e9, 1e9, 1e9, 1e9};
    size_t rows = 0;
    for (int round = 0; round < 3; ++round) {
        bom::FamilyBom family;
        bom::bench::FamilyBuildTimes times;
        std::string error;
        if (!bom::bench::buildFamilyFromMembers(containers, io, family, times, &error)) {
            std::fprintf(stderr, "bench_matrix: %s\n", error.c_str());
            fs::remove_all(work);
            return 1;
        }
        rows = family.StringGrid1.rowCount();
        best.unpack = std::min(best.unpack, times.unpack);
        best.thumbs = std::min(best.thumbs, times.thumbs);
        best.match = std::min(best.match, times.match);
        best.split = std::min(best.split, times.split);
    }
    fs::remove_all(work);
    std::printf(
        "members=%zu rows=%zu match_seconds=%.4f unpack_seconds=%.4f thumbs_seconds=%.4f "
        "split_seconds=%.4f\n",
        containers.size(), rows, best.match, best.unpack, best.thumbs, best.split);
    return 0;
}
