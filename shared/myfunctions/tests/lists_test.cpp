#include "myfunctions/lists.h"

#include <gtest/gtest.h>

using namespace MyFunctions;

TEST(Lists, RemoveDuplicatesKeepsFirstOccurrencesInOrder) {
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
    for (const auto& c : cases)
        EXPECT_EQ(IsFloat(c.text, c.separator), c.expected) << c.text << " " << c.separator;
}
