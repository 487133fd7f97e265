// Fuzz target: any bytes opened as a container must neither crash nor write outside the target.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz-zip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "in.bom", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    platform::zip::extractArchive(folder / "in.bom", folder / "out" / "inner", "QRVm", {}, &error);
    std::filesystem::remove_all(folder / "out");
    return 0;
}
