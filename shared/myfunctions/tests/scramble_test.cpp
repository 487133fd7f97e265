/*
 * Checks the scrambled text format and the routines that read and write it as files. ScrambleText
 * makes a three-character header, a body and, where there is room, filler up to the wanted length;
 * UnscrambleText must recover the text whatever random choices were made. The file tests build
 * their input with ScrambleFileContent, then check what IsScrambledFile answers and what
 * UnscrambleFile writes. Some failures arrive as plain messages, which MessageCatcher collects,
 * others as FileError.
 */
#include "myfunctions/scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/codepage.h"
#include "testing/scratch.h"

using namespace MyFunctions;
using testing_support::Scratch;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Collects plain messages instead of printing them.
struct MessageCatcher {
    // The handler keeps a pointer to this object, so the catcher must stay in place while it is
    // set. The destructor removes the handler before the message list goes. Use one at a time: the
    // end of an inner catcher would also leave an outer one without messages.
    MessageCatcher() {
        SetPlainMessageHandler([this](const std::string& m) { messages.push_back(m); });
    }
    ~MessageCatcher() { SetPlainMessageHandler(nullptr); }
    std::vector<std::string> messages;
};

}  // namespace

TEST(Scramble, RoundTripOverRandomTexts) {
    // The fixed seed gives the same texts in each run, while ScrambleText adds random choices of
    // its own.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        int length = std::uniform_int_distribution<int>(0, 300)(rng);
        std::u32string text;
        // Codes 0 to 455 take in NUL, control characters and letters beyond one byte; a length of
        // 0 tests the empty text.
        for (int i = 0; i < length; ++i)
            text += static_cast<char32_t>(std::uniform_int_distribution<int>(0, 455)(rng));
        std::string utf8 = platform::codePointsToUtf8(text);
        // 20 is too short for most of the texts, 200 fits some of them, and 999 is the largest
        // length allowed.
        for (int total : {20, 200, 999}) {
            std::string scrambled = ScrambleText(utf8, total);
            ASSERT_EQ(UnscrambleText(scrambled), utf8) << "round " << round << " total " << total;
            std::u32string chars = platform::utf8ToCodePoints(scrambled);
            // No blank, control character, DEL or code from 128 to 159 may appear, so a scrambled
            // text contains no line break and stays on one line.
            for (char32_t c : chars)
                ASSERT_TRUE(c > 32 && c != 127 && (c < 128 || c > 159)) << int(c);
        }
    }
}

TEST(Scramble, LengthAndHeader) {
    // A short text fits into 20 characters: padded to exactly 20.
    std::string shortLine = ScrambleText("ab", 20);
    // The 20 characters are counted as code points, not bytes: 3 for the header and 17 for body
    // and filler.
    EXPECT_EQ(platform::utf8ToCodePoints(shortLine).size(), 20u);
    // A text whose body needs more than 17 characters: longer, header "000", still readable.
    std::string longLine = ScrambleText("a much longer secret text", 20);
    std::u32string chars = platform::utf8ToCodePoints(longLine);
    EXPECT_GT(chars.size(), 20u);
    // Header digits are stored as letters: '0' is code 48 and 'a' is 97, so "000" appears as
    // "aaa".
    EXPECT_EQ(platform::codePointsToUtf8(chars.substr(0, 3)), "aaa");  // '0' shifted up
    EXPECT_EQ(UnscrambleText(longLine), "a much longer secret text");
    // An empty text still has a body and unscrambles to nothing.
    std::string empty = ScrambleText("", 0);
    EXPECT_GT(platform::utf8ToCodePoints(empty).size(), 3u);
    EXPECT_EQ(UnscrambleText(empty), "");
    // Random: the same text scrambles differently.
    EXPECT_NE(ScrambleText("password", 20), ScrambleText("password", 20));
    // Two characters are fewer than the header needs, so the answer is empty.
    EXPECT_EQ(UnscrambleText("ab"), "");
}

TEST(Scramble, OversizeTotalShowsMessageAndStillWorks) {
    MessageCatcher catcher;
    // A length above 999 does not fit the three header digits: 1200 is reported and cut to 999,
    // and the text still comes back.
    std::string line = ScrambleText("x", 1200);
    EXPECT_EQ(catcher.messages, std::vector<std::string>{"EndLaenge max. = 999"});
    EXPECT_EQ(platform::utf8ToCodePoints(line).size(), 999u);
    EXPECT_EQ(UnscrambleText(line), "x");
}

