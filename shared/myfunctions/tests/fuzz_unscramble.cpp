// Fuzz target: any line or file handed to the unscrambler must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "myfunctions/scramble.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    MyFunctions::UnscrambleText(input);

    static const std::filesystem::path& folder = []() -> const std::filesystem::path& {
        MyFunctions::SetPlainMessageHandler([](const std::string&) {});
        return testing_support::fuzzFolder("unscramble");
    }();
    std::ofstream(folder / "in.CATScript", std::ios::binary) << input;
    MyFunctions::UnscrambleFile(folder / "in.CATScript", folder / "out.catscript");
    return 0;
}
