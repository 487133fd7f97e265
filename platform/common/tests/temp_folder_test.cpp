/*
 * Checks how the temporary folder is chosen and protected: TEMP is taken first, else a folder
 * named after the user id below TMPDIR. SetUp points TMPDIR at a fresh unique folder and clears
 * TEMP, so the tests start alike and TearDown can delete what they made.
 */
#include "platform/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/unique.h"

namespace fs = std::filesystem;

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testing_support::makeUniqueFolder("tempfolder-test-");
        ::unsetenv("TEMP");
        ::setenv("TMPDIR", base_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        fs::remove_all(base_);
    }
    fs::path base_;
};

TEST_F(TempFolderTest, TempVariableWins) {
    ::setenv("TEMP", (base_ / "given").c_str(), 1);
    EXPECT_EQ(platform::tempFolder(), base_ / "given");
    EXPECT_TRUE(fs::is_directory(base_ / "given"));
    ::unsetenv("TEMP");
}

TEST_F(TempFolderTest, PrivateFolderIsCreatedClosed) {
    fs::path folder = platform::tempFolder();
    EXPECT_EQ(folder, base_ / ("tessa-" + std::to_string(::getuid())));
    struct stat info {};
    // lstat does not follow a link, so the mode read is that of the entry itself.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempFolderTest, OpenFolderIsClosedAgain) {
    fs::path folder = base_ / ("tessa-" + std::to_string(::getuid()));
    // The umask limits what create_directory grants, so the open mode comes from a separate chmod.
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(platform::tempFolder(), folder);
    struct stat info {};
    ::lstat(folder.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempFolderTest, PlantedLinkIsRefused) {
    fs::create_directory(base_ / "elsewhere");
    // The link has the very name of the private folder and leads to a real folder, so a check that
    // followed links would accept it.
    fs::create_directory_symlink(base_ / "elsewhere",
                                 base_ / ("tessa-" + std::to_string(::getuid())));
    std::string error;
    EXPECT_TRUE(platform::tempFolder(&error).empty());
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}