TEST(Scramble, CodesAboveTheSafeRangeSurvive) {
    std::string text = platform::codePointsToUtf8(U"\u03A9\u0300z\u2022");  // 937, 768, 'z', 8226
    // Codes up to 999 survive; above that the format has no room and gives '?'.
    EXPECT_EQ(UnscrambleText(ScrambleText(text, 20)),
              platform::codePointsToUtf8(U"\u03A9\u0300z?"));
}

TEST(Scramble, IsScrambledFileTable) {
    Scratch scratch;
    struct Case {
        std::string content;
        bool expected;
    } cases[] = {
        {kBom + "@#abc", true},
        {"@#abc", false},  // no byte-order mark
        {"", false},
        {kBom + "x@#", false},
        {"Sub CATMain()\r\n' @# in a comment\r\n", false},
        {"abc@#", true},  // only the position counts
    };
    // Each case overwrites the same file. What counts is "@#" right after the first three bytes,
    // and "abc@#" shows that these need not be a byte-order mark.
    for (const auto& c : cases) {
        auto file = scratch.write("m.CATScript", c.content);
        EXPECT_EQ(IsScrambledFile(file), c.expected) << c.content;
    }
    // A missing file throws here, whereas UnscrambleFile reports a missing source by message.
    EXPECT_THROW(IsScrambledFile(scratch.path("missing.CATScript")), FileError);
}

TEST(Scramble, UnscrambleFileWritesCodePageWithCrLf) {
    Scratch scratch;
    std::string plain = "Sub CATMain()\n  MsgBox \"Größe: 5 °\" ' 中\n\nEnd Sub";
    auto source = scratch.write("m.CATScript", ScrambleFileContent(plain));
    ASSERT_TRUE(IsScrambledFile(source));
    auto target = scratch.temp() / "tmp.catscript";
    UnscrambleFile(source, target);
    // The source has bare LF and no end on its last line; the result has CR LF after every line.
    // The letters become single bytes, such as F6 and DF, and the character outside the code page
    // becomes '?'.
    EXPECT_EQ(Scratch::read(target),
              "Sub CATMain()\r\n  MsgBox \"Gr\xF6\xDF"
              "e: 5 \xB0\" ' ?\r\n\r\nEnd Sub\r\n");
}

TEST(Scramble, UnscrambleFileMessages) {
    Scratch scratch;
    MessageCatcher catcher;
    auto target = scratch.path("out.catscript");
    UnscrambleFile(scratch.path("none.CATScript"), target);
    auto plainMacro = scratch.write("plain.CATScript", "Sub CATMain()\r\nEnd Sub\r\n");
    UnscrambleFile(plainMacro, target);
    auto emptyMacro = scratch.write("empty.CATScript", "");
    UnscrambleFile(emptyMacro, target);
    // Stops the test if a message is missing, since the lines below index the list. The messages
    // come in the order of the three calls.
    ASSERT_EQ(catcher.messages.size(), 3u);
    EXPECT_EQ(catcher.messages[0],
              "File \"" + scratch.path("none.CATScript").string() + "\" does not exist");
    EXPECT_EQ(catcher.messages[1], "File is not encrypted");
    EXPECT_EQ(catcher.messages[2], "File is not encrypted");
    // None of the refused sources may leave a target file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(Scramble, UnscrambleFileWithoutByteOrderMarkAndInPlace) {
    Scratch scratch;
    // "@#" without a byte-order mark: not a scrambled file for the check, yet it unscrambles.
    std::string scrambled = ScrambleFileContent("x = 1").substr(kBom.size());
    auto source = scratch.write("m.CATScript", scrambled);
    EXPECT_FALSE(IsScrambledFile(source));
    // An empty target means that the source itself is overwritten with the plain text.
    UnscrambleFile(source, "");
    EXPECT_EQ(Scratch::read(source), "x = 1\r\n");
}

TEST(Scramble, UnwritableTargetThrows) {
    Scratch scratch;
    auto source = scratch.write("m.CATScript", ScrambleFileContent("x"));
    // A target that cannot be written throws, so the caller cannot miss that no plain file was
    // made.
    EXPECT_THROW(UnscrambleFile(source, scratch.path("no/such/folder/tmp.catscript")), FileError);
}

TEST(Scramble, HeaderZeroKeepsWholeRestAsBody) {
    // Build a line by hand: header "000", then a body without filler.
    std::string line = ScrambleText("abc", 0);
    std::u32string chars = platform::utf8ToCodePoints(line);
    // A wanted length of 0 is shorter than any body, so no filler is added. The header "000" then
    // tells the reader to take everything after the first three characters as body.
    ASSERT_EQ(platform::codePointsToUtf8(chars.substr(0, 3)), "aaa");
    EXPECT_EQ(UnscrambleText(line), "abc");
}
