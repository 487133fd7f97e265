/*
 * Checks which paths the program composes for its companion files and which folders count as its
 * working folder. One test compares paths and reads a setting before and after writing it. The
 * other runs a table of folders through isBomWorkingFolder, then swaps the working folder for a
 * link. Both take the expected location from their own Scratch.
 */
#include "bom/companions.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace bom;
namespace fs = std::filesystem;
using testing_support::Scratch;

TEST(Companions, WorkingFolderViewersAndMultiBom) {
    Scratch scratch;
    EXPECT_EQ(bomWorkingFolder(), scratch.temp() / "-BOMtemp");
    // Must run before the write below: it pins that an unset value reads as false.
    EXPECT_FALSE(multiBomChosen());
    ASSERT_TRUE(MyFunctions::WriteRegBool("Tessa\\Struktonview", "MultiBOM", true));
    EXPECT_TRUE(multiBomChosen());
    ViewerPaths viewers = viewerPaths("/b");
    EXPECT_EQ(viewers.pictorama, "/b/pictorama.exe");
    EXPECT_EQ(viewers.solidscopeMirrored, "/b/SolidscopeM.exe");
    EXPECT_EQ(viewers.facetraViewer, "/b/facetraviewer.exe");
    EXPECT_EQ(picturePath("/b", "p 1"), "/b/p 1.jpg");
}

TEST(Companions, OnlyTheWorkingFolderItselfIsTheWorkingFolder) {
    Scratch scratch;
    const fs::path working = scratch.temp() / "-BOMtemp";
    fs::create_directories(working);
    fs::create_directories(scratch.path("home/Q3-BOMtemplates"));
    fs::create_directories(scratch.path("home/Work-bomtemp-2024"));
    // Has exactly the right name but the wrong parent, so a comparison of the last path part alone
    // would wrongly accept it.
    fs::create_directories(scratch.path("home/-BOMtemp"));
    fs::create_directory_symlink(working, scratch.path("home/link"));
    const struct {
        fs::path folder;
        bool working;
    } cases[] = {
        {working, true},
        {scratch.temp() / "." / "-BOMtemp" / "", true},
        {scratch.path("home/link"), true},  // the same folder by another name
        {scratch.path("home/Q3-BOMtemplates"), false},
        {scratch.path("home/Work-bomtemp-2024"), false},
        {scratch.path("home/-BOMtemp"), false},
        {scratch.temp() / "-BOMtemp_1", false},
        {scratch.temp(), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBomWorkingFolder(c.folder), c.working) << c.folder;

    // A working folder that is a link to the user's folder is not the program's to delete.
    fs::remove_all(working);
    // From here both names lead to the same user folder, and both must be refused.
    fs::create_directory_symlink(scratch.path("home/Q3-BOMtemplates"), working);
    EXPECT_FALSE(isBomWorkingFolder(working));
    EXPECT_FALSE(isBomWorkingFolder(scratch.path("home/Q3-BOMtemplates")));
}
