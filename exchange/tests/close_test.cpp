/*
 * Runs a table of folder arguments through exchangeFolderAtStart and deleteExchangeFolder, on real
 * folders in a scratch tree, and checks which deletions are refused. HOME points into the tree
 * meanwhile, so the home folder of the table is a scratch folder too. The cases share one tree and
 * run in order: the only one that deletes stands last, and the checks after the loop look at what
 * it left.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/close_plan.h"
#include "testing/scratch.h"

using namespace exchange;
using testing_support::Scratch;
namespace fs = std::filesystem;

TEST(ClosePlan, OnlyASafeExchangeFolderIsDeleted) {
    Scratch scratch;
    const fs::path home = scratch.path("home");
    fs::create_directories(home / "out");
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    fs::create_directories(scratch.path("work/exchange/sub"));
    fs::create_directories(scratch.path("elsewhere/keep"));
    // This link leads out of the exchange folder, the next one leads to it from outside.
    fs::create_directory_symlink(scratch.path("elsewhere"), scratch.path("work/exchange/link"));
    fs::create_directory_symlink(scratch.path("work/exchange"), scratch.path("alias"));

    struct Case {
        const char* name;
        std::string argument;
        fs::path output;
        bool deleted;
    } cases[] = {
        {"empty argument", "", home / "out", false},
        {"the root", "/", home / "out", false},
        {"the home folder", home.string(), scratch.path("out"), false},
        {"the temporary folder", scratch.temp().string(), home / "out", false},
        {"holds the output folder", scratch.path("work").string(),
         scratch.path("work/exchange/out"), false},
        {"is the output folder", scratch.path("work/exchange").string(),
         scratch.path("work/exchange"), false},
        {"missing", scratch.path("work/none").string(), home / "out", false},
        {"through a link: the real folder", scratch.path("alias").string(), home / "out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = exchangeFolderAtStart(c.argument);
        EXPECT_EQ(deleteExchangeFolder(folder, scratch.temp(), c.output), c.deleted);
    }
    // Deleting through "alias" has to remove the folder behind the link.
    EXPECT_FALSE(fs::exists(scratch.path("work/exchange")));
    EXPECT_TRUE(fs::exists(scratch.path("elsewhere/keep")));  // the link inside was not followed
    EXPECT_TRUE(fs::exists(home / "out"));
    EXPECT_TRUE(fs::exists(scratch.temp()));
    ::setenv("HOME", previousHome.c_str(), 1);
}
