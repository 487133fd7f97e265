/*
 * Checks the code page conversions from four sides: every single byte there and back, known pairs
 * of texts, malformed UTF-8, and random mixtures compared with a piecewise conversion. The last
 * guards the shortcut for ASCII runs, whose result must not depend on where a run starts or ends.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

// Includes the five undefined bytes, which survive only because both directions treat them as C1
// controls.
TEST(Codepage, RoundTripsEveryDefinedByte) {
    for (int b = 0; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(byte)), byte) << "byte " << b;
    }
}

TEST(Codepage, KnownCharacters) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"\xC3\x84nderung", "\xC4nderung"},  // Ä
        {"Stra\xC3\x9F"
         "e",
         "Stra\xDF"
         "e"},                     // ß
        {"\xE2\x82\xAC", "\x80"},  // €
        {"\xE2\x80\x9Equote\xE2\x80\x9C", "\x84quote\x93"},
        {"\xE4\xB8\xAD", "?"},      // a CJK character is outside the code page
        {"\xF0\x9F\x98\x80", "?"},  // so is an emoji
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        // A character replaced by '?' is lost, so those cases are checked in one direction only.
        if (std::string(c.cp1252) != "?") {
            EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
        }
    }
}

TEST(Codepage, MalformedUtf8KeepsItsBytes) {
    EXPECT_EQ(utf8ToCp1252("a\xC4z"), "a\xC4z");
    EXPECT_FALSE(isValidUtf8("a\xC4z"));
    EXPECT_TRUE(isValidUtf8("\xC3\x84"));
    // U+FFFD stands for the one bad byte, and the 'a' before it is kept.
    EXPECT_EQ(utf8ToCodePoints("a\xFF"), std::u32string(U"a\uFFFD"));
}

// ASCII runs are copied whole: the result is the same as converting the text piece by piece at
// every ASCII byte, on random text with runs of every length between other bytes.
TEST(Codepage, RunsConvertAsPieceByPiece) {
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 random(11);
    const std::string_view pieces[] = {
        "a",    "abcdefgh", "0123456789abcdef;", "\xE4", "\x80",
        "\x81", "\xC3\xA4", "\xE2\x82\xAC",      "\xC3", "\xF0\x9F\x98\x80",
        "\xFF"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int count = std::uniform_int_distribution<int>(0, 60)(random);
        for (int k = 0; k < count; ++k)
            text += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
        std::string toUtf8, toCp1252;
        for (size_t at = 0; at < text.size();) {
            size_t end = at + 1;
            // Bytes beyond ASCII stay together in one piece: cutting between C3 and A4 would make
            // two malformed bytes of one character.
            if (static_cast<unsigned char>(text[at]) >= 0x80)
                while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
                    ++end;
            std::string_view piece = std::string_view(text).substr(at, end - at);
            // Windows-1252 has one byte to a character, so this direction can be split anywhere.
            for (char byte : piece)
                toUtf8 += cp1252ToUtf8(std::string(1, byte));
            toCp1252 += utf8ToCp1252(piece);
            at = end;
        }
        ASSERT_EQ(cp1252ToUtf8(text), toUtf8);
        ASSERT_EQ(utf8ToCp1252(text), toCp1252);
    }
}
