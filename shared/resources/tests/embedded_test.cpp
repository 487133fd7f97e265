// The carried files of this test program (tessa_embed_files in CMakeLists.txt) and their
// unpacking.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/shell.h"
#include "resources/embedded.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace resources;
using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

std::string text(const Resource& resource) {
    return {reinterpret_cast<const char*>(resource.begin), resource.bytes().size()};
}

// Permission bits without the file type. The structure starts zeroed, so a file that cannot be
// examined gives 0.
unsigned mode(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

// Sorted, because directory_iterator promises no order. Names beginning with a dot are listed too,
// so a leftover temporary file would show up in a comparison.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the program and gives its exit code and output.
std::pair<int, std::string> run(const fs::path& program, const fs::path& output) {
    // The output goes to a file that is read after the wait. If no exit code arrives within ten
    // seconds, the result is -1, which matches no expected code.
    Child child(program, {}, ChildOptions{{}, false, output});
    const auto code = child.wait(std::chrono::seconds(10));
    return {code.value_or(-1), Scratch::read(output)};
}

}  // namespace

TEST(EmbeddedResources, FoundByNameWithoutRegardToCase) {
    const auto table = embeddedResources();
    for (const char* name : {"Sample", "sample", "SAMPLE", "helper.EXE", "missing", "Empty"})
        EXPECT_NE(findResource(table, name), nullptr) << name;
    // The whole name must match: a shorter one, a longer one, or one without its ".exe" finds
    // nothing.
    for (const char* name : {"Sampl", "Samples", "Helper", ""})
        EXPECT_EQ(findResource(table, name), nullptr) << name;
}

TEST(EmbeddedResources, CarryTheBuildsBytes) {
    const auto table = embeddedResources();
    EXPECT_EQ(text(*findResource(table, "Sample")), Scratch::read(SAMPLE_FILE));
    EXPECT_EQ(text(*findResource(table, "Made")), Scratch::read(SAMPLE_FILE));
    // An empty file still has its entry in the table; its begin and end are equal.
    EXPECT_EQ(findResource(table, "Empty")->bytes().size(), 0u);
    const Resource* helper = findResource(table, "Helper.exe");
    EXPECT_EQ(helper->kind, Kind::Program);
    EXPECT_EQ(text(*helper), Scratch::read(HELPER_PROGRAM));
    EXPECT_EQ(findResource(table, "Missing")->kind, Kind::Placeholder);
}

TEST(Unpack, ProgramsRunFromAFreshFolderUnderTheirNameWithoutExe) {
    Scratch scratch;
    const fs::path folder = scratch.path("fresh");
    fs::create_directories(folder);
    const auto table = embeddedResources();
    // The first name selects the resource and ignores case; the second names the file and keeps
    // its case, minus the ".exe".
    ASSERT_TRUE(unpack(table, "helper.exe", folder, "Helper.exe"));
    ASSERT_TRUE(unpack(table, "Sample", folder, "sample.bin"));
    ASSERT_TRUE(unpack(table, "Empty", folder, "empty.txt"));
    // The complete list also proves that no temporary file stayed behind. Capitals sort before
    // small letters, so Helper comes first.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"Helper", "empty.txt", "sample.bin"}));
    EXPECT_EQ(mode(folder / "Helper"), 0755u);
    EXPECT_EQ(mode(folder / "sample.bin"), 0644u);
    EXPECT_EQ(Scratch::read(folder / "Helper"), Scratch::read(HELPER_PROGRAM));
    EXPECT_EQ(Scratch::read(folder / "sample.bin"), Scratch::read(SAMPLE_FILE));
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
    // Found as the suite names it.
    EXPECT_EQ(platform::shell::resolveProgram(folder / "HELPER.exe"), folder / "Helper");

    EXPECT_EQ(run(folder / "Helper", scratch.path("out.txt")),
              (std::pair<int, std::string>{0, "helper runs\n"}));
}

