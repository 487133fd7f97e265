// Fuzz target: a saved BOM container (".bom") is any file the user opens, a colleague's among
// them. Whatever files it holds (the record list, the header files, the compare file, the
// thumbnail cache and its names, pictures, comments) and whatever is in them, it must open, load
// and build in both views without harm. The input chooses the files and their contents; they are
// packed with the container password, as Strukton packs a container, then opened and built as
// Strukton opens one.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bom/build.h"
#include "bom/container.h"
#include "bom/thumbnails.h"
#include "testing/fuzz_folder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = testing_support::fuzzFolder("bom-container");
    // Settings (the container password among them) from a store of the target's own.
    static const bool ownStore = ::setenv("TESSA_REGISTRY", (root / "registry.db").c_str(), 1) == 0;
    (void)ownStore;
    const fs::path packed = root / "packed", opened = root / "opened",
                   container = root / "Fuzz.bom";
    fs::remove_all(packed);
    fs::remove_all(opened);
    fs::create_directories(packed);
    fs::create_directories(opened);

    static const char* const kNames[] = {bom::files::kExport,
                                         bom::files::kDate,
                                         bom::files::kCreator,
                                         bom::files::kCustomerId,
                                         bom::files::kNotLocked,
                                         bom::files::kVersionMismatch,
                                         bom::files::kForCompare,
                                         bom::files::kImageNames,
                                         bom::files::kImageCache,
                                         "4711.jpg",
                                         "4711_M.jpg",
                                         "4711.txt"};
    FuzzedDataProvider input(data, size);
    const bool hideNoneVolume = input.ConsumeBool();
    // A BOM folder is never empty: it holds at least its record list.
    std::ofstream(packed / bom::files::kExport, std::ios::binary)
        << input.ConsumeRandomLengthString(8192);
    while (input.remaining_bytes() > 0) {
        const char* name = input.PickValueInArray(kNames);
        const std::string bytes = input.ConsumeRandomLengthString(8192);
        std::ofstream(packed / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string error;
    const std::string password = bom::containerPassword();
    if (!bom::packContainer(packed, container, password, {}, &error)) return 0;
    // What Strukton packed, it opens.
    if (!bom::openContainer(container, opened, password, {}, &error)) {
        std::fprintf(stderr, "a packed container does not open: %s\n", error.c_str());
        std::abort();
    }

    for (bom::View view : {bom::View::SingleLevel, bom::View::MultiLevel}) {
        bom::BomSession session;
        session.folder = opened;
        session.container = container;
        session.view = view;
        session.hideNoneVolume = hideNoneVolume;
        bom::ThumbnailList thumbnails;
        session.thumbnails = &thumbnails;
        if (!session.loadRecords(&error)) continue;
        bom::BuildEnvironment environment;
        environment.userName = "fuzz";
        environment.now = [] { return std::chrono::system_clock::time_point(); };
        bom::build(session, environment);
    }
    (void)bom::builtInSingleLevel(opened);
    return 0;
}
