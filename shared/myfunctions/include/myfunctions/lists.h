#pragma once
// Helpers for lists of lines and numbers in text.

#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

// Deletes every later copy of a line (exact, letter case counts); the first occurrences keep
// their order.
void RemoveDuplicates(std::vector<std::string>& list);

// The recent-folder rule: `list` is most recent first and keeps at most 8 entries (only the first
// 8 are taken when it holds more); a folder not yet listed goes to the top, the oldest entry
// dropped when 8 are listed; a folder already listed keeps its place. An empty folder changes
// nothing.
inline constexpr size_t kRecentFolderCount = 8;
void UpdateRecentFolders(std::vector<std::string>& list, const std::string& folder);

// True when Text is a floating-point number written with DecimalSeparator (blanks around it,
// a sign, digits with at most one separator, an exponent): "1.5", "-2", ".5", "3e-2".
bool IsFloat(std::string_view text, char decimalSeparator = '.');

}  // namespace MyFunctions
