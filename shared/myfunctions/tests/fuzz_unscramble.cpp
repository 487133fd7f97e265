// Fuzz target: any line or file handed to the unscrambler must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "myfunctions/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    MyFunctions::UnscrambleText(input);

    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "fuzz-unscramble";
        std::filesystem::create_directories(path);
        MyFunctions::SetPlainMessageHandler([](const std::string&) {});
        return path;
    }();
    std::ofstream(folder / "in.CATScript", std::ios::binary) << input;
    MyFunctions::UnscrambleFile(folder / "in.CATScript", folder / "out.catscript");
    return 0;
}
