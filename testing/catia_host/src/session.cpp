/*
 * Starts and ends child processes for tests and polls for conditions. PrivateDisplay runs its own
 * Xvfb and points DISPLAY at it for its lifetime; Child owns one program and ends it in its
 * destructor. Both start programs through spawnProgram and end them through terminate. DISPLAY
 * belongs to the whole process, so a Child inherits the value that is set when it is created.
 */
#include "catia_host/session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace catia_host {
namespace {

// Searches PATH for a name without a slash. Returns 0 when the start fails, so callers test for a
// pid above 0.
pid_t spawnProgram(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

// Gives the process about 2 seconds (100 polls of 20 ms) to obey SIGTERM before SIGKILL. Both ways
// reap it, so no zombie stays.
void terminate(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // Xvfb names its display on fd 3
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    server_ = spawnProgram({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                           &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now, so a server that dies early ends this loop with
    // end-of-file instead of blocking it.
    std::string number;
    char ch;
    while (server_ > 0 && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    // The leading "=" tells a DISPLAY that was set but empty from one that was not set; the
    // destructor skips it.
    if (const char* display = std::getenv("DISPLAY")) previous_ = std::string("=") + display;
    ::setenv("DISPLAY", name_.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() {
    if (previous_.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", previous_.c_str() + 1, 1);
    if (server_ > 0) terminate(server_);
}

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    pid_ = spawnProgram(args, nullptr);
}

Child::~Child() {
    stop();
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls at least once, so running() gets an answer with a timeout of 0.
    do {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A death by signal becomes 128 plus its number, so SIGTERM (15) gives 143.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitCode_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool Child::running() {
    return pid_ > 0 && !wait(std::chrono::milliseconds(0));
}

void Child::stop() {
    if (pid_ > 0 && !exitCode_) {
        terminate(pid_);
        // Marks the child as reaped: later calls of wait() return -1 and do not touch the pid
        // again.
        exitCode_ = -1;
    }
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::filesystem::path hostProgram() {
    return CATIA_HOST_PROGRAM;
}
std::filesystem::path toolbarProgram() {
    return TOOLBAR_STANDIN_PROGRAM;
}

}  // namespace catia_host
