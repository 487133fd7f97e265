#include "myfunctions/fields.h"

#include <gtest/gtest.h>

using namespace MyFunctions;

namespace {
// A record of 14 fields: f0;...;f13
const std::string kFull = "f0;f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;f12;f13";
}  // namespace

TEST(Fields, GetFieldTable) {
    struct Case {
        std::string rec;
        int index;
        std::string expected;
    } cases[] = {
        {"a;b;c", 0, "a"},  {"a;b;c", 2, "c"}, {"a;b;c", 3, ""},      {"a;;c", 1, ""},
        {"", 0, ""},        {"", 5, ""},       {"whole", 0, "whole"}, {"a;b;c", -1, ""},
        {kFull, 13, "f13"}, {kFull, 14, ""},   {"a;b;", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.rec, c.index), c.expected) << c.rec << " #" << c.index;
    EXPECT_EQ(GetFieldSep("a|b|c", '|', 1), "b");
    EXPECT_EQ(GetFieldSep("a;b", '|', 0), "a;b");
    EXPECT_EQ(CountChar(';', "a;b;c"), 2);
    EXPECT_EQ(CountChar(';', ""), 0);
}

TEST(Fields, SetFieldTable) {
    struct Case {
        std::string rec;
        int index;
        std::string value;
        std::string expected;
    } cases[] = {
        {"a;b;c", 1, "X", "a;X;c"},
        {"a;b;c", 0, "X", "X;b;c"},
        {"a;;c", 1, "X", "a;X;c"},
        // The last field of a short record is replaced, not pushed behind the new value.
        {"a;b;c", 2, "X", "a;b;X"},
        // Missing fields are added empty up to the index.
        {"a", 2, "X", "a;;X"},
        {kFull, 13, "N", "f0;f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;f12;N"},
        {kFull, 5, "N", "f0;f1;f2;f3;f4;N;f6;f7;f8;f9;f10;f11;f12;f13"},
        // Index 13 ends the record, whatever followed.
        {kFull + ";tag", 13, "N", "f0;f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;f12;N"},
        {"a;b;c", 1, "", "a;;c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetField(c.rec, c.index, c.value), c.expected) << c.rec << " #" << c.index;
    EXPECT_EQ(SetFieldSep("a~b~c", '~', 1, "X"), "a~X~c");
    // What SetField writes, GetField reads back, and the other fields stay.
    for (int i = 0; i <= 13; ++i) {
        std::string rec = SetField(kFull, i, "new");
        for (int j = 0; j <= 13; ++j)
            EXPECT_EQ(GetField(rec, j), i == j ? "new" : "f" + std::to_string(j));
    }
}

TEST(Fields, TailFromField13) {
    EXPECT_EQ(TailFromField13(kFull + ";[ROW-ID7]", ';'), "f13;[ROW-ID7]");
    // The text of field 13 also stands earlier: the tail starts there.
    std::string early = "a;b;xTAGx;3;4;5;6;7;8;9;10;11;12;TAG;rest";
    EXPECT_EQ(TailFromField13(early, ';'), "TAGx;3;4;5;6;7;8;9;10;11;12;TAG;rest");
    EXPECT_EQ(TailFromField13("a;b;c", ';'), "a;b;c");
    EXPECT_EQ(TailFromField13("0;1;2;3;4;5;6;7;8;9;10;11;12;", ';'),
              "0;1;2;3;4;5;6;7;8;9;10;11;12;");
}
