#include "meshview/formats/text_scan.h"

#include <gtest/gtest.h>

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
