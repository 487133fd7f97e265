/*
 * Checks how IniFile finds, changes, saves and reloads entries, and how the text_lines routines
 * beneath it split bytes into lines and compare names. Lines pass through setLines and save to
 * bytes on disk, and a second object loads them again, so look-ups run on what the file really
 * holds. In memory the text is UTF-8, while the saved bytes are in a single-byte encoding.
 */
#include "myfunctions/ini_file.h"

#include <gtest/gtest.h>

#include "myfunctions/text_lines.h"
#include "testing/scratch.h"

using MyFunctions::IniFile;
using testing_support::Scratch;

TEST(IniFile, NamesIgnoreCaseAndBlanksUnknownLinesStay) {
    Scratch scratch;
    IniFile ini;
    ini.setLines({"; note", "[Other]", "x=1", "",
                  "[Gr\xC3\xB6\xC3\x9F"
                  "e]",
                  " Width = 800 ", "no equals sign", "", "[Last]"});
    ASSERT_TRUE(ini.save(scratch.path("b.ini")));
    // The two UTF-8 bytes C3 B6 become the single byte F6 and C3 9F becomes DF; the blanks in "
    // Width = 800 " and the line without an equals sign are written as they stand.
    EXPECT_EQ(Scratch::read(scratch.path("b.ini")),
              "; note\r\n[Other]\r\nx=1\r\n\r\n[Gr\xF6\xDF"
              "e]\r\n Width = 800 \r\nno equals sign\r\n\r\n[Last]\r\n");

    IniFile read;
    ASSERT_TRUE(read.load(scratch.path("b.ini")));
    // Ignoring case must reach beyond ASCII: the stored C3 B6 has to match C3 96. The blanks
    // around the key and the value are dropped for the answer.
    EXPECT_EQ(read.value("GR\xC3\x96\xC3\x9F"
                         "E",
                         "width"),
              "800");
    EXPECT_EQ(read.value("other", "X"), "1");
    EXPECT_EQ(read.value("Last", "x"), std::nullopt);
    EXPECT_EQ(read.readString("Missing", "x", "d"), "d");

    // A new key goes after the section's last entry, before the blank line that ends it; a new
    // section at the end; an existing key is replaced in place.
    read.setValue("Other", "y", "2");
    // The replaced line takes the caller's spelling, so "x=1" becomes "X=3", while the header
    // stays "[Other]".
    read.setValue("other", "X", "3");
    read.setValue("New", "k", "v");
    EXPECT_EQ(read.lines(), (std::vector<std::string>{"; note", "[Other]", "X=3", "y=2", "",
                                                      "[Gr\xC3\xB6\xC3\x9F"
                                                      "e]",
                                                      " Width = 800 ", "no equals sign", "",
                                                      "[Last]", "[New]", "k=v"}));
}

TEST(IniFile, IntegersAndMissingFiles) {
    Scratch scratch;
    IniFile ini;
    std::string error;
    EXPECT_FALSE(ini.load(scratch.path("none.ini"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ini.lines().empty());
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"12", 12}, {" -7 ", -7},       {"", 5}, {"1.5", 5}, {"12a", 5},
                 {"x", 5},   {"99999999999", 5}, {"0", 0}};
    // The whole text must be a number that fits an int: "1.5" and "12a" give the default 5, not 1
    // or 12, and 99999999999 is too large for 32 bits.
    for (const Case& c : cases) {
        ini.setLines({"[S]", std::string("K=") + c.text});
        EXPECT_EQ(ini.readInteger("S", "K", 5), c.expected) << c.text;
    }
    EXPECT_EQ(ini.readInteger("S", "Other", 9), 9);
}

TEST(TextLines, EveryLineEndAndALastLineWithoutOne) {
    EXPECT_EQ(MyFunctions::LinesFromBytes("a\r\nb\nc\rd"),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    // A line end closes a line and opens none: two ends give two lines, with no third empty one.
    EXPECT_EQ(MyFunctions::LinesFromBytes("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    // A lone E4 is not valid UTF-8, so it is read as a single-byte character.
    EXPECT_EQ(MyFunctions::LinesFromBytes("\xE4"), (std::vector<std::string>{"\xC3\xA4"}));
    EXPECT_TRUE(MyFunctions::SameTextIgnoringCase("\xC3\x84rger", "\xC3\xA4RGER"));
    EXPECT_FALSE(MyFunctions::SameTextIgnoringCase("a", "ab"));
}
