// Fuzz target: any bytes as an export file must build (or stop with an error) in both views
// without crashing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bom/build.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = testing_support::fuzzFolder("bom-export");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bom::View view : {bom::View::SingleLevel, bom::View::MultiLevel}) {
        bom::BomSession session;
        session.folder = folder;
        session.view = view;
        session.hideNoneVolume = size % 2 == 1;
        session.records.lines = bom::splitLines(bom::decodeText(bytes, &session.records.encoding));
        bom::BuildEnvironment environment;
        environment.userName = "fuzz";
        bom::build(session, environment);
    }
    return 0;
}
