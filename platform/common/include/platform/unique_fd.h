#pragma once
// A file descriptor (a socket, a pipe's end) that is closed when its owner goes out of scope.

#include <unistd.h>

#include <utility>

namespace platform {

class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    int fd() const { return fd_; }
    // Hands the descriptor to a new owner; this one no longer closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace platform
