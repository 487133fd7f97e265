#pragma once
// A private temporary folder for one fuzz target's process, for targets whose code under test
// reads or writes files. It is made at the first call and removed with everything in it when the
// process exits (libFuzzer ends through exit(), which runs atexit handlers).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

inline const std::filesystem::path& fuzzFolder(const std::string& name) {
    static const std::filesystem::path folder = [&] {
        auto path = std::filesystem::temp_directory_path() /
                    ("tessa-fuzz-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzzFolder({}), ignored);
        });
        return path;
    }();
    return folder;
}

}  // namespace testing_support
