#pragma once
// A private X server (Xvfb on a free display), optionally with openbox, for one test program.
// DISPLAY is left to the caller: use display() when starting peers and for the layer's calls.

#include <sys/types.h>

#include <string>
#include <vector>

namespace desktop_test {

class XSession {
public:
    // Starts Xvfb (and openbox when withWindowManager); ok() tells whether that worked.
    explicit XSession(bool withWindowManager, const std::string& screen = "1600x1200x24");
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    std::string error() const { return error_; }

private:
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    std::string display_;
    std::string error_;
};

// A child process started with arguments, its standard input on a pipe.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& display);
    ~Child();  // closes its input and waits; kills it when it does not end within 2 s
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool send(const std::string& line);

private:
    pid_t pid_ = 0;
    int input_ = -1;
};

// Waits up to `seconds` for `condition`, polling every 20 ms.
template <typename F>
bool waitFor(F condition, double seconds = 5.0);

// Stops a process: SIGTERM, then SIGKILL after 2 s.
void stopProcess(pid_t pid);

}  // namespace desktop_test

#include <unistd.h>

template <typename F>
bool desktop_test::waitFor(F condition, double seconds) {
    for (int i = 0; i < int(seconds * 50); ++i) {
        if (condition()) return true;
        ::usleep(20000);
    }
    return condition();
}
