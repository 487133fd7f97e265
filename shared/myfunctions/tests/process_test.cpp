/*
 * Exercises the process, file type, shortcut and self-delete routines against real programs and
 * files. Copies of an idle program are started under names made for the run, looked up by name or
 * id, and ended again. The file type tests write registry entries and read back the program that
 * results. Scratch supplies the folder in which the programs, shortcuts and other files are made.
 */
#include "myfunctions/process.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/process.h"
#include "platform/registry.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace MyFunctions;
using platform::registry::Registry;
using platform::registry::Root;
using platform::registry::Value;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace fs = std::filesystem;

namespace {

// Starts an idle program under the given name and returns its process id, with 0 standing for a
// failed start. Callers must check for 0 before they use the id.
uint32_t startCopyOfSleep(const Scratch& scratch, const std::string& name) {
    const fs::path program = testing_support::idleProgramNamed(scratch.root(), name);
    return platform::process::startDetached(program, {"30"}).value_or(0);
}

}  // namespace

// The names are this run's own, so that the same test running elsewhere on the machine is never
// found.
TEST(ProcessRoutines, FindProcessIdMatchesTheExactNameOnly) {
    Scratch scratch;
    const std::string name = testing_support::uniqueName("mf_worker_");
    std::string upper = name;
    // Gives a name that differs in letter case alone, to show that the look-up tells the two
    // apart.
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    uint32_t first = startCopyOfSleep(scratch, name);
    uint32_t similar = startCopyOfSleep(scratch, name + "2");
    uint32_t other = startCopyOfSleep(scratch, upper);
    uint32_t second = startCopyOfSleep(scratch, name);
    ASSERT_TRUE(first && similar && other && second);
    // A program just started may not be visible under its name at once, so the look-up is repeated
    // until it answers.
    ASSERT_TRUE(waitUntil([&] { return FindProcessId(name + "2") == similar; }));
    EXPECT_EQ(FindProcessId(name), std::max(first, second));  // the last one listed
    // A Windows-style ".exe" ending is ignored, so callers may pass either form of the name.
    EXPECT_EQ(FindProcessId(name + ".exe"), std::max(first, second));
    EXPECT_EQ(FindProcessId(upper), other);
    // One character short of the real name finds nothing: a matching beginning is not enough. The
    // copy named with "2" above guards the other direction.
    EXPECT_EQ(FindProcessId(name.substr(0, name.size() - 1)), 0u);
    EXPECT_EQ(FindProcessId(""), 0u);
    EXPECT_EQ(GetProcessImagePath(similar), scratch.path(name + "2").string());
    EXPECT_EQ(GetProcessPathByName(name + "2"), scratch.path(name + "2").string());

    // All four must be gone before the checks below, which expect 0 for the name and an empty path
    // for an ended process.
    for (uint32_t id : {first, similar, other, second})
        EXPECT_TRUE(KillProcess(id));
    EXPECT_EQ(FindProcessId(name), 0u);
    EXPECT_EQ(GetProcessImagePath(first), "");
    EXPECT_EQ(GetProcessPathByName(name), "");
    // Id 0 must be refused: on POSIX, kill with 0 signals the caller's whole process group, which
    // here would include the test itself.
    EXPECT_FALSE(KillProcess(0));
    EXPECT_EQ(GetProcessImagePath(0), "");
}

// Another user's CATIA on the same machine, started after this user's: the look-up by name finds
// this user's all the same.
TEST(ProcessRoutines, LookUpByNameTakesThisUsersProcessOnly) {
    Scratch scratch;
    const std::string name = testing_support::uniqueName("mf_cnext_");
    const fs::path mine = testing_support::idleProgramNamed(scratch.path("mine/code/bin"), name);
    testing_support::Child own(mine, {"30"});
    // The own program must be visible before the other user's starts, so that the other is the
    // later one. A look-up that just took the last process listed would then pick the wrong one.
    ASSERT_TRUE(waitUntil([&] { return FindProcessId(name) == uint32_t(own.pid()); }));
    testing_support::OtherUsersProgram theirs(fs::path("theirs/code/bin") / name);
    // Starting a program as another user is not possible everywhere; the test is then skipped with
    // the reason, not failed.
    if (!theirs.started()) GTEST_SKIP() << theirs.why();
    EXPECT_EQ(FindProcessId(name), uint32_t(own.pid()));
    EXPECT_EQ(GetProcessPathByName(name), mine.string());
    own.stop();
    // With the own program stopped, the other user's process of the same name must still not be
    // taken in its place.
    EXPECT_EQ(FindProcessId(name), 0u);
    EXPECT_EQ(GetProcessPathByName(name), "");
}

TEST(ProcessRoutines, DevicePathToDosPath) {
    EXPECT_EQ(DevicePathToDosPath("/opt/catia/code/bin/cnext"), "/opt/catia/code/bin/cnext");
    // A text that is no path, such as an error message, must give an empty string so that callers
    // don't take it for a program.
    EXPECT_EQ(DevicePathToDosPath("Permission denied"), "");
    EXPECT_EQ(DevicePathToDosPath(""), "");
}

