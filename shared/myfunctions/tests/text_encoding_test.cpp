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

namespace {

std::string utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

// A file written back keeps the bytes of every line the program left alone, also where they are
// no valid text of the file's encoding; the first line changed and a line appended are written in
// the encoding. The lines read are those decodeLines gives without noting the bytes.
TEST(TextEncoding, UnchangedLinesAreWrittenBackAsTheyWereStored) {
    const std::string mark16 = "\xFF\xFE";
    const struct {
        const char* what;
        std::string first;  // the first line as stored, which is changed to "43"
        std::string rest;   // the lines after it, kept as they are
        std::string newFirst;
        std::string appended;  // "X;1" in the encoding, with CR LF
    } cases[] = {
        {"UTF-16, a lone high surrogate", mark16 + utf16(u"42\r\n"), utf16(u"A\xD800;1\r\nB;2\r\n"),
         utf16(u"43\r\n"), utf16(u"X;1\r\n")},
        {"UTF-16, a lone low surrogate before a line feed alone", mark16 + utf16(u"42\n"),
         utf16(u"\xDC00\nB;2\r\n"), utf16(u"43\r\n"), utf16(u"X;1\r\n")},
        {"UTF-16, line ends of every kind", mark16 + utf16(u"42\r"), utf16(u"A\nB\r\nC\r\n"),
         utf16(u"43\r\n"), utf16(u"X;1\r\n")},
        {"UTF-8, malformed bytes",
         "\xEF\xBB\xBF"
         "42\r\n",
         "A\xC3(;1\r\n\xFF\xFE;2\r\n", "43\r\n", "X;1\r\n"},
        {"code page, bytes it leaves undefined", "42\r\n", "\x81\x8D\x8F;1\n\x90\x9D;2\r\n",
         "43\r\n", "X;1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.first + c.rest;
        TextEncoding encoding{};
        StoredLines stored;
        std::vector<std::string> lines = decodeLines(bytes, &encoding, &stored);
        TextEncoding plainEncoding{};
        EXPECT_EQ(lines, decodeLines(bytes, &plainEncoding));
        EXPECT_EQ(encoding, plainEncoding);

        EXPECT_EQ(encodeLines(lines, encoding, stored), bytes);
        const std::string head = encodeText("", encoding);
        lines.front() = "43";
        EXPECT_EQ(encodeLines(lines, encoding, stored), head + c.newFirst + c.rest);
        lines.push_back("X;1");
        EXPECT_EQ(encodeLines(lines, encoding, stored), head + c.newFirst + c.rest + c.appended);
    }
}

// The last line without a line end keeps its bytes while it stays last, and gets a line end when
// a line follows it. Half a UTF-16 character at the end of the file is kept as long as nothing
// follows; a line after it would be read out of step, so the line before is then written anew.
TEST(TextEncoding, LastLineKeepsItsBytesUntilALineFollows) {
    const std::string mark16 = "\xFF\xFE";
    const struct {
        const char* what;
        std::string bytes;
        std::string appended;  // the bytes after appending "X"
    } cases[] = {
        {"no line end", "42\r\nA;1", "42\r\nA;1\r\nX\r\n"},
        {"UTF-16, no line end", mark16 + utf16(u"42\r\nA;1"),
         mark16 + utf16(u"42\r\nA;1\r\nX\r\n")},
        {"UTF-16, an odd last byte after the line end", mark16 + utf16(u"42\r\nA;1\r\n") + "Z",
         mark16 + utf16(u"42\r\nA;1\r\nX\r\n")},
        {"UTF-16, an odd last byte in the line", mark16 + utf16(u"42\r\nA;1") + "Z",
         mark16 + utf16(u"42\r\nA;1\r\nX\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextEncoding encoding{};
        StoredLines stored;
        std::vector<std::string> lines = decodeLines(c.bytes, &encoding, &stored);
        EXPECT_EQ(lines, (std::vector<std::string>{"42", "A;1"}));
        EXPECT_EQ(encodeLines(lines, encoding, stored), c.bytes);
        lines.push_back("X");
        EXPECT_EQ(encodeLines(lines, encoding, stored), c.appended);
    }
    // Lines noted in one encoding are not taken over into another.
    StoredLines stored;
    TextEncoding encoding{};
    const std::vector<std::string> lines = decodeLines("A\xFF\n", &encoding, &stored);
    EXPECT_EQ(encodeLines(lines, TextEncoding::Utf8Bom, stored),
              "\xEF\xBB\xBF"
              "A\xC3\xBF\r\n");
}
