// Times Meshflip's conversion of one ASCII STL file: load, parse and write the .vzk3d file (into
// the system's temporary folder, removed afterwards; the input is kept). Ends with one line
// "facets=N bytes=B seconds=S".
//
//   bench_meshflip FILE.stl

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "solidview/ascii_stl.h"
#include "solidview/vzk3d.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_meshflip FILE.stl\n");
        return 2;
    }
    std::filesystem::path output = std::filesystem::temp_directory_path() /
                                   ("bench_meshflip-" + std::to_string(::getpid()) + ".vzk3d");
    auto start = std::chrono::steady_clock::now();

    std::string error;
    auto text = solidview::StlText::load(argv[1], &error);
    if (!text) {
        std::fprintf(stderr, "bench_meshflip: %s\n", error.c_str());
        return 1;
    }
    auto parsed = solidview::parseAsciiStl(text->text());
    text->release();
    if (parsed.error) {
        std::fprintf(stderr, "bench_meshflip: line %zu: %s\n", parsed.error->line,
                     parsed.error->message.c_str());
        return 1;
    }
    solidview::Vzk3dStamp stamp;
    stamp.material = "VZK3D-Convert: Es wurde kein Werkstoff angegeben";
    if (!solidview::writeVzk3d(output, stamp, parsed.mesh.facets.bytes(), &error)) {
        std::fprintf(stderr, "bench_meshflip: %s\n", error.c_str());
        return 1;
    }

    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    auto bytes = std::filesystem::file_size(output, ec);
    std::filesystem::remove(output, ec);
    std::printf("facets=%zu bytes=%ju seconds=%.3f\n", parsed.mesh.facetCount(),
                static_cast<uintmax_t>(bytes), seconds);
    return 0;
}
