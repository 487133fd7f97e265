#include "meshview/formats/numbers.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace meshview {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const char* at, const char* end, const char* word) {
    size_t n = std::strlen(word);
    if (size_t(end - at) < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(at[i]) != word[i]) return false;
    return true;
}

static_assert(std::endian::native == std::endian::little, "eight digits are read as one number");

// Whether the eight bytes (in memory order, little-endian) are all '0' to '9'.
bool AreEightDigits(uint64_t bytes) {
    return ((bytes & 0xF0F0F0F0F0F0F0F0ull) |
            (((bytes + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
           0x3333333333333333ull;
}

// The value of eight decimal digits, the first one the most significant: pairs, then fours,
// then the eight combined by multiplications that keep the partial values apart.
uint32_t EightDigitsValue(uint64_t bytes) {
    bytes -= 0x3030303030303030ull;
    bytes = bytes * 10 + (bytes >> 8);  // each even byte: a pair of digits
    const uint64_t pairs = 0x000000FF000000FFull;
    bytes = ((bytes & pairs) * 0x000F424000000064ull +  // 100, 1000000 << 32
             ((bytes >> 16) & pairs) * 0x0000271000000001ull) >>
            32;  // 1, 10000 << 32
    return uint32_t(bytes);
}

// The common decimal forms ("-1.23456789e+01", "0.5", "42") without from_chars: up to 19
// digits whose value is at most 2^53 and a decimal exponent within 22 of zero. The value and the
// ten's power are then exact doubles, so one multiplication or division rounds their product
// correctly to double. Rounding that double to float gives what rounding the decimal straight to
// float gives unless the double lies exactly halfway between two floats: then, and for every other
// form, none is returned and from_chars decides.
const char* ParseCommonDecimal(const char* at, const char* end, float& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t digits = 0;
    int count = 0, exponent = 0;
    const char* p = at;
    for (; p < end && unsigned(*p - '0') < 10; ++p, ++count)
        digits = digits * 10 + unsigned(*p - '0');
    if (p < end && *p == '.') {
        ++p;
        // Eight digits at once where there are (as printed by "%.8e"), then one by one.
        uint64_t eight;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), AreEightDigits(eight))) {
            digits = digits * 100000000 + EightDigitsValue(eight);
            p += 8, count += 8, exponent -= 8;
        }
        for (; p < end && unsigned(*p - '0') < 10; ++p, ++count, --exponent)
            digits = digits * 10 + unsigned(*p - '0');
    }
    if (count == 0 || count > 19) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool negative = false;
        if (e < end && (*e == '+' || *e == '-')) negative = *e++ == '-';
        // An exponent without digits is not part of the number.
        if (e < end && unsigned(*e - '0') < 10) {
            int written = 0, digitsOfExponent = 0;
            for (; e < end && unsigned(*e - '0') < 10; ++e)
                if (++digitsOfExponent <= 4) written = written * 10 + (*e - '0');
            if (digitsOfExponent > 4) return nullptr;
            exponent += negative ? -written : written;
            p = e;
        }
    }
    if (digits > (uint64_t(1) << 53) || exponent < -22 || exponent > 22) return nullptr;
    const double exact =
        exponent >= 0 ? double(digits) * kPowers[exponent] : double(digits) / kPowers[-exponent];
    uint64_t bits;
    std::memcpy(&bits, &exact, 8);
    // A double halfway between two floats has a one and 28 zeros below the float's last bit.
    if ((bits & 0x1FFFFFFF) == 0x10000000) return nullptr;
    value = float(exact);
    return p;
}

}  // namespace

const char* ParseFloat(const char* text, const char* end, float& value) {
    const char* at = text;
    while (at < end && IsSpace(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    const float sign = negative ? -1.0f : 1.0f;
    float parsed = 0;
    if (!(end - at >= 2 && at[0] == '0' && Lower(at[1]) == 'x'))  // hexadecimal: below
        if (const char* next = ParseCommonDecimal(at, end, parsed)) {
            value = sign * parsed;
            return next;
        }
    if (StartsWithNoCase(at, end, "inf")) {
        value = sign * std::numeric_limits<float>::infinity();
        return at + (StartsWithNoCase(at, end, "infinity") ? 8 : 3);
    }
    if (StartsWithNoCase(at, end, "nan")) {
        value = std::numeric_limits<float>::quiet_NaN();
        at += 3;
        if (at < end && *at == '(') {
            const char* close = at + 1;
            while (close < end &&
                   (std::isalnum(static_cast<unsigned char>(*close)) || *close == '_'))
                ++close;
            if (close < end && *close == ')') at = close + 1;
        }
        return at;
    }
    if (end - at >= 2 && at[0] == '0' && Lower(at[1]) == 'x') {
        double hex = 0;
        auto [next, error] = std::from_chars(at + 2, end, hex, std::chars_format::hex);
        if (error == std::errc()) {
            value = sign * float(hex);
            return next;
        }
        if (error == std::errc::result_out_of_range) {
            value = sign * std::numeric_limits<float>::infinity();
            return next;
        }
        value = sign * 0.0f;  // "0x" without hex digits reads as 0
        return at + 1;
    }
    // Unsigned here: the sign was taken above (from_chars does not accept '+').
    if (at < end && *at == '-') return nullptr;
    auto [next, error] = std::from_chars(at, end, parsed, std::chars_format::general);
    if (error == std::errc::invalid_argument) return nullptr;
    if (error == std::errc::result_out_of_range) {
        double wide = 0;
        auto result = std::from_chars(at, end, wide, std::chars_format::general);
        if (result.ec == std::errc()) {
            parsed = float(wide);  // beyond float's range: infinity or zero, as strtof gives
        } else {
            // Beyond double's range too: the exponent's sign tells which way.
            const char* e = at;
            while (e < next && Lower(*e) != 'e')
                ++e;
            parsed = (e + 1 < next && e[1] == '-') ? 0.0f : std::numeric_limits<float>::infinity();
        }
    }
    value = sign * parsed;
    return next;
}

const char* ParseInt(const char* text, const char* end, int& value) {
    const char* at = text;
    while (at < end && IsSpace(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    if (at >= end || *at < '0' || *at > '9') return nullptr;
    long long number = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        number = number * 10 + (*at - '0');
        if (number > (long long)INT_MAX + 1) number = (long long)INT_MAX + 1;
    }
    if (negative) number = -number;
    value = int(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
    return at;
}

}  // namespace meshview
