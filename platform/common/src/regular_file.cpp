/*
 * Opens and reads files only when they are regular and within a size bound. openRegularFile judges
 * the kind and size on the open descriptor, and readRegularFile builds on it, checking the bound
 * again as the bytes arrive. Failures go through refuse, which leaves a readable reason and an
 * errno value for the caller.
 */
#include "platform/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Sets errno last, because assigning the string may allocate and change it. Callers pass an error
// number saved beforehand for the same reason.
bool refuse(std::string* reason, const std::string& text, int error) {
    if (reason) *reason = text;
    errno = error;
    return false;
}

// Why a file of this mode is not read; empty for a regular file.
const char* notAFile(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return "";
        case S_IFDIR:
            return "it is a folder, not a file";
        case S_IFIFO:
            return "it is a FIFO, not a file";
        case S_IFCHR:
        case S_IFBLK:
            return "it is a device, not a file";
        case S_IFSOCK:
            return "it is a socket, not a file";
        default:
            return "it is not a regular file";
    }
}

std::string beyondBound(uint64_t size, uint64_t maxBytes) {
    std::string held = byteCountText(size);
    const std::string bound = byteCountText(maxBytes);
    // Just beyond the bound, the rounded size would read as the bound itself.
    if (held == bound) held = std::to_string(size) + " bytes";
    return "it holds " + held + ", more than the " + bound + " a file of its kind can hold";
}

}  // namespace

std::string byteCountText(uint64_t bytes) {
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // 5 << 29 bytes are divided down from 2621440 KiB over 2560 MiB to 2.5 GiB.
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // One decimal only where it tells something: 64 MiB, 2.5 GiB, 300 MiB.
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f" : "%.1f", value);
    std::string number = text;
    // 64 MiB is printed as "64.0" first and loses its last two characters here.
    if (number.ends_with(".0")) number.resize(number.size() - 2);
    return number + " " + kUnits[unit];
}

UniqueFd openRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string* reason,
                         int access) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for its other end. O_NOCTTY: a terminal
    // under the name does not become this process's.
    UniqueFd fd(::open(file.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.fd() < 0) {
        // A folder opened for writing, or a socket, fails to open at all: the kind says more.
        const int error = errno;
        // stat() follows links as open() did. If it fails, or finds a regular file, the error of
        // open() is the reason given.
        struct stat info {};
        const char* why = ::stat(file.c_str(), &info) == 0 ? notAFile(info.st_mode) : "";
        if (*why)
            refuse(reason, why, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        else
            refuse(reason, std::strerror(error), error);
        return UniqueFd(-1);
    }
    // Asked of the descriptor, not the name, so the answer is about the very file that will be
    // read even if the name is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd.fd(), &info) != 0) {
        const int error = errno;
        refuse(reason, std::strerror(error), error);
        return UniqueFd(-1);
    }
    if (const char* why = notAFile(info.st_mode); *why) {
        refuse(reason, why, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return UniqueFd(-1);
    }
    if (uint64_t(info.st_size) > maxBytes) {
        refuse(reason, beyondBound(uint64_t(info.st_size), maxBytes), EFBIG);
        return UniqueFd(-1);
    }
    // O_NONBLOCK was needed only for the opening; the caller gets a descriptor with ordinary
    // blocking behaviour.
    const int flags = ::fcntl(fd.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        refuse(reason, std::strerror(error), error);
        return UniqueFd(-1);
    }
    return fd;
}

bool readRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& bytes,
                     std::string* reason) {
    // Cleared before anything can fail, so bytes is empty after every refusal, also when the
    // caller passes in a used string.
    bytes.clear();
    UniqueFd fd = openRegularFile(file, maxBytes, reason);
    if (fd.fd() < 0) return false;
    struct stat info {};
    // The size is only a hint for the reservation; the loop reads to the end of the file whatever
    // it says.
    if (::fstat(fd.fd(), &info) == 0) bytes.reserve(size_t(info.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.fd(), block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            return refuse(reason, std::strerror(error), error);
        }
        if (n == 0) return true;
        // The file may have grown since it was opened. bytes never exceeds maxBytes, so the
        // subtraction cannot wrap: with a bound of 10 and 8 bytes held, a block of 3 is refused
        // because 3 > 2.
        if (uint64_t(n) > maxBytes - bytes.size()) {
            const uint64_t size = bytes.size() + uint64_t(n);
            bytes.clear();
            return refuse(reason, beyondBound(size, maxBytes), EFBIG);
        }
        bytes.append(block, size_t(n));
    }
}

}  // namespace platform
