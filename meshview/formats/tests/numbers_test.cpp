#include "meshview/formats/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

using namespace meshview;

TEST(Numbers, FloatsReadLikePercentF) {
    struct Case {
        const char* text;
        bool read;
        float value;
        size_t used;
    } cases[] = {
        {"1.5", true, 1.5f, 3},
        {"  -2.25e1 x", true, -22.5f, 9},
        {"+3", true, 3.0f, 2},
        {"-.5", true, -0.5f, 3},
        {"7.", true, 7.0f, 2},
        {"1e", true, 1.0f, 1},
        {"1,5", true, 1.0f, 1},
        {"1e40", true, std::numeric_limits<float>::infinity(), 4},
        {"-1e-50", true, -0.0f, 6},
        {"0x1p3", true, 8.0f, 5},
        {"inf", true, std::numeric_limits<float>::infinity(), 3},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"- 1", false, 0, 0},
        {"\t\r\n4", true, 4.0f, 4},
    };
    for (const Case& c : cases) {
        float value = 99;
        const char* end = c.text + std::strlen(c.text);
        const char* stop = ParseFloat(c.text, end, value);
        ASSERT_EQ(stop != nullptr, c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(stop - c.text), c.used) << c.text;
    }
    float nan = 0;
    EXPECT_TRUE(ParseFloat("nan", "nan" + 3, nan) && std::isnan(nan));
}

TEST(Numbers, IntegersReadLikePercentD) {
    int value = 0;
    const char* text = " -17/3";
    EXPECT_EQ(ParseInt(text, text + 6, value), text + 4);
    EXPECT_EQ(value, -17);
    EXPECT_EQ(ParseInt("x", "x" + 1, value), nullptr);
    EXPECT_TRUE(ParseInt("99999999999", "99999999999" + 11, value));
    EXPECT_EQ(value, 2147483647);
}

TEST(Numbers, TheProcessLocaleHasNoSay) {
    // The environment of this test program switched to comma decimals.
    std::ostringstream stream;
    stream << 1.5;
    EXPECT_EQ(stream.str(), "1,5");
    float value = 0;
    EXPECT_TRUE(ParseFloat("2.75", "2.75" + 4, value));
    EXPECT_EQ(value, 2.75f);
}
