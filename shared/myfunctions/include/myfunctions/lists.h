#pragma once
// Helpers for lists of lines and numbers in text.

#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

// Deletes every later copy of a line (exact, letter case counts); the first occurrences keep
// their order.
void RemoveDuplicates(std::vector<std::string>& list);

// True when Text is a floating-point number written with DecimalSeparator (blanks around it,
// a sign, digits with at most one separator, an exponent): "1.5", "-2", ".5", "3e-2".
bool IsFloat(std::string_view text, char decimalSeparator = '.');

}  // namespace MyFunctions
