#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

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
