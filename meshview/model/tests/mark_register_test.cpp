/*
 * Follows which vertex mark bits, from 16 to 128, the registers opened on one file hand out and
 * take back, within one process and across several. Some tests open several cMarkRegister objects
 * on the same path and trace Claim and Release step by step. The others start the program
 * MARK_HOLDER through Holder, talk to it over two pipes, and look at what remains of its claims
 * after a kill or after eight of them ran together. Each test keeps its files in a scratch folder
 * of its own.
 */
#include "meshview/model/mark_register.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platform/fd_wait.h>
#include <testing/scratch.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace meshview;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

// The helper program with a pipe to its input and one from its output; killed and reaped at
// the end if it still runs.
class Holder {
public:
    explicit Holder(const std::vector<std::string>& arguments) {
        int in[2], out[2];
        // Close-on-exec keeps these ends out of spawned programs, except for the dup2 copies
        // below, which lose the flag. Otherwise a later holder would inherit the input end of an
        // earlier one, and closing it here would not end that input.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // argv points into these strings, so the list is complete before the first pointer is
        // taken.
        std::vector<std::string> all = {MARK_HOLDER};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, MARK_HOLDER, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // Closing the child's ends here leaves the child as the writer of its output, so read
        // returns 0 once it has gone; Wait relies on that.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    // Kill and Wait set pid_ to -1 after reaping, so a number that may belong to another process
    // by now gets no signal.
    ~Holder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
    }
    bool Started() const { return pid_ > 0; }

