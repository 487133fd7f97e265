#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace platform::process;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace fs = std::filesystem;

namespace {

fs::path helperProgram(const Scratch& scratch, const std::string& name) {
    return testing_support::idleProgramNamed(scratch.root(), name);
}

// The status file of a process entry as /proc lays it out, with its real user id (and the same
// effective, saved and file-system ids).
std::string statusOf(uint32_t user) {
    const std::string id = std::to_string(user);
    return "Name:\tcnext\nUmask:\t0022\nState:\tS (sleeping)\nPid:\t1\nUid:\t" + id + "\t" + id +
           "\t" + id + "\t" + id + "\nGid:\t0\t0\t0\t0\n";
}

}  // namespace

TEST(Process, OwnProgram) {
    EXPECT_EQ(ownProgramPath().filename(), "process_tests");
    EXPECT_TRUE(fs::exists(ownProgramPath()));
    EXPECT_EQ(ownProgramFolder(), ownProgramPath().parent_path());
    EXPECT_EQ(programPath(uint32_t(::getpid())), ownProgramPath());
}

TEST(Process, WithoutExe) {
    EXPECT_EQ(withoutExe("Pictorama.EXE"), "Pictorama");
    EXPECT_EQ(withoutExe("cnext.exe"), "cnext");
    EXPECT_EQ(withoutExe("cnext"), "cnext");
    EXPECT_EQ(withoutExe(".exe"), ".exe");
    EXPECT_EQ(withoutExe("a.exe.txt"), "a.exe.txt");
}

// Only the exact name matches: similar names, other letter case and parts never do. The names are
// this run's own, so that the same test running elsewhere on the machine is never counted.
TEST(Process, FindAndEndByExactName) {
    Scratch scratch;
    const std::string name = testing_support::uniqueName("tessa_helper_");
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::vector<uint32_t> ids;
    for (const std::string& program : {name, name + "2", upper, "x" + name}) {
        auto id = startDetached(helperProgram(scratch, program), {"30"});
        ASSERT_TRUE(id) << program;
        ids.push_back(*id);
    }
    ASSERT_TRUE(waitUntil([&] { return findProcesses("x" + name).size() == 1; }));
    EXPECT_EQ(findProcesses(name), std::vector<uint32_t>{ids[0]});
    EXPECT_EQ(findProcesses(name + ".exe"), std::vector<uint32_t>{ids[0]});
    EXPECT_EQ(findProcesses(upper), std::vector<uint32_t>{ids[2]});
    EXPECT_TRUE(findProcesses(name.substr(0, name.size() - 1)).empty());
    EXPECT_TRUE(findProcesses("").empty());
    EXPECT_EQ(programPath(ids[1])->filename(), name + "2");

    EXPECT_TRUE(endProcess(ids[0]));
    EXPECT_FALSE(isRunning(ids[0]));
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_TRUE(isRunning(ids[i]));
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_TRUE(endProcess(ids[i]));
    EXPECT_TRUE(findProcesses(name + "2").empty());
}

TEST(Process, EndRefusals) {
    std::string error;
    EXPECT_FALSE(endProcess(0, 100, &error));
    EXPECT_FALSE(endProcess(uint32_t(::getpid()), 100, &error));
    EXPECT_FALSE(error.empty());
}

// A process that ignores the polite request is killed after the grace time.
TEST(Process, EndKillsAStubbornProcess) {
    // exec: an ignored signal stays ignored in sleep, and no orphan keeps the test's output open.
    // The signal is sent once the trap is in place.
    Scratch scratch;
    const fs::path ready = scratch.path("trapped");
    auto id =
        startDetached("/bin/sh", {"-c", "trap '' TERM; : > \"$0\"; exec sleep 30", ready.string()});
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(ready); }));
    EXPECT_TRUE(endProcess(*id, 200));
    EXPECT_FALSE(isRunning(*id));
}

