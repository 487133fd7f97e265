#pragma once
// Names and folders that no other test, test run or copy of the suite on this machine shares. A
// process id is no such name: test programs run in process tables of their own (see
// cmake/with-own-processes.sh), where the same ids come up again and again.

#include <stdlib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// `prefix` followed by 16 random hexadecimal digits.
inline std::string uniqueName(const std::string& prefix) {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != ssize_t(sizeof value))
        throw std::system_error(errno, std::generic_category(), "getrandom");
    static const char digits[] = "0123456789abcdef";
    std::string name = prefix;
    for (int shift = 60; shift >= 0; shift -= 4)
        name += digits[(value >> shift) & 0xf];
    return name;
}

// A new, empty folder of this process below the temporary folder: `prefix` followed by six
// random characters, made by mkdtemp, so that no folder someone else made is ever taken over.
// With `parent` ("/tmp"), below that folder instead: a path of the same length on every machine,
// whatever $TMPDIR names, for a test that checks a path shows whole.
inline std::filesystem::path makeUniqueFolder(
    const std::string& prefix,
    const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

// Such a folder, removed with everything in it when the object goes.
class UniqueFolder {
public:
    explicit UniqueFolder(const std::string& prefix, const std::filesystem::path& parent =
                                                         std::filesystem::temp_directory_path())
        : path_(makeUniqueFolder(prefix, parent)) {}
    ~UniqueFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    UniqueFolder(const UniqueFolder&) = delete;
    UniqueFolder& operator=(const UniqueFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
