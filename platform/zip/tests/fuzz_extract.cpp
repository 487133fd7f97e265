// Fuzz target: any bytes opened as a container must neither crash nor write outside the target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/zip.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = testing_support::fuzzFolder("zip");
    std::ofstream(folder / "in.bom", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    platform::zip::extractArchive(folder / "in.bom", folder / "out" / "inner", "QRVm", {}, &error);
    std::filesystem::remove_all(folder / "out");
    return 0;
}
