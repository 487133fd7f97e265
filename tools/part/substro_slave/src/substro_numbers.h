#pragma once
// Numbers as Substro reads and writes them: densities, volumes and weights in the hand-back file,
// the material lists and the dialogs. Reading takes "," or "." as decimal separator whatever the
// locale; writing uses "." unless told otherwise; rounding sends a half to the even neighbour.

#include <optional>
#include <string>
#include <string_view>

namespace substro {

// The text as a number: blanks around it, a sign, digits with one decimal "," or ".", an
// exponent. nullopt for anything else ("", ",", "1,2,3", "7.85kg").
std::optional<double> readNumber(std::string_view text);

// Every "," turned into ".".
std::string commaToPoint(std::string_view text);

// The general form with up to 15 significant digits and "." as separator: "96.9", "100", "8".
std::string formatGeneral(double value);

// The value rounded to `decimals` places, a half to the even neighbour. Binary noise below a
// millionth of the last place (12.34 * 7.85 computed as 96.86899999...) does not decide a tie.
double roundToDecimals(double value, int decimals);

// The number text with its "." turned into the separator when that is ",".
std::string withDecimalSeparator(std::string_view text, char separator);

}  // namespace substro
