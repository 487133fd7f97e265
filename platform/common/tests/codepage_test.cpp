#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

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
        if (std::string(c.cp1252) != "?") {
            EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
        }
    }
}

TEST(Codepage, MalformedUtf8KeepsItsBytes) {
    EXPECT_EQ(utf8ToCp1252("a\xC4z"), "a\xC4z");
    EXPECT_FALSE(isValidUtf8("a\xC4z"));
    EXPECT_TRUE(isValidUtf8("\xC3\x84"));
    EXPECT_EQ(utf8ToCodePoints("a\xFF"), std::u32string(U"a\uFFFD"));
}
