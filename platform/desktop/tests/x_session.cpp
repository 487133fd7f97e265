/*
 * Runs a private X server, an optional window manager and helper programs as child processes of a
 * test. Both classes launch through one spawn helper, which builds the child's environment with
 * the wanted DISPLAY, and keep the pid, where 0 means no process. A session starts the server
 * first, learns its display number through a pipe, and only then starts the window manager on that
 * display. Destructors end and reap what was started.
 */
#include "x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/desktop.h"

extern char** environ;

namespace desktop_test {
namespace {

// The pointers borrow from args, so the strings must outlive the result and stay unchanged. The
// closing null ends the list for exec.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> result;
    for (const auto& a : args)
        result.push_back(const_cast<char*>(a.c_str()));
    result.push_back(nullptr);
    return result;
}

// The environment with DISPLAY replaced.
std::vector<std::string> environmentWith(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    // An empty display leaves the variable out altogether, as for the X server, which needs none.
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// Returns 0 when the program cannot be started, a value stopProcess ignores.
pid_t spawn(const std::vector<std::string>& args, const std::string& display,
            posix_spawn_file_actions_t* actions) {
    auto env = environmentWith(display);
    auto envp = argvOf(env);
    auto argv = argvOf(args);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return 0;
    return pid;
}

}  // namespace

void stopProcess(pid_t pid) {
    // Pid 0 would make kill signal the caller's whole process group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // 100 polls of 20 ms give the 2 s; a successful waitpid also reaps the child.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

XSession::XSession(bool withWindowManager, const std::string& screen) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb writes the display number it chose to fd 3.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    server_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, "",
                    &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char ch;
    // With the parent's write end closed, a server that exits early ends this loop by end of file.
    // Reading "99" and a newline gives display ":99".
    while (server_ && ::read(fds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    ::close(fds[0]);
    if (!server_ || number.empty()) {
        error_ = "Xvfb did not start";
        stopProcess(server_);
        server_ = 0;
        return;
    }
    std::string display = ":" + number;
    if (withWindowManager) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        windowManager_ = spawn({"openbox", "--sm-disable"}, display, &actions);
        posix_spawn_file_actions_destroy(&actions);
        // windowManagerRunning takes no display, so DISPLAY is switched for the whole process
        // while polling, then put back.
        const char* previous = std::getenv("DISPLAY");
        std::string saved = previous ? previous : "";
        ::setenv("DISPLAY", display.c_str(), 1);
        bool running =
            windowManager_ && waitFor([] { return platform::desktop::windowManagerRunning(); }, 10);
        if (saved.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", saved.c_str(), 1);
        if (!running) {
            error_ = "openbox did not start";
            stopProcess(windowManager_);
            stopProcess(server_);
            windowManager_ = server_ = 0;
            return;
        }
    }
    // Set last because ok() tests it: every earlier return leaves it empty.
    display_ = display;
}

XSession::~XSession() {
    stopProcess(windowManager_);
    stopProcess(server_);
}

Child::Child(const std::vector<std::string>& argv, const std::string& display) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    pid_ = spawn(argv, display, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // O_CLOEXEC keeps this write end out of other spawned programs, which would otherwise hold the
    // child's input open.
    input_ = fds[1];
}

Child::~Child() {
    // Closing comes before waiting, since a child reading to end of input exits only then.
    if (input_ >= 0) ::close(input_);
    if (pid_ <= 0) return;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        ::usleep(20000);
    }
    stopProcess(pid_);
}

bool Child::send(const std::string& line) {
    std::string text = line + "\n";
    // A partial write counts as failure.
    return input_ >= 0 && ::write(input_, text.data(), text.size()) == ssize_t(text.size());
}

}  // namespace desktop_test
