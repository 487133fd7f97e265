/*
 * Settles in the constructor on a path that fits sun_path, the given one or one through a held
 * folder descriptor, which address() then copies.
 */
#include "platform/socket_path.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cstring>

namespace platform {

SocketPath::SocketPath(const std::filesystem::path& socket) {
    constexpr size_t room = sizeof(sockaddr_un::sun_path);
    // Strictly less, to leave room for the NUL that address() copies along.
    if (socket.native().size() < room) {
        path_ = socket.native();
        return;
    }
    // O_PATH suffices, as the descriptor only serves to look names up.
    folder_ = UniqueFd(::open(socket.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_.fd() < 0) return;
    std::string shorter =
        "/proc/self/fd/" + std::to_string(folder_.fd()) + "/" + socket.filename().native();
    if (shorter.size() < room) path_ = std::move(shorter);
}

bool SocketPath::address(sockaddr_un& address) const {
    if (path_.empty()) return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    return true;
}

}  // namespace platform
