#pragma once
// Test sessions with real windows: a private X server per test program, so that tool dialogs,
// which close each other's windows and look for the launcher's window, never meet the windows of
// tests that run at the same time; and child processes started on it and always stopped.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace catia_host {

class PrivateDisplay {
public:
    // Starts Xvfb with one screen ("1600x1200x24") and sets $DISPLAY to it for this process.
    explicit PrivateDisplay(const std::string& screen = "1600x1200x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":42"

private:
    pid_t server_ = 0;
    std::string name_;
    std::string previous_;
};

class Child {
public:
    // Starts the program with the arguments and this process's environment.
    Child(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~Child();  // stops it when it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Waits for the end; the exit code, or nullopt when it still runs after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void stop();

private:
    pid_t pid_ = 0;
    std::optional<int> exitCode_;
};

// Polls `condition` every 20 ms until it holds or the timeout passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The stand-in programs of this folder.
std::filesystem::path hostProgram();
std::filesystem::path toolbarProgram();

}  // namespace catia_host
