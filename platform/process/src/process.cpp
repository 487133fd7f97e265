#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

extern char** environ;

namespace platform::process {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> readLink(const std::string& path) {
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    std::string target(buffer, size_t(n));
    // A program replaced or deleted while running keeps its old path with this mark.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return fs::path(target);
}

// Reads a small /proc file whole. A process can end while it is read: the read then fails
// (ESRCH), and what was read so far, possibly nothing, is the answer.
std::string readFile(const std::string& path) {
    std::string content;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return content;
}

// The state letter of /proc/<id>/stat ('Z' for a zombie); 0 when the process is gone.
char stateOf(uint32_t id) {
    std::string stat = readFile("/proc/" + std::to_string(id) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}

bool ended(uint32_t id) {
    // Reap it when it is our own child; otherwise a zombie counts as ended.
    ::waitpid(pid_t(id), nullptr, WNOHANG);
    char state = stateOf(id);
    return state == 0 || state == 'Z' || state == 'X';
}

std::optional<fs::path> searchPath(const fs::path& program) {
    if (program.string().find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        fs::path folder = list.substr(start, end - start);
        if (folder.empty()) folder = ".";
        fs::path candidate = folder / program;
        if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate))
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// The real user id of the process whose entry is `entry` (the "Uid:" line of its status: real,
// effective, saved and file-system id); nullopt when the process is gone or the line unreadable.
std::optional<uint32_t> realUserOf(const std::string& entry) {
    const std::string status = readFile(entry + "/status");
    const size_t at = status.find("\nUid:");
    if (at == std::string::npos) return std::nullopt;
    const char* text = status.c_str() + at + 5;
    char* end = nullptr;
    errno = 0;
    const unsigned long user = std::strtoul(text, &end, 10);
    if (end == text || errno != 0 || user > UINT32_MAX) return std::nullopt;
    return uint32_t(user);
}

}  // namespace

fs::path ownProgramPath() {
    return readLink("/proc/self/exe").value_or(fs::path());
}

fs::path ownProgramFolder() {
    return ownProgramPath().parent_path();
}

std::string withoutExe(std::string_view name) {
    if (name.size() > 4) {
        std::string tail(name.substr(name.size() - 4));
        std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
        if (tail == ".exe") return std::string(name.substr(0, name.size() - 4));
    }
    return std::string(name);
}

std::vector<ProcessInfo> listProcesses(const fs::path& processes) {
    std::vector<ProcessInfo> result;
    DIR* dir = ::opendir(processes.c_str());
    if (!dir) return result;
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (*end != '\0' || id == 0) continue;
        ProcessInfo info;
        info.id = uint32_t(id);
        const std::string base = (processes / entry->d_name).string();
        if (auto exe = readLink(base + "/exe")) {
            info.program = *exe;
            info.name = exe->filename().string();
        } else {
            // Kernel threads have an empty command line and no program: they are left out.
            std::string cmdline = readFile(base + "/cmdline");
            std::string first = cmdline.substr(0, cmdline.find('\0'));
            if (first.empty()) continue;
            info.name = fs::path(first).filename().string();
        }
        info.user = realUserOf(base);
        result.push_back(std::move(info));
    }
    ::closedir(dir);
    std::sort(result.begin(), result.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.id < b.id; });
    return result;
}

std::vector<uint32_t> findProcesses(std::string_view name, const fs::path& processes) {
    std::vector<uint32_t> ids;
    const std::string wanted = withoutExe(name);
    if (wanted.empty()) return ids;
    const uint32_t self = uint32_t(::getuid());
    for (const auto& p : listProcesses(processes))
        if (p.name == wanted && p.user == self) ids.push_back(p.id);
    return ids;
}

