/*
 * Waits with poll() until a descriptor is ready or the deadline passes, polling again with the
 * time left when a signal interrupts.
 */
#include "platform/fd_wait.h"

#include <poll.h>

#include <cerrno>

namespace platform {

bool waitForFd(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        // A deadline already past still polls once, without waiting.
        int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

}  // namespace platform
