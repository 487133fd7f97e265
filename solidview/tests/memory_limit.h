#pragma once
// Work run where memory runs out: a child process whose address space may grow only a little
// beyond what it holds at its start, so that a reader's large allocation fails at once, as on a
// machine without the memory, instead of taking this machine's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

// AddressSanitizer ends a program whose allocation fails instead of throwing std::bad_alloc, so
// what a program does then cannot be tested in that build: the test skips itself there.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_A_FAILED_ALLOCATION_ENDS_THE_PROGRAM() \
    GTEST_SKIP() << "a failed allocation ends a program built with AddressSanitizer"
#else
#define SKIP_WHERE_A_FAILED_ALLOCATION_ENDS_THE_PROGRAM() (void)0
#endif

namespace solidview_test {

// A size of the process's memory in bytes from its /proc status ("VmSize", "VmPeak"; "self" or
// a process id); 0 when unknown.
inline uint64_t memoryBytes(const std::string& process, const std::string& field) {
    std::ifstream status("/proc/" + process + "/status");
    std::string word;
    while (status >> word)
        if (word == field + ":") {
            uint64_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    return 0;
}

// Runs `work` in a forked child whose address space may grow by `headroom` bytes and gives back
// the text it returned; nullopt when the child did not end normally (an abort, a signal).
inline std::optional<std::string> runWithLittleMemory(uint64_t headroom,
                                                      const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const rlimit limit{memoryBytes("self", "VmSize") + headroom, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        const std::string text = work();
        const ssize_t written = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace solidview_test
