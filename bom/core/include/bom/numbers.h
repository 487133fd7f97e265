#pragma once
// Numbers as the bill of materials reads and writes them: "." as decimal separator whatever the
// locale, the general format with up to 15 significant digits, rounding half to even.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bom {

// Thrown where a cell that must hold a number does not; the build stops with its message.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decimal number with "." as separator, optional sign and exponent, blanks around it allowed.
std::optional<double> tryParseNumber(std::string_view text);
// As above; throws ConversionError "'<text>' is not a valid floating point value".
double parseNumber(std::string_view text);
// A decimal integer with optional sign and leading blanks; throws ConversionError
// "'<text>' is not a valid integer value".
long long parseInteger(std::string_view text);

// The general format: up to 15 significant digits, no trailing zeros, "E" exponent only for very
// large or small values ("37.5", "0.3", "1E-5").
std::string formatGeneral(double value);

// Round to the nearest integer, a half to the even neighbour.
double roundHalfEven(double value);

// Round to one decimal, a half to the even neighbour. The value is first snapped to the nearest
// millionth of the decimal so that binary noise (0.15 summed as 0.15000000000000002) does not
// decide a tie.
double roundToOneDecimal(long double value);

// Every "," of the text turned into ".".
std::string commaToPoint(std::string_view text);

}  // namespace bom
