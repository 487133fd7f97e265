/*
 * Converts number text to doubles and back through std::from_chars and std::to_chars, which ignore
 * the locale, so a decimal comma is handled purely by swapping characters before reading or after
 * writing. Rounding works on the value and formatting on its text, as separate steps, and no
 * function keeps state between calls.
 */
#include "substro_numbers.h"

#include <charconv>
#include <cmath>

#include "myfunctions/lists.h"

namespace substro {

std::string commaToPoint(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == ',') c = '.';
    return result;
}

std::optional<double> readNumber(std::string_view text) {
    const std::string point = commaToPoint(text);
    // The front() calls below need at least one character left after trimming, so they rely on
    // this check turning away empty text.
    if (!MyFunctions::IsFloat(point, '.')) return std::nullopt;
    std::string_view s = point;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    const bool negative = s.front() == '-';
    if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
    double value = 0;
    // from_chars is free of the locale, unlike strtod under a German desktop.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be consumed, and a value beyond the range of double, such as "1e999", is
    // refused as well.
    if (end != s.data() + s.size() || ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string formatGeneral(double value) {
    if (value == 0) return "0";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // "1.5e-06" -> "1.5E-6", "1e+20" -> "1E20"
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    // The exponent arrives with a sign and at least two digits, so "-06" loses its sign here and
    // its leading zero next, leaving "6".
    exponent.erase(0, 1);
    exponent.erase(0, exponent.find_first_not_of('0'));
    return text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
}

double roundToDecimals(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const long double scaled = static_cast<long double>(value) * scale;
    // For 2.675 at two places, 267.4999... snaps to 267.5, which then rounds to the even 268 and
    // gives 2.68.
    const long double snapped = std::nearbyintl(scaled * 1000000) / 1000000;
    // The default rounding mode (to nearest, ties to even) is never changed in the suite.
    const double rounded = std::nearbyint(static_cast<double>(snapped)) / scale;
    // Turns a negative zero, as from -0.04 at one place, into plain 0.
    return rounded == 0 ? 0.0 : rounded;
}

std::string withDecimalSeparator(std::string_view text, char separator) {
    std::string result(text);
    if (separator == ',')
        for (char& c : result)
            if (c == '.') c = ',';
    return result;
}

}  // namespace substro
