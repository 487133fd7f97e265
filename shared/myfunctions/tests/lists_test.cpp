/*
 * Pins down three list and text helpers by tables of input and expected result. RemoveDuplicates
 * and UpdateRecentFolders change the vector they are given, so the tests pass a list and compare
 * it afterwards; IsFloat just answers for a text and a decimal separator.
 */
#include "myfunctions/lists.h"

#include <gtest/gtest.h>

using namespace MyFunctions;

TEST(Lists, RemoveDuplicatesKeepsFirstOccurrencesInOrder) {
    // The comparison is exact, so "B" stays beside "b", and an empty string counts as a value that
    // is kept once.
    std::vector<std::string> list{"b", "a", "B", "b", "", "a", "c", ""};
    RemoveDuplicates(list);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a", "B", "", "c"}));
}

TEST(Lists, IsFloat) {
    struct Case {
        const char* text;
        char separator;
        bool expected;
    } cases[] = {
        {"1.5", '.', true},    {"1,5", '.', false}, {"1,5", ',', true},  {"1.5", ',', false},
        {"-2", '.', true},     {"+.5", '.', true},  {"5.", '.', true},   {" 3e-2 ", '.', true},
        {"1E5", '.', true},    {"", '.', false},    {".", '.', false},   {"1e", '.', false},
        {"1.2.3", '.', false}, {"abc", '.', false}, {"1 2", '.', false}, {"--1", '.', false},
    };
    // A digit on one side of the separator is enough, outer blanks are allowed, and an exponent
    // mark needs digits after it.
    for (const auto& c : cases)
        EXPECT_EQ(IsFloat(c.text, c.separator), c.expected) << c.text << " " << c.separator;
}

TEST(RecentFolders, NewOnTopKnownKeepsItsPlaceAtMostEight) {
    using List = std::vector<std::string>;
    // Both ends are included: numbered(1, 8) is a full list of eight.
    auto numbered = [](int from, int to) {
        List list;
        for (int i = from; i <= to; ++i)
            list.push_back("/p/" + std::to_string(i));
        return list;
    };
    struct Case {
        List before;
        std::string folder;
        List after;
    } cases[] = {
        {{}, "/p/a", {"/p/a"}},
        {{"/p/1", "/p/2"}, "/p/a", {"/p/a", "/p/1", "/p/2"}},
        {{"/p/1", "/p/2", "/p/3"}, "/p/2", {"/p/1", "/p/2", "/p/3"}},  // known: keeps its place
        {numbered(1, 8), "/p/a",
         [&] {
             List l = numbered(1, 7);
             l.insert(l.begin(), "/p/a");
             return l;
         }()},  // the oldest goes
        {numbered(1, 10), "/p/9",
         [&] {  // only 8 are taken
             // "/p/9" is ninth of ten, beyond the eight that count, so it is treated as new: it
             // goes on top and "/p/8" drops out. "/p/3" in the next case lies within the eight and
             // stays where it is.
             List l = numbered(1, 7);
             l.insert(l.begin(), "/p/9");
             return l;
         }()},
        {numbered(1, 10), "/p/3", numbered(1, 8)},
        {{"/p/1"}, "", {"/p/1"}},
        {{"/p/A"}, "/p/a", {"/p/a", "/p/A"}},  // native paths: letter case counts
    };
    for (const Case& c : cases) {
        List list = c.before;
        MyFunctions::UpdateRecentFolders(list, c.folder);
        EXPECT_EQ(list, c.after) << c.folder;
    }
}
