#pragma once
// Each fuzz input is written to a file in a private folder, since the readers open paths.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/fuzz_folder.h"

namespace meshview::fuzz {

// A private folder, removed when the fuzzer ends.
inline std::filesystem::path Folder() {
    return testing_support::fuzzFolder("meshview");
}

inline std::filesystem::path WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::filesystem::path file = Folder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

}  // namespace meshview::fuzz
