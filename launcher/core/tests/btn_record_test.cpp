/*
 * Checks the text rules for a button's fields: the program folder placeholder, the kinds of
 * target, the length limit, and the search for a program beside a target. The first three work on
 * strings alone; the last needs real files with real permissions in a scratch folder.
 */
#include "launcher/btn_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch.h"

using namespace launcher;
using testing_support::Scratch;
namespace fs = std::filesystem;

TEST(BtnRecord, RelPathPlaceholder) {
    const fs::path prog = "/opt/Tessa";
    EXPECT_EQ(ExpandRelPath("<RelPath>Tools/A.CATScript", prog), "/opt/Tessa/Tools/A.CATScript");
    // Only a placeholder at the very start is expanded, and only in this exact case.
    EXPECT_EQ(ExpandRelPath("<RelPath>x<RelPath>", prog), "/opt/Tessa/x<RelPath>");
    EXPECT_EQ(ExpandRelPath("<relpath>x", prog), "<relpath>x");
    // The trailing slash of the program folder makes no difference to the result.
    EXPECT_EQ(CollapseRelPath("/opt/Tessa/Tools/A.CATScript", "/opt/Tessa/"),
              "<RelPath>Tools/A.CATScript");
    EXPECT_EQ(CollapseRelPath("/home/u/A.CATScript", prog), "/home/u/A.CATScript");
    EXPECT_EQ(CollapseRelPath(ExpandRelPath("<RelPath>T/B", prog), prog), "<RelPath>T/B");
}

// "c:" at the start marks a command unless a slash or backslash follows, which makes it a drive
// path. A mail address is neither kind.
TEST(BtnRecord, TargetKinds) {
    struct Case {
        const char* text;
        bool url, command;
    } cases[] = {
        {"HTTPS://Example.org", true, false},
        {"www.example.org", true, false},
        {"ftp://h/x", true, false},
        {"php://x", true, false},
        {"mailto:a@b.c", false, false},
        {"c:Plane", false, true},
        {"C:Plane", false, true},
        {"c:", false, true},
        {"c:\\data\\x.CATScript", false, false},
        {"c:/data/x", false, false},
        {"/home/u/c:x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUrl(c.text), c.url) << c.text;
        EXPECT_EQ(IsCatiaCommand(c.text), c.command) << c.text;
    }
    EXPECT_EQ(CatiaCommandName("C:Plane"), "Plane");
}

TEST(BtnRecord, FieldsAreCutTo255Characters) {
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";  // ä: two bytes, one character
    const std::string cut = CutField(umlauts);
    // 255 characters of two bytes each give 510 bytes: the limit counts characters and never
    // splits one.
    EXPECT_EQ(cut.size(), 510u);
    EXPECT_EQ(CutField("short"), "short");
}

TEST(BtnRecord, ToolProgramBesideTheTarget) {
    Scratch scratch;
    // Writes a file and gives its owner the execute right, without which it would not count as a
    // program.
    auto program = [&](const std::string& name) {
        fs::path p = scratch.write(name, "#!/bin/sh\n");
        fs::permissions(p, fs::perms::owner_all);
        return p;
    };
    scratch.write("t/Slotmark.CATScript", "x");
    const fs::path slotmark = program("t/slotmark");
    scratch.write("t/Plain.CATScript", "x");
    // Has the right name beside Plain.CATScript but no execute right, so the search must return an
    // empty path.
    scratch.write("t/Plain", "not executable");
    fs::create_directories(scratch.path("t/Folder"));

    EXPECT_EQ(ToolProgramOf(scratch.path("t/Slotmark.CATScript").string()), slotmark);
    EXPECT_EQ(ToolProgramOf(slotmark.string()), slotmark);  // a program target is its own program
    EXPECT_EQ(ToolProgramOf(scratch.path("t/Plain.CATScript").string()), fs::path());
    EXPECT_EQ(ToolProgramOf(scratch.path("t/Folder").string()), fs::path());
    EXPECT_EQ(ToolProgramOf(scratch.path("t/Missing.CATScript").string()), fs::path());
    EXPECT_EQ(ToolProgramOf(""), fs::path());
    // A command is not a path, so the program named slotmark is not found through it.
    EXPECT_EQ(ToolProgramOf("c:slotmark"), fs::path());
}
