/*
 * Pins down how number texts are read, written and rounded. A table of accepted and refused texts
 * goes through tryParseNumber, while parseNumber and parseInteger have to throw ConversionError
 * for what they refuse. Rounding to one decimal is checked through the text formatGeneral gives,
 * so those checks rest on both functions. The process locale is the one state touched outside a
 * test, and it is put back.
 */
#include "bom/numbers.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace bom;

TEST(Numbers, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {" 12.5 ", true, 12.5}, {"-3", true, -3},     {"+.5", true, 0.5},
        {"1e3", true, 1000},  {"5.", true, 5},        {"1E-2", true, 0.01}, {" ", false, 0},
        {"", false, 0},       {"n/a", false, 0},      {"12,5", false, 0},   {"1.2.3", false, 0},
        {"12.5 g", false, 0}, {"e5", false, 0},       {"1e", false, 0},     {"0x10", false, 0},
        {"nan", false, 0},    {"inf", false, 0},
    };
    for (const auto& c : cases) {
        auto value = tryParseNumber(c.text);
        EXPECT_EQ(value.has_value(), c.ok) << c.text;
        // A missing value has already failed the check above; reading an empty optional here would
        // be undefined.
        if (c.ok && value) {
            EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
        }
    }
    EXPECT_THROW(parseNumber(" "), ConversionError);
    try {
        parseNumber("abc");
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(parseInteger("3"), 3);
    EXPECT_EQ(parseInteger(" -2"), -2);
    // Integers take a leading blank but no trailing one, unlike the " 12.5 " of the table.
    EXPECT_THROW(parseInteger("2 "), ConversionError);
    EXPECT_THROW(parseInteger("x"), ConversionError);
    EXPECT_THROW(parseInteger(""), ConversionError);
}

TEST(Numbers, DecimalPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the text behind the pointer.
    std::string saved = previous ? previous : "C";
    // Gives null where this locale is not installed; the checks are then skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(formatGeneral(37.5), "37.5");
        EXPECT_DOUBLE_EQ(parseNumber("12.5"), 12.5);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Numbers, GeneralFormat) {
    EXPECT_EQ(formatGeneral(37.5), "37.5");
    // The double sum is 0.30000000000000004; the noise in the last digits must not show.
    EXPECT_EQ(formatGeneral(0.1 + 0.2), "0.3");
    EXPECT_EQ(formatGeneral(3 * 12.5), "37.5");
    EXPECT_EQ(formatGeneral(0), "0");
    EXPECT_EQ(formatGeneral(-0.0), "0");
    EXPECT_EQ(formatGeneral(1200), "1200");
    EXPECT_EQ(formatGeneral(0.00785 * 1000), "7.85");
    EXPECT_EQ(formatGeneral(0.0001), "0.0001");
    EXPECT_EQ(formatGeneral(0.00001), "1E-5");
    EXPECT_EQ(formatGeneral(1e15), "1E15");
    EXPECT_EQ(formatGeneral(123456789012345.0), "123456789012345");
}

TEST(Numbers, RoundingHalfToEven) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
    // Three times 0.14 is 0.42 and rounds to 0.4; binary noise must not decide a tie.
    EXPECT_EQ(formatGeneral(roundToOneDecimal(0.14L + 0.14L + 0.14L)), "0.4");
    EXPECT_EQ(formatGeneral(roundToOneDecimal(0.05L + 0.1L)), "0.2");  // 0.15 -> 0.2
    EXPECT_EQ(formatGeneral(roundToOneDecimal(0.1L + 0.15L)), "0.2");  // 0.25 -> 0.2
    EXPECT_EQ(formatGeneral(roundToOneDecimal(0.35L)), "0.4");
    // An exact tie between .2 and .3 goes to the even digit 2.
    EXPECT_EQ(formatGeneral(roundToOneDecimal(1234567.25L)), "1234567.2");
}
