#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testing/scratch.h"

using testing_support::Scratch;

extern char** environ;

namespace {

pid_t startHelper(const std::vector<std::string>& args) {
    std::vector<std::string> all{INSTANCE_HELPER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
}

// The log's lines, sorted: the processes write them in no fixed order.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
}

size_t count(const std::vector<std::string>& list, const std::string& prefix) {
    return std::count_if(list.begin(), list.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

std::string uniqueName(const char* what) {
    return std::string("instance-test-") + what + "-" + std::to_string(getpid());
}

}  // namespace

// Eight simultaneous starts: exactly one becomes the running copy, seven hand over.
TEST(SingleInstance, SimultaneousStartsElectOneRunningCopy) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("race");
    std::vector<pid_t> pids;
    for (int i = 0; i < 8; ++i)
        pids.push_back(startHelper({name, "1", log.string(), "n" + std::to_string(i)}));
    for (int i = 0;
         i < 250 && (count(lines(log), "received") < 7 || count(lines(log), "handed") < 7); ++i)
        usleep(20000);
    auto all = lines(log);
    EXPECT_EQ(count(all, "running"), 1u);
    EXPECT_EQ(count(all, "handed"), 7u);
    EXPECT_EQ(count(all, "received n"), 7u);
    pid_t quitter = startHelper({name, "1", log.string(), "quit"});
    EXPECT_EQ(waitExit(quitter), 0);
    for (pid_t pid : pids)
        EXPECT_EQ(waitExit(pid), 0);
}

TEST(SingleInstance, CommandLineReachesTheRunningCopyIntact) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("args");
    pid_t first = startHelper({name, "1", log.string()});
    for (int i = 0; i < 250 && count(lines(log), "running") == 0; ++i)
        usleep(20000);
    pid_t second =
        startHelper({name, "1", log.string(), "file with space.txt", "--flag", "\xC3\xA4"});
    EXPECT_EQ(waitExit(second), 0);
    for (int i = 0; i < 250 && count(lines(log), "received") == 0; ++i)
        usleep(20000);
    EXPECT_EQ(lines(log),
              (std::vector<std::string>{"handed", "received file with space.txt|--flag|\xC3\xA4",
                                        "running"}));
    EXPECT_EQ(waitExit(startHelper({name, "1", log.string(), "quit"})), 0);
    EXPECT_EQ(waitExit(first), 0);
}

// Mode 0: the later start ends silently; the running copy only learns that it happened.
TEST(SingleInstance, ModeZeroHandsNothingOver) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("zero");
    pid_t first = startHelper({name, "0", log.string()});
    for (int i = 0; i < 250 && count(lines(log), "running") == 0; ++i)
        usleep(20000);
    EXPECT_EQ(waitExit(startHelper({name, "0", log.string(), "secret.txt"})), 0);
    for (int i = 0; i < 250 && count(lines(log), "received") == 0; ++i)
        usleep(20000);
    EXPECT_EQ(lines(log), (std::vector<std::string>{"handed", "received ", "running"}));
    kill(first, SIGTERM);
    waitExit(first);
    // A copy that died leaves nothing behind: the next start runs.
    pid_t next = startHelper({name, "0", log.string()});
    for (int i = 0; i < 250 && count(lines(log), "running") < 2; ++i)
        usleep(20000);
    EXPECT_EQ(count(lines(log), "running"), 2u);
    kill(next, SIGTERM);
    waitExit(next);
}
