/*
 * Checks the number readers by both the value they give and the place where they stop, with a null
 * pointer meaning that nothing was read. Floats are tried on a table of hand-picked spellings and
 * then compared with std::from_chars on a large set of generated decimals. The last test repeats a
 * read while a comma is the decimal separator.
 */
#include "meshview/formats/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

using namespace meshview;

TEST(Numbers, FloatsReadLikePercentF) {
    struct Case {
        const char* text;
        bool read;
        float value;
        // Counts from the start of the text, leading blanks included: two blanks and "-2.25e1"
        // make 9.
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
        // No case expects 99, so a reader that reports success without storing a value is caught.
        float value = 99;
        const char* end = c.text + std::strlen(c.text);
        const char* stop = ParseFloat(c.text, end, value);
        ASSERT_EQ(stop != nullptr, c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(stop - c.text), c.used) << c.text;
    }
    // NaN is unequal even to itself, so the table's EXPECT_EQ could not check it.
    float nan = 0;
    EXPECT_TRUE(ParseFloat("nan", "nan" + 3, nan) && std::isnan(nan));
}

// The decimal forms read without from_chars give the same float, bit for bit, and stop at the same
// character as from_chars: printed floats of every magnitude, decimals just beside the halfway
// points between two floats, and digit strings of any length with any exponent.
TEST(Numbers, DecimalsReadBitForBitAsFromChars) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    auto check = [](const std::string& text) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        const bool negative = text[0] == '-';
        float expected = 0;
        auto [next, error] = std::from_chars(begin + negative, end, expected);
        if (error != std::errc()) return;  // out of range: read by another way
        if (negative) expected = -expected;
        float value = 0;
        const char* stop = ParseFloat(begin, end, value);
        // A failed ASSERT leaves only this lambda; the loops go on with their next text.
        ASSERT_EQ(stop, next) << text;
        // The bits are compared because == would take -0 and 0 for equal.
        uint32_t a, b;
        std::memcpy(&a, &value, 4);
        std::memcpy(&b, &expected, 4);
        ASSERT_EQ(a, b) << text;
    };
    char buffer[128];
    const char* formats[] = {"%.8e", "%.9g", "%g", "%.3f", "%.6f", "%.12e", "%.17g", "%.8E x"};
    for (int i = 0; i < 200000; ++i) {
        float f;
        // Random bit patterns spread over all exponents, tiny floats included; infinities and NaNs
        // are drawn again.
        do {
            const uint32_t bits = uint32_t(random());
            std::memcpy(&f, &bits, 4);
        } while (!std::isfinite(f));
        const char* format = formats[i % 8];
        if (format[2] == 'f' && std::fabs(f) > 1e12f) continue;
        std::snprintf(buffer, sizeof(buffer), format, double(f));
        check(buffer);
        // A decimal close to the midway point between f and the next float.
        const double next = std::nextafter(f, std::numeric_limits<float>::infinity());
        // Exact in double: the midpoint of two neighbouring floats needs about one bit more than a
        // float's 24, and a double has 53.
        const double halfway = (double(f) + next) / 2;
        // Alternates every eight turns between 17 significant digits, which keep the double apart
        // from its neighbours, and nine, which usually land a little to one side of it.
        std::snprintf(buffer, sizeof(buffer), formats[(i / 8) % 2 ? 0 : 6], halfway);
        check(buffer);
        std::snprintf(buffer, sizeof(buffer), "%.*e", int(8 + i % 10), halfway);
        check(buffer);
    }
    for (int i = 0; i < 100000; ++i) {
        std::string text = i % 3 == 0 ? "-" : "";
        // A point equal to digits is never reached by the loop, which gives a text without a
        // decimal point; 0 gives one that starts with it.
        const int digits = 1 + int(random() % 22), point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += char('0' + random() % 10);
        }
        if (random() % 2)
            text += (random() % 2 ? "e" : "E") + std::to_string(int(random() % 61) - 30);
        check(text);
    }
    // Edge forms: exponents without digits, where reading stops before the e; 2^53 + 1, the first
    // whole number a double cannot hold; and 1e22 and 1e23, the last power of ten a double holds
    // exactly and the next one.
    for (const char* text : {"1e", "1e+", "1.e5", "0.0", "-0", "9007199254740993", "1e22", "1e23",
                             "123456789e-22", "00000000000000000001", "1e00005", "5.", ".5e-1"})
        check(text);
}

TEST(Numbers, IntegersReadLikePercentD) {
    int value = 0;
    const char* text = " -17/3";
    // Reading skips the blank and stops at the slash, at offset 4.
    EXPECT_EQ(ParseInt(text, text + 6, value), text + 4);
    EXPECT_EQ(value, -17);
    EXPECT_EQ(ParseInt("x", "x" + 1, value), nullptr);
    EXPECT_TRUE(ParseInt("99999999999", "99999999999" + 11, value));
    // A number too large for int still counts as read and gives the largest int.
    EXPECT_EQ(value, 2147483647);
}

TEST(Numbers, TheProcessLocaleHasNoSay) {
    // The environment of this test program switched to comma decimals.
    std::ostringstream stream;
    stream << 1.5;
    // Proves that the comma is in force; otherwise the read below would pass without showing
    // anything.
    EXPECT_EQ(stream.str(), "1,5");
    float value = 0;
    EXPECT_TRUE(ParseFloat("2.75", "2.75" + 4, value));
    EXPECT_EQ(value, 2.75f);
}
