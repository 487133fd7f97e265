#pragma once
// The path to bind or connect a Unix socket at, whatever the length of the folder it lies in: a
// socket address holds 107 bytes of path, so a socket in a deeper folder (a long $TEMP) is reached
// through this process's descriptor of that folder ("/proc/self/fd/7/CATIA.Application"), which
// stays open as long as the object.

#include <sys/un.h>

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

class SocketPath {
public:
    explicit SocketPath(const std::filesystem::path& socket);

    // Empty when the path cannot be reached (its folder cannot be opened, or its name alone is
    // too long).
    const std::string& path() const { return path_; }
    // The address for bind() or connect(); false when path() is empty.
    bool address(sockaddr_un& address) const;

private:
    UniqueFd folder_{-1};
    std::string path_;
};

}  // namespace platform
