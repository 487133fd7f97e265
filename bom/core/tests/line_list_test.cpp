// The line list against a list of strings: random edits, views held across them, compaction.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bom/line_list.h"

using namespace bom;

namespace {

std::string randomText(std::mt19937& random, size_t maxSize) {
    std::string text(std::uniform_int_distribution<size_t>(0, maxSize)(random), ' ');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

}  // namespace

// Random set/insert/erase/push_back give the lines a list of strings gives, and views taken before
// the edits still show their text after them (the text of a line changed or erased included),
// until the list compacts. Compaction keeps the lines and drops the text no line uses.
TEST(LineList, EditsAsAListOfStringsAndViewsStayValid) {
    std::mt19937 random(3);
    LineList list{"BOM", "", "a;b;c"};
    std::vector<std::string> model{"BOM", "", "a;b;c"};
    struct Held {
        std::string_view view;
        std::string text;
    };
    std::vector<Held> held;
    size_t compactions = 0;
    for (int step = 0; step < 20000; ++step) {
        // Texts of up to 5 KB now and then: some go into blocks of their own.
        const size_t maxSize = step % 500 == 0 ? 5000 : 120;
        const size_t at = model.empty() ? 0 : random() % model.size();
        switch (random() % 5) {
            case 0:
            case 1:
                if (model.empty()) break;
                {
                    std::string text = randomText(random, maxSize);
                    list.set(at, text);
                    model[at] = text;
                }
                break;
            case 2: {
                std::string text = randomText(random, maxSize);
                list.insert(at, text);
                model.insert(model.begin() + static_cast<long>(at), text);
                break;
            }
            case 3:
                if (model.size() < 2) break;
                list.erase(at);
                model.erase(model.begin() + static_cast<long>(at));
                break;
            case 4: {
                // A part of another line of the list itself.
                std::string text =
                    model.empty() ? std::string("x") : model[at].substr(0, model[at].size() / 2);
                list.push_back(model.empty() ? std::string_view("x")
                                             : list[at].substr(0, list[at].size() / 2));
                model.push_back(text);
                break;
            }
        }
        if (!model.empty() && random() % 4 == 0) {
            const size_t line = random() % model.size();
            held.push_back({list[line], model[line]});
        }
        if (step % 1000 == 999) {
            for (const Held& h : held)
                ASSERT_EQ(h.view, h.text) << "step " << step;
            held.clear();
            const size_t unused = list.unusedBytes();
            list.compactIfWasteful();
            if (list.unusedBytes() < unused) {
                ++compactions;
                EXPECT_EQ(list.unusedBytes(), 0u);
            }
        }
        ASSERT_EQ(list.size(), model.size());
    }
    EXPECT_TRUE(list == model);
    EXPECT_GT(compactions, 0u);
    size_t bytes = 0;
    for (const std::string& line : model)
        bytes += line.size();
    list.compact();
    EXPECT_EQ(list.textBytes(), bytes);
    EXPECT_EQ(list.strings(), model);

    // Copies and moves keep the lines; a copy holds no unused text.
    list.set(0, "changed");
    model[0] = "changed";
    LineList copy = list;
    EXPECT_TRUE(copy == model);
    EXPECT_EQ(copy.unusedBytes(), 0u);
    LineList moved = std::move(copy);
    EXPECT_TRUE(moved == model);
    EXPECT_TRUE(copy.empty());
}

TEST(LineList, OutOfRangeAndEmptyLines) {
    LineList list;
    EXPECT_THROW(list.set(0, "x"), std::out_of_range);
    EXPECT_THROW(list.erase(0), std::out_of_range);
    EXPECT_THROW(list.insert(1, "x"), std::out_of_range);
    EXPECT_THROW((void)list.at(0), std::out_of_range);
    list.insert(0, "");
    list.push_back("last");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), "");
    EXPECT_EQ(list.back(), "last");
    std::vector<std::string> seen(list.begin(), list.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"", "last"}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.textBytes(), 0u);
}

// Lines longer than a block of appended text get blocks of their own, beside short lines in the
// shared blocks; a first text too large for the places is refused.
TEST(LineList, LinesLongerThanABlockAndTheTextLimit) {
    const std::string longLine(3 << 20, 'l'), longer(5 << 19, 'm');
    LineList list{"BOM", "short"};
    std::vector<std::string> model{"BOM", "short"};
    list.push_back(longLine);
    model.push_back(longLine);
    for (int i = 0; i < 3; ++i) {
        list.push_back("after " + std::to_string(i));
        model.push_back("after " + std::to_string(i));
    }
    const std::string_view held = list[2];
    list.set(1, longer);
    model[1] = longer;
    list.insert(0, list[4].substr(0, 3));
    model.insert(model.begin(), "aft");
    EXPECT_EQ(held, longLine);
    EXPECT_TRUE(list == model);
    list.compact();
    EXPECT_TRUE(list == model);
    EXPECT_THROW(list.adopt(nullptr, LineList::kMaxText, {}), std::length_error);
    EXPECT_TRUE(list == model);
}
