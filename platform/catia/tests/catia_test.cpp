/*
 * Checks the parts of the CATIA code that need neither a running CATIA nor a display: the command
 * file byte for byte, and the path and window rules through tables of cases.
 */
#include <gtest/gtest.h>

#include "platform/catia.h"
#include "testing/scratch.h"

using namespace platform::catia;
using testing_support::Scratch;

TEST(Catia, CommandFileIsOneAnsiLine) {
    Scratch scratch;
    std::string error;
    std::filesystem::path file = writeCommandFile("Fenêtre", &error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_EQ(file, scratch.temp() / "tmp.CATScript");
    // The two UTF-8 bytes of "ê" become the single byte EA. The comparison covers the whole file,
    // so a trailing line break would fail it too.
    EXPECT_EQ(Scratch::read(file), "CATIA.StartCommand (\"Fen\xEAtre\")");
    // Overwritten at every command start.
    writeCommandFile("Hide", &error);
    // The second command is shorter, so leftovers of the first would show if the file were not
    // truncated.
    EXPECT_EQ(Scratch::read(file), "CATIA.StartCommand (\"Hide\")");
}

// The cases cover differing case, a "." step that is normalised away, "code" as the mere end of a
// longer folder name, and a path without the folder.
TEST(Catia, InstallationFolderOfProgram) {
    struct Case {
        const char* program;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/opt/ds/B28/code/bin/cnext", std::filesystem::path("/opt/ds/B28/")},
        {"/opt/ds/B28/Code/Bin/CNEXT", std::filesystem::path("/opt/ds/B28/")},
        {"/opt/ds/B28/./code/bin/cnext", std::filesystem::path("/opt/ds/B28/")},
        {"/opt/xcode/bin/cnext", std::nullopt},
        {"/usr/bin/cnext", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installationFolderOf(c.program), c.expected) << c.program;
}

// Both conditions fail in turn: "CATDlgDocument" does not itself contain "CATIA", "gedit" has the
// wrong prefix, and "afx:CATIA" fails because the prefix is case-sensitive.
TEST(Catia, MainWindowCandidates) {
    struct Case {
        const char* caption;
        const char* className;
        bool expected;
    } cases[] = {
        {"CATIA V5 - [Product1]", "Afx:400000:8:10003:0:0", true},
        {"Product1", "CATDlgDocument", false},
        {"catia", "CATDlgDocument", true},
        {"notes about catia", "gedit", false},
        {"Editor", "Afx:catia", true},
        {"Editor", "afx:CATIA", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMainWindowCandidate(c.caption, c.className), c.expected) << c.caption;
}

TEST(Catia, NoClassNoWindow) {
    // The empty class returns before the desktop is asked.
    EXPECT_EQ(findMainWindow(""), 0u);
}
