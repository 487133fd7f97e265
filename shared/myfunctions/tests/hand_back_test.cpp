#include "myfunctions/hand_back.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "myfunctions/fields.h"
#include "testing/scratch.h"

using MyFunctions::HandBackFile;
using testing_support::Scratch;

TEST(HandBack, PathIsInTheTemporaryFolder) {
    Scratch scratch;
    EXPECT_EQ(MyFunctions::HandBackPath(), scratch.temp() / "hs.dat");
}

// Both forms a macro writes: the lines read as UTF-8 text, and written back as they came, with a
// changed field in the file's own encoding and CR LF after every line.
TEST(HandBack, EncodingsAndLineEndsRoundTrip) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        std::string changed;  // field 1 of line 1 set to "neu\xC3\xBC", then saved
    } cases[] = {
        {"ansi",
         "a;M\xFCller;x\r\nb;saved;\xE9\r\n",
         {"a;M\xC3\xBCller;x", "b;saved;\xC3\xA9"},
         "a;M\xFCller;x\r\nb;neu\xFC;\xE9\r\n"},
        {"utf-8",
         "\xEF\xBB\xBF"
         "a;M\xC3\xBCller\nb;saved;z",
         {"a;M\xC3\xBCller", "b;saved;z"},
         "\xEF\xBB\xBF"
         "a;M\xC3\xBCller\r\nb;neu\xC3\xBC;z\r\n"},
        {"bare cr and empty line", "a\rb;c\r\r", {"a", "b;c", ""}, "a\r\nb;neu\xFC\r\n\r\n"},
        {"undefined byte kept",
         "\x81;x\r\nb;x;y\r\n",
         {"\xC2\x81;x", "b;x;y"},
         "\x81;x\r\nb;neu\xFC;y\r\n"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        const auto file = scratch.write("hs.dat", c.bytes);
        HandBackFile hs;
        ASSERT_TRUE(hs.load(file)) << c.name;
        EXPECT_EQ(hs.lines(), c.lines) << c.name;
        hs.setField(1, 1, "neu\xC3\xBC");
        hs.setField(0, 0, hs.line(0).substr(0, hs.line(0).find(';')));  // the same: untouched
        ASSERT_TRUE(hs.save(file)) << c.name;
        EXPECT_EQ(Scratch::read(file), c.changed) << c.name;
    }
}

TEST(HandBack, UnchangedFileIsWrittenBackByteForByte) {
    Scratch scratch;
    const std::string bytes =
        "12345678+001+SHAFT.CATPart;modified;yes;none;05.03.2024;/p/a\r\n"
        "x\xE4.CATDrawing;saved;-;none;;/p/b\r\n";
    const auto file = scratch.write("hs.dat", bytes);
    HandBackFile hs;
    ASSERT_TRUE(hs.load(file));
    for (size_t i = 0; i < hs.size(); ++i)
        hs.setField(i, 1, MyFunctions::GetField(hs.line(i), 1));
    ASSERT_TRUE(hs.save(file));
    EXPECT_EQ(Scratch::read(file), bytes);
}

TEST(HandBack, MissingFileAndReplacedLines) {
    Scratch scratch;
    HandBackFile hs;
    std::string error;
    EXPECT_FALSE(hs.load(scratch.path("hs.dat"), &error));
    EXPECT_NE(error.find("hs.dat"), std::string::npos);
    EXPECT_TRUE(hs.empty());

    hs.setLines({"1;", "2;skip"});
    ASSERT_TRUE(hs.save(scratch.path("hs.dat")));
    EXPECT_EQ(Scratch::read(scratch.path("hs.dat")), "1;\r\n2;skip\r\n");
    hs.setLines({});
    ASSERT_TRUE(hs.save(scratch.path("hs.dat")));
    EXPECT_EQ(Scratch::read(scratch.path("hs.dat")), "");
    EXPECT_FALSE(hs.save(scratch.path("no/such/folder/hs.dat"), &error));
}

// A folder or a FIFO where the macro's file should be is refused with the reason, at once: the
// dialog can say so instead of aborting or waiting for a writer.
TEST(HandBack, WhatIsNoFileIsRefusedWithTheReason) {
    Scratch scratch;
    std::filesystem::create_directories(scratch.path("folder/hs.dat"));
    std::filesystem::create_directories(scratch.path("fifo"));
    ASSERT_EQ(::mkfifo(scratch.path("fifo/hs.dat").c_str(), 0600), 0);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"folder/hs.dat", "it is a folder, not a file"},
        {"fifo/hs.dat", "it is a FIFO, not a file"},
    };
    for (const auto& c : cases) {
        HandBackFile hs;
        std::string error;
        EXPECT_FALSE(hs.load(scratch.path(c.file), &error));
        EXPECT_EQ(error, "Cannot read " + scratch.path(c.file).string() + ": " + c.reason);
        EXPECT_TRUE(hs.empty());
    }
}
