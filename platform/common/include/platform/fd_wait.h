#pragma once
// Waiting on a socket or pipe with a deadline, for clients that must never block a program.

#include <chrono>

namespace platform {

// Waits until `events` (POLLIN, POLLOUT, ...) are ready on fd or the deadline passes. False on
// timeout or error; an interrupted wait goes on.
bool waitForFd(int fd, short events, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
