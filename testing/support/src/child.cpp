/*
 * Starts child processes with chosen arguments, environment and standard streams, feeds them
 * lines, waits for them and ends them, and searches /proc for running processes by command line. A
 * Child takes its process id only from a successful spawn, and its stored exit code marks the
 * process as reaped, after which no method signals or waits for that id again. OtherUsersProgram
 * builds on Child: it runs a copied program through setpriv under another user id and confirms
 * through /proc that the switch took place.
 */
#include "testing/child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "testing/unique.h"
#include "testing/wait.h"

extern char** environ;

namespace testing_support {
namespace {

// The command line of the process whose /proc folder this is; empty when the process has ended
// meanwhile (reading a vanished process's file fails, which a stream would throw for).
std::string commandLineIn(const std::filesystem::path& folder) {
    std::string line;
    const int fd = ::open((folder / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return line;
    char buffer[4096];
    ssize_t n = 0;
    // The kernel separates the arguments with NUL bytes, which stay in the result, so a search
    // text with a space does not match across two arguments.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        line.append(buffer, size_t(n));
    ::close(fd);
    return n < 0 ? std::string() : line;
}

std::string variableName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// This process's environment with the changes applied.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || variableName(change) == variableName(entry);
        if (!replaced) result.push_back(entry);
    }
    // A change without '=' only removes: "LANG" drops the inherited entry in the loop above and
    // adds nothing here, while "LANG=C" drops it and adds the new value.
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) result.push_back(change);
    return result;
}

// The pointers refer into the given strings, which must stay alive and unchanged while the result
// is in use. The closing null marks the end of the array for the spawn call.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const ChildOptions& options) {
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = environmentWith(options.environment);
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);

    int fds[2] = {-1, -1};
    // Both ends close on exec; only the copy that dup2 puts on descriptor 0 survives in the child.
    // If the child inherited the write end as well, it would never see the end of its input.
    if (options.input && ::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.input)
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!options.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Standard error shares the open file of standard output, so both streams land in one log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // The child starts with default signal handling, whatever the test changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A spawned process inherits the signal mask, and a blocked SIGTERM would make the polite half
    // of stop() useless.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // The call returns an error number instead of setting errno, and looks up a name without a
    // slash, such as "setpriv", in PATH.
    if (::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The read end now belongs to the child alone; this process keeps just the write end, and
    // drops that too when the spawn failed.
    if (options.input) {
        ::close(fds[0]);
        input_ = fds[1];
        if (pid_ <= 0) closeInput();
    }
}

Child::~Child() {
    closeInput();
    stop();
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
    // A process can be reaped once only, so a known exit code is answered from the stored value.
    // Without a started process the result is empty.
    if (exitCode_ || pid_ <= 0) return exitCode_;
    waitUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
            // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 128 + 15 = 143, as
            // shells report it.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        timeout);
    return exitCode_;
}

// Not a pure query: when the wait finds the process ended, it also reaps it and stores the exit
// code.
bool Child::running() {
    return pid_ > 0 && !wait(std::chrono::milliseconds(0));
}

void Child::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0 || exitCode_) return;
    ::kill(pid_, SIGTERM);
    if (wait(grace)) return;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait has no timeout; it reaps the process so
    // that no zombie remains.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exitCode_ = 128 + SIGKILL;
}

// True only when the line and its newline went out in a single write; a partial write counts as
// failure, and so does a closed input.
bool Child::send(const std::string& line) {
    const std::string text = line + "\n";
    return input_ >= 0 && ::write(input_, text.data(), text.size()) == ssize_t(text.size());
}

void Child::closeInput() {
    if (input_ >= 0) ::close(input_);
    // The reset makes a second call harmless, as when the destructor follows an explicit close.
    input_ = -1;
}

std::vector<pid_t> processesMentioning(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code ec;
    // If /proc cannot be opened, the error code form yields an empty range and the result is
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = pid_t(std::stol(name));
        // The searching process may carry the text in its own command line and must not find
        // itself.
        if (pid == ::getpid()) continue;
        if (commandLineIn(entry.path()).find(text) != std::string::npos) found.push_back(pid);
    }
    return found;
}

bool waitUntilNoProcessMentions(const std::string& text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return processesMentioning(text).empty(); }, timeout);
}

std::filesystem::path idleProgramNamed(const std::filesystem::path& folder,
                                       const std::string& name) {
    const std::filesystem::path target = folder / name;
    // An existing file of that name is returned as it is. The copy is still sleep, so it needs a
    // duration as its argument to keep running.
    if (!std::filesystem::exists(target)) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file("/bin/sleep", target);
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    }
    return target;
}

OtherUsersProgram::OtherUsersProgram(const std::filesystem::path& relative, uint32_t user)
    : folder_(makeUniqueFolder("tessa-other-user-", "/tmp")), program_(folder_ / relative) {
    namespace fs = std::filesystem;
    const auto reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    idleProgramNamed(program_.parent_path(), program_.filename().string());
    // The other user must be able to pass through every folder down to the program. For relative
    // "a/b" the loop opens a/b, then a, then folder_ itself, and stops at its parent. An absolute
    // path here would replace folder_ and the loop would never meet its end.
    for (fs::path p = program_; p != folder_.parent_path(); p = p.parent_path())
        fs::permissions(p, reachable);
    const std::string id = std::to_string(user);
    const fs::path output = folder_ / "setpriv.log";
    child_ = std::make_unique<Child>(
        "setpriv",
        std::vector<std::string>{"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                 program_.string(), "600"},
        ChildOptions{{}, false, output});
    // Running once its program is the copy and its user the other one; setpriv ends instead when
    // it may not switch.
    auto userOf = [&] {
        std::ifstream status("/proc/" + std::to_string(child_->pid()) + "/status");
        // The first number after "Uid:" is the real user id; stoul skips the tab before it and
        // stops at the next one.
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Uid:", 0) == 0) return std::stoul(line.substr(4));
        return 0ul;
    };
    std::error_code ec;
    started_ = child_->started() &&
               waitUntil(
                   [&] {
                       // An ended child finishes the wait early; the running() check after the
                       // wait then turns that into a failure.
                       if (!child_->running()) return true;
                       return fs::read_symlink("/proc/" + std::to_string(child_->pid()) + "/exe",
                                               ec) == program_ &&
                              userOf() == user;
                   },
                   std::chrono::seconds(10)) &&
               child_->running();
    if (!started_) {
        std::ifstream log(output);
        std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        while (!said.empty() && said.back() == '\n')
            said.pop_back();
        // With user 1234 and a log "not permitted", this reads "cannot run a program as user 1234:
        // not permitted".
        why_ = "cannot run a program as user " + id + (said.empty() ? "" : ": " + said);
        child_.reset();
    }
}

OtherUsersProgram::~OtherUsersProgram() {
    // The process goes first, so that it no longer runs from the folder being removed.
    child_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace testing_support
