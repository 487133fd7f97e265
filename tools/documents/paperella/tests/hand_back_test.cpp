/*
 * Checks both directions of the hand-back text without starting the dialog or a macro. Reading
 * goes from raw file bytes through decoding to the cleaned old comment, and the cleaning is also
 * tested alone on lines in memory. Writing takes a filled AcceptedHandBack and compares the
 * complete lines, so a changed order or separator fails as well.
 */
#include "hand_back.h"

#include <gtest/gtest.h>

#include "testing/scratch.h"

using namespace paperella;
using testing_support::Scratch;
using Lines = std::vector<std::string>;

// A single empty line between texts disappears, while a run of two or four leaves one; a leading
// empty line stays. "abbruch" discards everything only when it is the first line.
TEST(HandBack, OldCommentTable) {
    struct Case {
        Lines lines;
        Lines shown;
    };
    const Case cases[] = {
        {{"a", "", "b"}, {"a", "b"}},
        {{"a", "", "", "b"}, {"a", "", "b"}},
        {{"a", "", "", "", "", "b", ""}, {"a", "", "b"}},
        {{"", "a"}, {"", "a"}},
        {{"abbruch"}, {}},
        {{"abbruch", "", "x"}, {}},
        {{"x", "abbruch"}, {"x", "abbruch"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oldCommentLines(c.lines), c.shown) << testing::PrintToString(c.lines);
}

TEST(HandBack, OldCommentInTheFilesEncoding) {
    Scratch scratch;
    EXPECT_TRUE(readOldComment(scratch.path("none.dat")).empty());
    // Without a byte order mark the byte C4 is read as ANSI and becomes C3 84 in UTF-8. The lines
    // end in CRLF and in LF alone, and both must split.
    const auto ansi = scratch.write("a.dat", "01.02.2024 - \xC4nderung\r\n\r\nx\n");
    EXPECT_EQ(readOldComment(ansi), (Lines{"01.02.2024 - \xC3\x84nderung", "x"}));
    const auto utf8 = scratch.write("b.dat", "\xEF\xBB\xBF\xC3\x84\r\n");
    EXPECT_EQ(readOldComment(utf8), (Lines{"\xC3\x84"}));
}

// The previous designation appears as "was:" in Twinnel and Keepwise only. Keepwise also writes
// "Migrated" as its mode word and leaves out the old comment.
TEST(HandBack, LinesPerMode) {
    AcceptedHandBack h;
    h.argument2 = "1234L+001+SHAFT+230101";
    h.typeWord = "Part";
    h.startUpPath = "Tessa Default";
    h.designation = "1234L+002+SHAFT+230101";
    h.projectDir = "/p";
    h.loadMethod = "InNewWindow";
    // The arguments run from year down to second, and their values all differ so that a swapped
    // pair shows.
    h.stamp = handBackStamp(2024, 3, 5, 7, 8, 9);
    h.userName = "anna";
    h.comment = {"new", ""};
    h.oldComment = {"old"};
    struct Case {
        Mode mode;
        const char* argument1;
        Lines lines;
    };
    const std::string line1 = "Part;;Tessa Default;1234L+002+SHAFT+230101;/p;InNewWindow";
    const Case cases[] = {
        {Mode::Blankora,
         "Blankora",
         {line1, "05.03.2024 07:08:09 - anna - Blankora", "new", "", "old"}},
        {Mode::Unnamed, "", {line1, "05.03.2024 07:08:09 - anna - ", "new", "", "old"}},
        {Mode::Twinnel,
         "Twinnel",
         {line1, "05.03.2024 07:08:09 - anna - Twinnel", "was:1234L+001+SHAFT+230101", "new", "",
          "old"}},
        {Mode::Keepwise,
         "Keepwise",
         {line1, "05.03.2024 07:08:09 - anna - Migrated", "was:1234L+001+SHAFT+230101", "new", ""}},
    };
    for (const Case& c : cases) {
        h.mode = c.mode;
        h.argument1 = c.argument1;
        EXPECT_EQ(acceptedLines(h), c.lines) << c.argument1;
    }
}
