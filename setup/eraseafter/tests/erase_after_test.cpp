/*
 * Checks the deletion against real files, both through the functions and through the built
 * program. Each run fills a new scratch folder with the same tree, deletes from it, and compares
 * everything left on disk with the full tree minus the expected losses. Comparing the whole tree
 * also catches a file that went although it should have stayed. The tree writer and the constant
 * listing its entries must therefore change together.
 */
#include "erase_after.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "testing/scratch.h"

namespace fs = std::filesystem;
using testing_support::Scratch;

namespace {

// What is left below the scratch folder, as relative paths.
std::set<std::string> remaining(const Scratch& scratch) {
    std::set<std::string> left;
    // The parent of "box" is walked rather than "box" itself, so that "boxed.txt" beside it is
    // checked too.
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path("box").parent_path()))
        left.insert(fs::relative(entry.path(), scratch.root()).string());
    // An entry named "temp" is no part of the expected tree; erasing it does nothing when it is
    // absent.
    left.erase("temp");
    return left;
}

void writeBox(const Scratch& scratch) {
    scratch.write("box/a.txt", "a");
    scratch.write("box/b.TXT", "b");
    scratch.write("box/Xa.txt", "x");
    scratch.write("box/keep.dat", "k");
    scratch.write("box/sub.txt/inner.txt", "i");  // a folder whose name matches
    fs::create_directories(scratch.path("box/empty.txt"));
    scratch.write("boxed.txt", "beside the folder");
}

const std::set<std::string> kAll = {"box",
                                    "box/a.txt",
                                    "box/b.TXT",
                                    "box/Xa.txt",
                                    "box/keep.dat",
                                    "box/sub.txt",
                                    "box/sub.txt/inner.txt",
                                    "box/empty.txt",
                                    "boxed.txt"};

// The set is taken by value, so the shared constant stays whole for the next case.
std::set<std::string> without(std::set<std::string> all, const std::set<std::string>& gone) {
    for (const auto& name : gone)
        all.erase(name);
    return all;
}

}  // namespace

TEST(Eraseafter, Cases) {
    struct Case {
        const char* what;
        std::string folder;  // relative to the scratch folder
        std::string text;    // "@" stands for the scratch folder's path
        std::string extension;
        std::set<std::string> deleted;
    };
    // The extension is matched without regard to case, so "TXT" also takes a.txt, but the text is
    // compared exactly: "a.txt" finds Xa.txt and not b.TXT. The folders sub.txt and empty.txt pass
    // both tests in several cases and still stay, because unlink refuses them.
    const Case cases[] = {
        {"empty text", "box/", "", "txt", {}},
        {"text in the folder part",
         "box/",
         "box/",
         "txt",
         {"box/a.txt", "box/b.TXT", "box/Xa.txt"}},
        {"text in the name, letter case counts",
         "box/",
         "a.txt",
         "txt",
         {"box/a.txt", "box/Xa.txt"}},
        {"text in another case", "box/", "A.TXT", "txt", {}},
        {"text only at the first character", "box/", "@", "txt", {}},
        {"upper-case extension", "box/", "box", "TXT", {"box/a.txt", "box/b.TXT", "box/Xa.txt"}},
        {"no trailing slash: the parent's entries, joined to the argument",
         "box",
         "box",
         "txt",
         {}},
        {"other extension", "box/", "keep", "dat", {"box/keep.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        writeBox(scratch);
        // The scratch path is known only at run time. It begins at index 0 of every listed path,
        // just before the point where the search starts, so this case must delete nothing.
        const std::string text = c.text == "@" ? scratch.root().string() : c.text;
        eraseafter::eraseAfter(scratch.path(c.folder).string(), text, c.extension);
        EXPECT_EQ(remaining(scratch), without(kAll, c.deleted));
    }
}

TEST(Eraseafter, FolderWithoutSlashListsTheParentsEntriesByPrefix) {
    Scratch scratch;
    writeBox(scratch);
    const std::string folder = scratch.path("box").string();
    // The name is joined to the argument as given: ".../box" and "boxed.txt" make
    // ".../boxboxed.txt", which names no file in the tree, so deleting by such a list removes
    // nothing.
    EXPECT_EQ(eraseafter::listedPaths(folder, "txt"),
              std::vector<std::string>{folder + "boxed.txt"});
    // Matching folders are listed, not deleted.
    auto listed = eraseafter::listedPaths(folder + "/", "txt");
    EXPECT_NE(std::find(listed.begin(), listed.end(), folder + "/sub.txt"), listed.end());
}

TEST(Eraseafter, ProgramEndsWithZeroAndDeletes) {
    Scratch scratch;
    writeBox(scratch);
    // The quotes keep the folder one argument if its path has spaces. The text "a.t" occurs in
    // a.txt and Xa.txt but not in b.TXT.
    const std::string command =
        std::string(ERASEAFTER_PROGRAM) + " '" + scratch.path("box").string() + "/' a.t txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(remaining(scratch), without(kAll, {"box/a.txt", "box/Xa.txt"}));
    // Without arguments all three strings are empty, and the empty text matches no path, so the
    // program deletes nothing and still ends with 0.
    EXPECT_EQ(std::system((std::string(ERASEAFTER_PROGRAM) + " >/dev/null").c_str()), 0);
}
