#pragma once
// A program started by a test. It is always reaped: the destructor stops it (politely, then
// with SIGKILL) when it still runs, so no test leaves a process behind.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildOptions {
    // "NAME=value" entries added to (or replacing those of) this process's environment;
    // "NAME" alone removes the variable.
    std::vector<std::string> environment;
    // A pipe to the child's standard input (see Child::send); else it reads /dev/null.
    bool input = false;
    // Standard output and error go to this file when set; else they are inherited.
    std::filesystem::path output;
};

class Child {
public:
    // Starts the program (searched in $PATH when it has no "/") with the arguments.
    Child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
          const ChildOptions& options = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for the end: the exit code (128 + signal when it was killed), or nullopt when it
    // still runs after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    // SIGTERM, then SIGKILL when it has not ended after `grace`; reaps it.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    // A line to its standard input (ChildOptions::input).
    bool send(const std::string& line);
    // Closes its standard input, which asks well-behaved children to end.
    void closeInput();

private:
    pid_t pid_ = 0;
    int input_ = -1;
    std::optional<int> exitCode_;
};

// The processes (other than this one) whose command line contains `text`, e.g. a test's scratch
// folder: the programs a test started, directly or through others.
std::vector<pid_t> processesMentioning(const std::string& text);
// Waits until no such process is left, so that everything they were to do is done; false when
// some still run after the timeout.
bool waitUntilNoProcessMentions(const std::string& text,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A copy of a program that waits (until it is stopped) under the given file name in `folder`,
// for tests that look for processes by name.
std::filesystem::path idleProgramNamed(const std::filesystem::path& folder,
                                       const std::string& name);

// A copy of that idle program run by another user, as on a machine that several users share: a
// child of the test, started as the user with id `user` (by setpriv) in a folder of its own below
// /tmp that the user can reach, at `relative` there ("CATIA/code/bin/cnext"). It runs until the
// object goes. Switching users takes the rights to (root; the tests are root in their private
// process table): where this process has none, `started()` is false and `why()` says so, and a
// test then skips or falls back to a process table of its own making.
class OtherUsersProgram {
public:
    explicit OtherUsersProgram(const std::filesystem::path& relative, uint32_t user = 65534);
    ~OtherUsersProgram();
    OtherUsersProgram(const OtherUsersProgram&) = delete;
    OtherUsersProgram& operator=(const OtherUsersProgram&) = delete;

    bool started() const { return started_; }
    const std::string& why() const { return why_; }
    pid_t pid() const { return child_ ? child_->pid() : 0; }
    const std::filesystem::path& program() const { return program_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path program_;
    std::unique_ptr<Child> child_;
    bool started_ = false;
    std::string why_;
};

}  // namespace testing_support
