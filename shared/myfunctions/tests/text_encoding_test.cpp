#include "myfunctions/text_encoding.h"

#include <gtest/gtest.h>

using namespace MyFunctions;

TEST(TextEncoding, LineBreaks) {
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
}

// Every encoding gives back the bytes it was read from, the 8-bit code page included (its five
// undefined bytes too).
TEST(TextEncoding, MarksDecideAndBytesComeBackUnchanged) {
    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes += static_cast<char>(b);
    const struct {
        std::string bytes;
        TextEncoding encoding;
        std::string utf8;
    } cases[] = {
        {"\xEF\xBB\xBF\xC3\xA4", TextEncoding::Utf8Bom, "\xC3\xA4"},
        {std::string("\xFF\xFE\xE4\x00", 4), TextEncoding::Utf16LeBom, "\xC3\xA4"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), TextEncoding::Utf16LeBom, "\xF0\x9F\x98\x80"},
        {"\xC4nderung \x80", TextEncoding::Ansi, "\xC3\x84nderung \xE2\x82\xAC"},
        {"plain", TextEncoding::Ansi, "plain"},
    };
    for (const auto& c : cases) {
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(decodeText(c.bytes, &found), c.utf8) << c.bytes;
        EXPECT_EQ(found, c.encoding) << c.bytes;
        EXPECT_EQ(encodeText(c.utf8, c.encoding), c.bytes);
    }
    EXPECT_EQ(encodeText(decodeText(allBytes), TextEncoding::Ansi), allBytes);
}

// Fed in blocks of any size, the lines are those of the whole text: line ends and marks split
// between blocks, text without a line feed, carriage returns alone.
TEST(TextEncoding, LinesFedInBlocksAreThoseOfTheWholeText) {
    const std::string texts[] = {
        "a;b\r\nc\r\n\r\nd",
        "\xEF\xBB\xBFGeh\xC3\xA4use\r\nx\n",
        "Geh\xE4use\r\nlast without end",
        "no line feed at all, only\rcarriage\rreturns\r",
        "\n\n\n",
        "",
    };
    for (const std::string& text : texts) {
        TextEncoding wholeEncoding{};
        const std::vector<std::string> whole = decodeLines(text, &wholeEncoding);
        for (size_t block : {size_t(1), size_t(2), size_t(3), size_t(7), text.size() + 1}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ": " << text);
            LineDecoder decoder;
            for (size_t at = 0; at < text.size(); at += block)
                decoder.feed(std::string_view(text).substr(at, block));
            TextEncoding encoding{};
            EXPECT_EQ(decoder.finish(&encoding), whole);
            EXPECT_EQ(encoding, wholeEncoding);
        }
    }
}
