/*
 * Finds the shared temporary folder, creating it when missing. A folder named by TEMP is taken
 * once it proves to be a folder; otherwise checkPrivateFolder must accept the one made for this
 * user.
 */
#include "platform/temp_folder.h"
#include "platform/failure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

using platform::fail;

// An existing folder is no error here: old and new ones pass the same checks below.
bool checkPrivateFolder(const std::string& path, std::string* error) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(error, "cannot create " + path + ": " + std::strerror(errno));
    struct stat info {};
    // lstat, so that a link under this name is seen as a link and refused.
    if (::lstat(path.c_str(), &info) != 0)
        return fail(error, "cannot examine " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fail(error, path + " is not a folder");
    if (info.st_uid != ::getuid()) return fail(error, path + " belongs to another user");
    // chmod follows links, so it comes only after the kind and the owner are known.
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return fail(error, "cannot make " + path + " private: " + std::strerror(errno));
    return true;
}

}  // namespace

std::filesystem::path tempFolder(std::string* error) {
    if (const char* temp = std::getenv("TEMP"); temp && *temp) {
        std::error_code ec;
        std::filesystem::create_directories(temp, ec);
        // This decides, not the result of create_directories.
        if (!std::filesystem::is_directory(temp, ec)) {
            fail(error, std::string("TEMP names no folder: ") + temp);
            return {};
        }
        return temp;
    }
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string parent = (base && *base) ? base : "/tmp";
    std::string path = parent + "/tessa-" + std::to_string(::getuid());
    if (!checkPrivateFolder(path, error)) return {};
    return path;
}

}  // namespace platform
