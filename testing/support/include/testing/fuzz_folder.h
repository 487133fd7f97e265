#pragma once
// A private temporary folder for one fuzz target's process, for targets whose code under test
// reads or writes files. It is made at the first call and removed with everything in it when the
// process exits (libFuzzer ends through exit(), which runs atexit handlers).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/unique.h"

namespace testing_support {

inline const std::filesystem::path& fuzzFolder(const std::string& name) {
    static const std::filesystem::path folder = [&] {
        auto path = makeUniqueFolder("tessa-fuzz-" + name + "-");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzFolder({}), ignored);
        });
        return path;
    }();
    return folder;
}

// The input as the file `name` of the fuzz target's folder, for readers that take a path.
inline std::filesystem::path fuzzInputFile(const std::string& target, const std::string& name,
                                           const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzzFolder(target) / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

}  // namespace testing_support