TEST(Unpack, APlaceholderSaysItsProgramIsNotBuilt) {
    Scratch scratch;
    // A placeholder counts as runnable, so it loses its ".exe" and gets the mode of a program.
    ASSERT_TRUE(unpack(embeddedResources(), "Missing", scratch.root(), "Missing.exe"));
    EXPECT_EQ(mode(scratch.path("Missing")), 0755u);
    auto [code, output] = run(scratch.path("Missing"), scratch.path("out.txt"));
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("tessa_no_such_program is not built yet"), std::string::npos) << output;
}

TEST(Unpack, ReplacesAProgramThatStillRuns) {
    Scratch scratch;
    const auto table = embeddedResources();
    ASSERT_TRUE(unpack(table, "Sample", scratch.root(), "Helper.exe"));
    // An older file of that name, replaced while a program runs from it.
    ASSERT_TRUE(unpack(table, "Helper.exe", scratch.root(), "Helper.exe"));
    // With "wait" the helper prints its line and then blocks on its input, which keeps the program
    // file in use.
    Child running(scratch.path("Helper"), {"wait"}, ChildOptions{{}, true, scratch.path("o")});
    // Output in the file proves that the helper has reached its main function, so the replacement
    // below really meets a running program.
    ASSERT_TRUE(testing_support::waitUntil([&] { return Scratch::read(scratch.path("o")) != ""; }));
    std::string error;
    // This works because rename puts a new file under the name, while the running process keeps
    // the old one. Opening the old file for writing could be refused while it runs.
    EXPECT_TRUE(unpack(table, "Helper.exe", scratch.root(), "Helper.exe", &error)) << error;
    EXPECT_EQ(Scratch::read(scratch.path("Helper")), Scratch::read(HELPER_PROGRAM));
    running.closeInput();
    // Closing the input ends the helper's loop; exit code 0 shows that it survived the
    // replacement.
    EXPECT_EQ(running.wait(std::chrono::seconds(5)), 0);
}

TEST(Unpack, AFailureLeavesTheTargetAndNoTemporaryFile) {
    Scratch scratch;
    const auto table = embeddedResources();
    std::string error;
    // unpack does not create folders, so making the temporary file already fails, and the message
    // names the folder.
    EXPECT_FALSE(unpack(table, "Sample", scratch.path("missing"), "sample.bin", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // A folder in the place of the file cannot be replaced by it.
    const fs::path folder = scratch.path("target");
    // Here the temporary file is written in full and the failure comes only at the rename, so this
    // covers the last cleanup path.
    fs::create_directories(folder / "sample.bin" / "inner");
    error.clear();
    EXPECT_FALSE(unpack(table, "Sample", folder, "sample.bin", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(folder / "sample.bin" / "inner"));
    // Had the temporary file remained, its dotted name would be listed here as well.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"sample.bin"});

    // The lookup fails before anything is written.
    EXPECT_FALSE(unpack(table, "NoSuchResource", folder, "x", &error));
    EXPECT_EQ(error, "no resource named NoSuchResource");
}

TEST(UnpackAll, CreatesTheFolderAndSkipsWhatCannotBeWritten) {
    Scratch scratch;
    // The scratch object must exist before this call, since the unpack folder is expected inside
    // its temporary folder.
    EXPECT_EQ(unpackFolder(), scratch.temp() / "-OldVZKStuff");
    const fs::path folder = unpackFolder() / "deeper";
    fs::create_directories(folder / "sample.bin");  // cannot be replaced by a file
    const CarriedFile files[] = {
        {"Sample", "sample.bin"}, {"helper.exe", "Helper.exe"}, {"Nothing", "x"}};
    const auto failures = unpackAll(embeddedResources(), folder, files);
    // The blocked sample.bin and the unknown "Nothing". The helper stands between them in the
    // list, so its presence shows that a failure does not stop the files after it.
    EXPECT_EQ(failures.size(), 2u);
    EXPECT_EQ(Scratch::read(folder / "Helper"), Scratch::read(HELPER_PROGRAM));
}
