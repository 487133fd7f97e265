/*
 * Gives a test a scratch folder tree with its own registry store and a way to run a program and
 * collect its result. A test typically creates a Layout, writes input with stl(), starts the
 * program with runProgram and then looks at files() and status(). Paths and store come from the
 * Layout's one Scratch, and the program inherits the test's environment.
 */
#pragma once
// What the converter tests share: running a program, the folders of a conversion and the status
// value it leaves.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testing/scratch.h"

extern char** environ;

namespace solidview_test {

struct ProgramRun {
    // Stays -1 when the pipe or the program could not be started.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// program must be a path, since posix_spawn does not search PATH; it also becomes argument 0.
inline ProgramRun runProgram(const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    ProgramRun run;
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    // The read ends once no write end is open, which is why the parent closed its own first.
    // Waiting before reading could hang: a program that fills the pipe blocks until someone reads.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, n);
    ::close(pipeFds[0]);
    // Without a child, pid holds nothing to wait for.
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal is reported as shells do: signal 9 gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// A scratch layout as the export macro has it: the STL in "in", the temporary folder "tmp" and
// the output folder "out", and its own registry store.
struct Layout {
    // Must stay the first member: the paths below are initialised from it in order of declaration.
    testing_support::Scratch scratch;
    std::filesystem::path in = scratch.path("in");
    std::filesystem::path tmp = scratch.path("tmp");
    std::filesystem::path out = scratch.path("out");

    Layout() {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(tmp);
        std::filesystem::create_directories(out);
    }
    std::filesystem::path stl(const std::string& name, const std::string& text) const {
        return scratch.write("in/" + name, text);
    }
    static std::vector<std::string> files(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare whole lists. A folder that
        // does not exist gives an empty one.
        std::sort(names.begin(), names.end());
        return names;
    }

    // HKEY_CURRENT_USER\Software\Quillmast, handshake: nullopt when there is none.
    std::optional<std::string> status() const {
        auto value = store().value(platform::registry::Root::CurrentUser, "Software\\Quillmast",
                                   "handshake");
        if (!value) return std::nullopt;
        return value->text;
    }
    void setStatus(const std::string& text) const {
        store().setValue(platform::registry::Root::CurrentUser, "Software\\Quillmast", "handshake",
                         platform::registry::Value::string(text));
    }
    // Built anew for each call, so no Registry object is held while a program runs.
    platform::registry::Registry store() const {
        return platform::registry::Registry(scratch.registry());
    }
};

}  // namespace solidview_test