TEST(ProcessRoutines, AssociatedProgramTable) {
    Scratch scratch;
    Registry reg;
    // The lambda returns nothing because ASSERT_TRUE needs a void function. A failed assertion
    // leaves just the lambda, and the test goes on.
    auto set = [&](Root root, const std::string& key, const std::string& name,
                   const std::string& text) {
        ASSERT_TRUE(reg.setValue(root, key, name, Value::string(text)));
    };
    set(Root::ClassesRoot, ".CATScript", "", "CATIA.Script");
    set(Root::ClassesRoot, "CATIA.Script\\shell\\open\\command", "",
        "\"/opt/catia/code/bin/cnext\" -macro \"%1\"");
    set(Root::ClassesRoot, ".plain\\shell\\open\\command", "", "viewer %1 ");
    set(Root::ClassesRoot, ".quoted\\shell\\open\\command", "", "\"/a b/viewer\" \"%1\"");
    set(Root::CurrentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf\\UserChoice",
        "Progid", "Reader.Document");

    EXPECT_EQ(GetAssociatedProgram("CATScript"), "/opt/catia/code/bin/cnext\" -macro");
    // Here the command stands directly under the extension, whereas ".CATScript" leads through its
    // default value to the type "CATIA.Script" and its command. The placeholder and the blanks
    // around it are cut off.
    EXPECT_EQ(GetAssociatedProgram("plain"), "viewer");
    EXPECT_EQ(GetAssociatedProgram("quoted"), "/a b/viewer");
    // No command is registered for this type here, so the name of the type itself comes back.
    EXPECT_EQ(GetAssociatedProgram("pdf"), "Reader.Document");  // the user's choice
    EXPECT_EQ(GetAssociatedProgram("none"), "");
}

TEST(ProcessRoutines, RegisterFileType) {
    Scratch scratch;
    ASSERT_TRUE(RegisterFileType(".bom", "Strukton.BOM", "Stueckliste", "/opt/Tessa/Strukton"));
    Registry reg;
    EXPECT_EQ(reg.value(Root::ClassesRoot, ".bom", "")->text, "Strukton.BOM");
    EXPECT_EQ(reg.value(Root::ClassesRoot, "Strukton.BOM", "")->text, "Stueckliste");
    EXPECT_EQ(reg.value(Root::ClassesRoot, "Strukton.BOM\\DefaultIcon", "")->text,
              "/opt/Tessa/Strukton,0");
    EXPECT_EQ(reg.value(Root::ClassesRoot, "Strukton.BOM\\shell\\open\\command", "")->text,
              "\"/opt/Tessa/Strukton\" \"%1\"");
    // Reads back what RegisterFileType wrote: the quotes and "%1" of the stored command are gone,
    // leaving the bare program path.
    EXPECT_EQ(GetAssociatedProgram("bom"), "/opt/Tessa/Strukton");

    ::setenv("TESSA_REGISTRY", scratch.path("no-such-folder/x/registry.db").c_str(), 1);
    fs::create_directories(scratch.path("no-such-folder"));
    // With a plain file at "x", the folder for registry.db cannot be made. This fails for root
    // too, whom missing write permission would not stop.
    scratch.write("no-such-folder/x", "a file where the folder should be");
    EXPECT_FALSE(RegisterFileType(".bom", "Strukton.BOM", "x", "/y"));
}

TEST(ProcessRoutines, CreateShortcutOnce) {
    Scratch scratch;
    fs::path target = scratch.write("prog/Tessa", "#!/bin/sh\n");
    fs::permissions(target, fs::perms::owner_all);
    // With an empty last argument the entry is named after the target's file, giving
    // Tessa.desktop.
    EXPECT_TRUE(CreateShortcut(target.string(), scratch.path("menu").string(), ""));
    const std::string first = Scratch::read(scratch.path("menu/Tessa.desktop"));
    EXPECT_NE(first.find("Comment=Description ...\n"), std::string::npos);
    // The name "Tessa" leads to the file that exists already. The call must report false and leave
    // the first shortcut, with its own target, unchanged.
    EXPECT_FALSE(CreateShortcut("/bin/sh", scratch.path("menu").string(), "Tessa"));
    EXPECT_EQ(Scratch::read(scratch.path("menu/Tessa.desktop")), first);
}

TEST(ProcessRoutines, SelfDeleteRemovesTheRunningProgram) {
    Scratch scratch;
    fs::path copy = scratch.path("selfdelete copy");
    // The program deletes its own file, so a copy is run and the built helper stays for the next
    // run. The blank in the copy's name tests that such paths work too.
    fs::copy_file(SELFDELETE_HELPER, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // SelfDelete ends the process that calls it, so it has to run in a child.
    pid_t pid = fork();
    if (pid == 0) {
        execl(copy.c_str(), copy.c_str(), nullptr);
        // Reached only if execl fails. The code 99 sets that apart from a normal end, and _exit
        // skips the exit handlers inherited from the test program.
        _exit(99);
    }
    int status = 0;
    // Waiting comes first: before the child has ended, its file may still be there.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // ended by SelfDelete, not by falling through
    EXPECT_FALSE(fs::exists(copy));
}

TEST(ProcessRoutines, UserNameAndUrl) {
    // The expected name belongs to the effective user id, looked up in the system's user database.
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(GetWindowsUserName(), pw->pw_name);
    EXPECT_TRUE(IsUrl("Www.example.org"));
    EXPECT_FALSE(IsUrl("user@example.org"));
}