namespace {

// Calls found(id, i) for each process other than this one whose program is programs[i]; with
// thisUserOnly, for this user's processes only.
void forEachProcessOf(const std::vector<fs::path>& programs, const fs::path& processes,
                      bool thisUserOnly, const std::function<void(uint32_t, size_t)>& found) {
    std::vector<fs::path> wanted;
    for (const fs::path& program : programs) {
        std::error_code ec;
        fs::path real = fs::weakly_canonical(fs::absolute(program, ec), ec);
        wanted.push_back(ec ? fs::path() : real);
    }
    DIR* dir = ::opendir(processes.c_str());
    if (!dir) return;
    const std::string self = std::to_string(::getpid());
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (*end != '\0' || id == 0 || entry->d_name == self) continue;
        // Only the program itself tells: a name from the command line may be anything.
        auto program = readLink((processes / entry->d_name / "exe").string());
        if (!program) continue;
        if (thisUserOnly && realUserOf((processes / entry->d_name).string()) != ::getuid())
            continue;
        for (size_t i = 0; i < wanted.size(); ++i)
            if (!wanted[i].empty() && *program == wanted[i]) found(uint32_t(id), i);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<fs::path> runningPrograms(const std::vector<fs::path>& programs,
                                      const fs::path& processes) {
    std::vector<bool> found(programs.size(), false);
    forEachProcessOf(programs, processes, false, [&](uint32_t, size_t i) { found[i] = true; });
    std::vector<fs::path> running;
    for (size_t i = 0; i < programs.size(); ++i)
        if (found[i]) running.push_back(programs[i]);
    return running;
}

std::vector<uint32_t> processesRunning(const fs::path& program, const fs::path& processes) {
    std::vector<uint32_t> ids;
    forEachProcessOf({program}, processes, true, [&](uint32_t id, size_t) { ids.push_back(id); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<fs::path> programPath(uint32_t id) {
    if (id == 0) return std::nullopt;
    return readLink("/proc/" + std::to_string(id) + "/exe");
}

bool isRunning(uint32_t id) {
    return id != 0 && !ended(id);
}

bool endProcess(uint32_t id, int graceMilliseconds, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (id == 0) return fail("no process");
    if (pid_t(id) == ::getpid()) return fail("refusing to end this process itself");
    if (ended(id)) return fail("process " + std::to_string(id) + " is not running");
    if (::kill(pid_t(id), SIGTERM) != 0) return fail(std::strerror(errno));
    for (int waited = 0; waited < graceMilliseconds; waited += 10) {
        if (ended(id)) return true;
        ::usleep(10000);
    }
    if (::kill(pid_t(id), SIGKILL) != 0 && errno != ESRCH) return fail(std::strerror(errno));
    for (int waited = 0; waited < 2000; waited += 10) {
        if (ended(id)) return true;
        ::usleep(10000);
    }
    return fail("process " + std::to_string(id) + " did not end");
}

std::optional<uint32_t> startDetached(const fs::path& program,
                                      const std::vector<std::string>& arguments,
                                      const fs::path& workingFolder, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<uint32_t> {
        if (error) *error = reason;
        return std::nullopt;
    };
    auto resolved = searchPath(program);
    if (!resolved) return fail("program not found: " + program.string());
    std::string file = resolved->string();
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string folder = workingFolder.string();

    // The grandchild reports its id, or the errno of a failed exec, through the pipe; the pipe
    // closes on a successful exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(std::strerror(errno));
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            int32_t message[2] = {grandchild, 0};
            if (grandchild < 0) message[1] = errno;
            ssize_t ignored = ::write(fds[1], message, sizeof message);
            (void)ignored;
            ::_exit(0);
        }
        // The program starts with default signal handling, whatever this process changed.
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        int32_t message[2] = {0, 0};
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            message[1] = errno;
        } else {
            ::execve(file.c_str(), argv.data(), environ);
            message[1] = errno;
        }
        ssize_t ignored = ::write(fds[1], message, sizeof message);
        (void)ignored;
        ::_exit(127);
    }
    ::close(fds[1]);
    ::waitpid(child, nullptr, 0);
    // Two messages at most, in either order: {id, 0} from the child, {0, errno} from a failed exec.
    uint32_t id = 0;
    int failure = 0;
    int32_t message[2];
    while (::read(fds[0], message, sizeof message) == ssize_t(sizeof message)) {
        if (message[0] > 0)
            id = uint32_t(message[0]);
        else
            failure = message[1];
    }
    ::close(fds[0]);
    if (failure != 0 || id == 0)
        return fail("cannot start " + file + ": " + std::strerror(failure ? failure : EIO));
    return id;
}

}  // namespace platform::process