    // The next line of its output; false when none came before the deadline.
    bool ReadLine(std::string& line) {
        line.clear();
        auto deadline = Clock::now() + kDeadline;
        for (;;) {
            // Looks in pending_ before reading, because one read can bring several lines or half
            // of one; what follows the newline stays for the next call.
            size_t newline = pending_.find('\n');
            if (newline != std::string::npos) {
                line = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                return true;
            }
            if (!platform::waitForFd(output_, POLLIN, deadline)) return false;
            char buffer[256];
            ssize_t n = ::read(output_, buffer, sizeof(buffer));
            if (n <= 0) return false;
            pending_.append(buffer, size_t(n));
        }
    }
    void Write(const std::string& text) {
        // A failed ASSERT_EQ leaves just this method; the calling test goes on.
        ASSERT_EQ(::write(input_, text.data(), text.size()), ssize_t(text.size()));
    }
    // Kills it and waits until it has gone.
    void Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Fails if the program had already ended by itself.
        EXPECT_TRUE(WIFSIGNALED(status));
        pid_ = -1;
    }
    // Its exit code once its output has ended (-1 when it did not end before the deadline).
    int Wait() {
        auto deadline = Clock::now() + kDeadline;
        char buffer[256];
        for (;;) {
            // On -1 pid_ stays set, so the destructor still kills and reaps the child.
            if (!platform::waitForFd(output_, POLLIN, deadline)) return -1;
            ssize_t n = ::read(output_, buffer, sizeof(buffer));
            if (n <= 0) break;
            pending_.append(buffer, size_t(n));
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A death by SIGKILL (9) gives 128 + 9 = 137, as a shell reports it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Output() const { return pending_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

}  // namespace

TEST(MarkRegister, ViewersShareTheBitsAndNeverHandOutTheClassBits) {
    testing_support::Scratch scratch;
    // Whatever the file holds (here a zero byte, as a half-made byte register would), the locks
    // alone are the register.
    auto file = scratch.write("marks", std::string(1, '\0'));
    auto a = std::make_unique<cMarkRegister>(file);
    cMarkRegister b(file), c(file);
    ASSERT_TRUE(a->IsShared()) << a->Error();
    EXPECT_EQ(a->Claim(), 16u);
    EXPECT_EQ(b.Claim(), 32u);
    EXPECT_EQ(a->Claim(), 64u);
    EXPECT_EQ(b.Claim(), 128u);
    EXPECT_EQ(c.Claim(), 256u);  // all taken
    // 256 means that no bit was free, and such a claim leaves nothing held.
    EXPECT_EQ(c.Held(), 0);

    b.Release(128 | 8 | 1);  // the class's bits stay taken
    a->Release(32);          // held by b: stays taken
    EXPECT_EQ(c.Claim(), 128u);
    EXPECT_EQ(cMarkRegister(file).Claim(), 256u);

    // A register that goes frees its bits.
    a.reset();
    b.Release(32);
    c.Release(128);
    cMarkRegister d(file);
    EXPECT_EQ(d.Claim(), 16u);
    EXPECT_EQ(b.Claim(), 32u);
    // With a free bit below a taken one, the rule takes the bits above the taken one.
    d.Release(16);
    // Only 32 is taken here, by b. 16, 64 and 128 are free, yet the claim gives 64 | 128 = 192 and
    // passes over 16, so a caller must treat the result as a mask of possibly several bits.
    EXPECT_EQ(c.Claim(), 64u | 128u);
    EXPECT_EQ(c.Held(), 64 | 128);
}

TEST(MarkRegister, ARegisterThatCannotBeMadeSaysWhyAndServesThisProcess) {
    testing_support::Scratch scratch;
    std::filesystem::create_directories(scratch.path("folder"));
    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {scratch.path("missing/marks"), "cannot be opened"},
        {scratch.path("folder"), "cannot be opened"},
        {scratch.path("fifo"), "is not a plain file"},
        {{}, "has no file"},
    };
    for (const Case& c : cases) {
        cMarkRegister marks(c.file);  // a FIFO must not block this
        EXPECT_FALSE(marks.IsShared());
        EXPECT_NE(marks.Error().find(c.reason), std::string::npos) << marks.Error();
        EXPECT_NE(marks.Error().find(c.file.string()), std::string::npos) << marks.Error();
        EXPECT_EQ(marks.Claim(), 16u);
        EXPECT_EQ(marks.Claim(), 32u);
        // 16 stays claimed and 1 is not one of the bits handed out, so the next claim finds 32
        // again.
        marks.Release(32 | 1);
        EXPECT_EQ(marks.Claim(), 32u);
    }
}

TEST(MarkRegister, TheFileLivesInTheRuntimeFolderOfThisUser) {
    testing_support::Scratch scratch;  // sets TEMP to its own folder
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // A copy, since setenv below may invalidate the string that getenv returned; saved itself only
    // tells unset from set.
    std::string previous = saved ? saved : "";
    std::filesystem::create_directories(scratch.path("runtime"));
    // The modes are then set by chmod, as those of new folders depend on the umask.
    std::filesystem::create_directories(scratch.path("open"));
    ::chmod(scratch.path("runtime").c_str(), 0700);
    ::chmod(scratch.path("open").c_str(), 0755);
    struct Case {
        const char* runtime;
        std::filesystem::path folder;
    } cases[] = {
        {"runtime", scratch.path("runtime")},
        {"open", scratch.temp()},  // open to others: not a runtime folder
        {"missing", scratch.temp()},
        {nullptr, scratch.temp()},
    };
    for (const Case& c : cases) {
        if (c.runtime)
            ::setenv("XDG_RUNTIME_DIR", scratch.path(c.runtime).c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::string error;
        EXPECT_EQ(DefaultMarkRegisterFile(&error), c.folder / "facetraviewer-vertex-marks")
            << (c.runtime ? c.runtime : "unset") << " " << error;
    }
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(MarkRegister, TheBitOfAKilledHolderIsFreeAgain) {
    testing_support::Scratch scratch;
    auto file = scratch.path("marks");
    Holder holder({file.string(), "hold"});
    ASSERT_TRUE(holder.Started());
    std::string line;
    // Waiting for the line makes sure the holder has its bit before this process claims; otherwise
    // the claim below could get 16 first.
    ASSERT_TRUE(holder.ReadLine(line));
    EXPECT_EQ(line, "16");
    cMarkRegister marks(file);
    EXPECT_EQ(marks.Claim(), 32u);  // 16 is the holder's
    // With 32 still held, 16 would lie free below a taken bit after the kill, the case in which
    // the first test gets 64 | 128.
    marks.Release(32);
    holder.Kill();
    EXPECT_EQ(marks.Claim(), 16u);
}

TEST(MarkRegister, EightViewersTakingAndGivingAtOnceNeverShareABit) {
    testing_support::Scratch scratch;
    auto file = scratch.path("marks");
    std::filesystem::create_directories(scratch.path("witness"));
    std::vector<std::unique_ptr<Holder>> holders;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(std::make_unique<Holder>(std::vector<std::string>{
            file.string(), "churn", "2000", scratch.path("witness").string()}));
        ASSERT_TRUE(holders.back()->Started());
    }
    // The start signal goes out in a second loop, when all eight processes exist, so that their
    // work overlaps.
    for (auto& holder : holders)
        holder->Write("go\n");
    for (auto& holder : holders) {
        EXPECT_EQ(holder->Wait(), 0) << holder->Output();
        EXPECT_EQ(holder->Output(), "ok\n");
    }
    cMarkRegister marks(file);
    EXPECT_EQ(marks.Claim(), 16u);  // every bit was given back
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path("witness")));
}
