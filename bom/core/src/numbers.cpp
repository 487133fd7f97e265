/*
 * Converts text to numbers and back, and rounds values. Decimal text is checked for its shape
 * before the library converts it, and parseNumber throws where tryParseNumber returns nothing.
 * Only a point is accepted as decimal sign, so text with a decimal comma has to pass through
 * commaToPoint first.
 */
#include "bom/numbers.h"

#include <charconv>
#include <cmath>

namespace bom {
namespace {

// Only spaces are trimmed; a tab stays and makes the number invalid.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the shape [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool wellFormedNumber(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "" do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<double> tryParseNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    // Also keeps out "inf" and "nan", which from_chars would take, and ensures that s is not empty
    // for front() below.
    if (!wellFormedNumber(s)) return std::nullopt;
    bool negative = s.front() == '-';
    // from_chars rejects a leading '+', so the sign is taken off here and applied at the end.
    if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

double parseNumber(std::string_view text) {
    if (auto value = tryParseNumber(text)) return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

// Blanks are skipped in front only: " 42" gives 42, "42 " throws. The magnitude is read without
// its sign, so the range is the same on both sides of zero.
long long parseInteger(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The digit check stops a second sign: from_chars would read the "-5" left over from "--5".
    if (s.empty() || !isDigit(s.front()) || ec != std::errc() || end != s.data() + s.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return negative ? -value : value;
}

std::string formatGeneral(double value) {
    // Negative zero also lands here, and so never appears as "-0".
    if (value == 0) return "0";
    char buffer[64];
    // to_chars is free of the locale, unlike printf.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // "1.5E-06" -> "1.5E-6", "1E+20" -> "1E20"
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    // to_chars puts a sign before every exponent and pads it to two digits, so the first character
    // is the sign: "-06" becomes "6" with negative set.
    bool negative = exponent.front() == '-';
    exponent.erase(0, 1);
    exponent.erase(0, exponent.find_first_not_of('0'));
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

double roundHalfEven(double value) {
    // The default rounding mode (to nearest, ties to even) is never changed in the suite.
    return std::nearbyint(value);
}

// Snapping the tenths to six decimals first lets a value just off a tie count as one:
// 0.34999999999 gives 3.4999999999 tenths, snapped to 3.5, rounded to the even 4, so 0.4 and not
// 0.3.
double roundToOneDecimal(long double value) {
    long double tenths = value * 10;
    long double snapped = std::nearbyintl(tenths * 1000000) / 1000000;
    double rounded = roundHalfEven(static_cast<double>(snapped)) / 10;
    // Turns negative zero into plain zero, as for -0.04.
    return rounded == 0 ? 0.0 : rounded;
}

std::string commaToPoint(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == ',') c = '.';
    return result;
}

}  // namespace bom
