#include "meshview/formats/text_scan.h"
#include "meshview/formats/text_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <testing/scratch.h>
#include <unistd.h>

#include <random>
#include <string>

using namespace meshview;

namespace {

// Text from few characters, so that words and their parts turn up often, in every alignment.
std::string RandomText(std::mt19937& random, size_t length) {
    static const char kAlphabet[] = "outer lopvx\r\n\t";
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += kAlphabet[random() % (sizeof(kAlphabet) - 1)];
    return text;
}

}  // namespace

TEST(TextScan, FindsWordsAndLineEndsAsTheStandardSearchDoes) {
    std::mt19937 random(3);
    const std::string words[] = {"outer loop", "vertex", "ou", "o", "outer", "r l"};
    for (int round = 0; round < 20000; ++round) {
        std::string text = RandomText(random, random() % 120);
        if (random() % 3 == 0) {  // plant a word somewhere
            const std::string& word = words[random() % std::size(words)];
            text.insert(random() % (text.size() + 1), word);
        }
        for (const std::string& word : words)
            ASSERT_EQ(FindWord(text, word), std::string_view(text).find(word))
                << "word \"" << word << "\" in \"" << text << '"';
        for (size_t from = 0; from <= text.size(); from += 1 + random() % 7) {
            size_t expected = text.find_first_of("\r\n", from);
            const char* end = text.data() + text.size();
            const char* found = FindLineEnd(text.data() + from, end);
            ASSERT_EQ(found == end ? std::string::npos : size_t(found - text.data()), expected)
                << "from " << from << " in \"" << text << '"';
        }
    }
    EXPECT_EQ(FindWord("abc", ""), 0u);
    EXPECT_EQ(FindWord("", "a"), std::string_view::npos);
}

// Read piecewise from a file through windows of any size, the reads must be those of the whole
// text in memory: lines across windows, "\r\n" split between two windows, lines longer than a
// window and pieces of long lines.
TEST(TextScan, PiecewiseReadsEqualTheReadsOfTheWholeText) {
    testing_support::Scratch scratch;
    std::mt19937 random(5);
    for (int round = 0; round < 60; ++round) {
        std::string text;
        while (text.size() < 3000) {
            text += RandomText(random, random() % 12);
            if (random() % 50 == 0) text += std::string(150 + random() % 200, 'v');
            static const char* kEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
            text += kEnds[random() % 5];
        }
        if (round % 2) text.pop_back();  // a text that ends without a line end
        auto path = scratch.write("text.txt", text);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        cFirstError error;
        const stText inMemory{text.data(), -1, text.size(), &error};
        const stText inFile{nullptr, fd, text.size(), &error};
        const size_t start = round % 3 ? 0 : random() % text.size();
        for (size_t window :
             {size_t(1), size_t(2), size_t(7), size_t(16), size_t(100), size_t(1) << 18}) {
            cPieceReader expected(inMemory, start), actual(inFile, start, window);
            std::string_view a, b;
            for (;;) {
                const size_t lineA = expected.LineStart(), lineB = actual.LineStart();
                ASSERT_EQ(lineA, lineB) << "window " << window;
                const bool moreA = expected.Next(a), moreB = actual.Next(b);
                ASSERT_EQ(moreA, moreB) << "window " << window << " at " << lineA;
                if (!moreA) break;
                ASSERT_EQ(a, b) << "window " << window << " at " << lineA;
            }
        }
        ::close(fd);
        EXPECT_EQ(error.Get(), "");
    }
}
