/*
 * Checks Pagesmith's option handling: values read before and after a write, the separator added to
 * folder names, and the message the folder check gives. Two of the tests hold a Scratch for their
 * whole run and create it before the code under test is called.
 */
#include "pagesmith_options.h"

#include <gtest/gtest.h>

#include "testing/scratch.h"

using testing_support::Scratch;

TEST(PagesmithOptions, DefaultsAndRoundTrip) {
    Scratch scratch;
    pagesmith::Options options = pagesmith::readOptions("Tessa\\Pagesmith");
    EXPECT_TRUE(options.rbActiveOnly);
    EXPECT_FALSE(options.rbAll);
    EXPECT_FALSE(options.rbFolder);
    EXPECT_EQ(options.sourceDir, "");
    EXPECT_EQ(options.targetDir, "");
    // Apart from rbAll, each value differs from the default checked above, so a write that stored
    // nothing would fail the checks below.
    pagesmith::writeOptions("Tessa\\Pagesmith", {false, false, true, "/src/", "/pdf/"});
    options = pagesmith::readOptions("Tessa\\Pagesmith");
    EXPECT_FALSE(options.rbActiveOnly);
    EXPECT_TRUE(options.rbFolder);
    EXPECT_EQ(options.sourceDir, "/src/");
    EXPECT_EQ(options.targetDir, "/pdf/");
}

TEST(PagesmithOptions, FinalSeparator) {
    // Empty text stays empty: with a separator added, "no folder" would become the root "/". A
    // name that already ends in one gets no second.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"/", "/"}, {"/pdf", "/pdf/"}, {"/pdf/", "/pdf/"}, {"pdf", "pdf/"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(pagesmith::withFinalSeparator(text), expected) << text;
}

TEST(PagesmithOptions, FolderCheckNamesTheFirstProblem) {
    Scratch scratch;
    const std::string good = scratch.root().string() + "/";
    const std::string missing = scratch.path("missing").string() + "/";
    // A path below a regular file is missing for everyone; /proc takes no new file, not even
    // from root.
    scratch.write("file", "x");
    const std::string belowFile = scratch.path("file").string() + "/sub/";
    const std::string unwritable = "/proc/";
    struct Case {
        bool folderMode;
        std::string source, target;
        const char* message;
    };
    // The order of the checks shows where two problems meet: with source and target both missing
    // in folder mode, the source is reported. An empty folder name counts as missing.
    const Case cases[] = {
        {false, missing, good, ""},  // the source counts only in the folder mode
        {true, good, good, ""},
        {true, missing, good, pagesmith::kSourceMissing},
        {true, "", good, pagesmith::kSourceMissing},
        {true, missing, missing, pagesmith::kSourceMissing},
        {false, good, missing, pagesmith::kTargetMissing},
        {false, good, belowFile, pagesmith::kTargetMissing},
        {false, good, "", pagesmith::kTargetMissing},
        {true, good, unwritable, pagesmith::kTargetNotWritable},
        {false, good, unwritable, pagesmith::kTargetNotWritable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagesmith::checkFolders(c.folderMode, c.source, c.target), c.message)
            << c.folderMode << " " << c.source << " " << c.target;
}