TEST(Process, StartDetachedPassesArgumentsUnchangedWithoutShell) {
    Scratch scratch;
    fs::path out = scratch.path("args.txt");
    fs::create_directories(scratch.path("work dir"));
    auto id = startDetached("sh",
                            {"-c", "pwd > \"$0\"; printf '%s\\n' \"$@\" >> \"$0\"", out.string(),
                             "a b", "\"quoted\"", "$HOME", "x;y|z"},
                            scratch.path("work dir"));
    ASSERT_TRUE(id);
    ASSERT_TRUE(waitUntil([&] { return Scratch::read(out).find("x;y|z") != std::string::npos; }));
    EXPECT_EQ(Scratch::read(out),
              scratch.path("work dir").string() + "\na b\n\"quoted\"\n$HOME\nx;y|z\n");
}

TEST(Process, StartDetachedFailures) {
    Scratch scratch;
    std::string error;
    EXPECT_FALSE(startDetached("no-such-program-here", {}, {}, &error));
    EXPECT_NE(error.find("not found"), std::string::npos);
    fs::path plain = scratch.write("plain.txt", "not a program");
    error.clear();
    EXPECT_FALSE(startDetached(plain, {}, {}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(startDetached("/bin/true", {}, scratch.path("missing folder"), &error));
    EXPECT_FALSE(error.empty());
}

// Whether a file runs is a question of that file: a program of the same name from another folder
// never answers it, a folder reached through a link does.
TEST(Process, RunningProgramsMatchTheFileNotTheName) {
    Scratch scratch;
    const fs::path own = testing_support::idleProgramNamed(scratch.path("install"), "Tessa");
    const fs::path decoy = testing_support::idleProgramNamed(scratch.path("elsewhere"), "Tessa");
    fs::create_directory_symlink(scratch.path("install"), scratch.path("linked"));
    const std::vector<fs::path> asked = {own, scratch.path("linked/Tessa")};

    testing_support::Child other(decoy, {"30"});
    ASSERT_TRUE(waitUntil([&] { return programPath(uint32_t(other.pid())) == decoy; }));
    EXPECT_TRUE(runningPrograms(asked).empty());

    testing_support::Child installed(own, {"30"});
    ASSERT_TRUE(waitUntil([&] { return programPath(uint32_t(installed.pid())) == own; }));
    EXPECT_EQ(runningPrograms(asked), asked);
    EXPECT_EQ(processesRunning(own), std::vector<uint32_t>{uint32_t(installed.pid())});

    installed.stop();
    EXPECT_TRUE(runningPrograms(asked).empty());
    // The asking process itself is no other copy.
    EXPECT_TRUE(runningPrograms({ownProgramPath()}).empty());
}

// A process list as another user sees it: programs of processes that cannot be read do not count
// by their command line; those that can be read count whoever runs them, also when the file was
// replaced meanwhile.
TEST(Process, RunningProgramsOnlyByAReadableProgram) {
    Scratch scratch;
    const fs::path program = scratch.write("install/Tessa", "");
    const std::string path = program.string();
    const struct {
        const char* what;
        const char* entry;
        std::string exe;      // link target; empty: the program cannot be read
        std::string cmdline;  // NUL-separated
        bool counts;
    } cases[] = {
        {"readable, the file itself", "4711", path, path + '\0', true},
        {"readable, replaced while running", "4712", path + " (deleted)", path + '\0', true},
        {"unreadable, named like the file", "4713", "", path + '\0', false},
        {"unreadable, bare name", "4714", "", std::string("Tessa\0", 6), false},
        {"readable, same name elsewhere", "4715", scratch.path("other/Tessa").string(), "Tessa",
         false},
        {"not a process entry", "self", path, path, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path table = scratch.path(std::string("proc-") + c.entry);
        const fs::path entry = table / c.entry;
        fs::create_directories(entry);
        if (!c.exe.empty()) fs::create_symlink(c.exe, entry / "exe");
        scratch.write(fs::relative(entry / "cmdline", scratch.root()).string(), c.cmdline);
        scratch.write(fs::relative(entry / "status", scratch.root()).string(),
                      statusOf(::getuid()));
        EXPECT_EQ(runningPrograms({program}, table).size(), c.counts ? 1u : 0u);
        EXPECT_EQ(processesRunning(program, table),
                  c.counts ? std::vector<uint32_t>{uint32_t(std::stoul(c.entry))}
                           : std::vector<uint32_t>{});
    }
    EXPECT_TRUE(runningPrograms({program}, scratch.path("no such table")).empty());
}

// A process table that another user's programs share: a look-up by name, and the ids of a program
// to end, see this user's processes only; whether a file runs at all is asked of every user's.
TEST(Process, LookUpsByNameAndEndingSeeThisUsersProcessesOnly) {
    Scratch scratch;
    const uint32_t self = ::getuid(), other = self + 1000;
    const fs::path table = scratch.path("proc");
    const fs::path mine = scratch.write("mine/code/bin/cnext", "");
    const fs::path theirs = scratch.write("theirs/code/bin/cnext", "");
    const struct {
        const char* entry;
        fs::path exe;  // empty: the program cannot be read
        std::string cmdline;
        std::optional<uint32_t> user;  // nullopt: no status to read
    } entries[] = {
        {"100", mine, mine.string(), self},
        {"150", mine, mine.string(), self},
        {"200", theirs, theirs.string(), other},
        {"210", mine, mine.string(), other},
        {"250", {}, std::string("cnext\0", 6), other},
        {"300", mine, mine.string(), std::nullopt},
    };
    for (const auto& e : entries) {
        const fs::path entry = table / e.entry;
        fs::create_directories(entry);
        if (!e.exe.empty()) fs::create_symlink(e.exe, entry / "exe");
        scratch.write(fs::relative(entry / "cmdline", scratch.root()).string(), e.cmdline);
        if (e.user)
            scratch.write(fs::relative(entry / "status", scratch.root()).string(),
                          statusOf(*e.user));
    }
    std::vector<std::optional<uint32_t>> users;
    for (const ProcessInfo& p : listProcesses(table))
        users.push_back(p.user);
    EXPECT_EQ(users, (std::vector<std::optional<uint32_t>>{self, self, other, other, other,
                                                           std::nullopt}));
    EXPECT_EQ(findProcesses("cnext", table), (std::vector<uint32_t>{100, 150}));
    EXPECT_EQ(findProcesses("cnext.exe", table), (std::vector<uint32_t>{100, 150}));
    EXPECT_EQ(processesRunning(mine, table), (std::vector<uint32_t>{100, 150}));
    EXPECT_TRUE(processesRunning(theirs, table).empty());
    EXPECT_EQ(runningPrograms({mine, theirs}, table), (std::vector<fs::path>{mine, theirs}));
}

// The same with a real process of another user, where this test may start one: the other user's
// copy, started last, is still not found by its name.
TEST(Process, AnotherUsersProgramIsNotFoundByName) {
    const std::string name = testing_support::uniqueName("tessa_cnext_");
    Scratch scratch;
    testing_support::Child own(helperProgram(scratch, name), {"30"});
    ASSERT_TRUE(waitUntil([&] { return findProcesses(name).size() == 1; }));
    testing_support::OtherUsersProgram theirs(fs::path("CATIA/code/bin") / name);
    if (!theirs.started()) GTEST_SKIP() << theirs.why();
    ASSERT_GT(theirs.pid(), own.pid());
    EXPECT_EQ(findProcesses(name), std::vector<uint32_t>{uint32_t(own.pid())});
    EXPECT_TRUE(processesRunning(theirs.program()).empty());
    EXPECT_EQ(runningPrograms({theirs.program()}), std::vector<fs::path>{theirs.program()});
}
