#pragma once
// Each fuzz input is written to a file in a private folder, since the readers open paths.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace meshview::fuzz {

// A private folder, removed when the fuzzer ends.
struct stFuzzFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("meshview-fuzz-" + std::to_string(::getpid()));
    stFuzzFolder() { std::filesystem::create_directories(path); }
    ~stFuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline std::filesystem::path Folder() {
    static stFuzzFolder folder;
    return folder.path;
}

inline std::filesystem::path WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::filesystem::path file = Folder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return file;
}

}  // namespace meshview::fuzz
