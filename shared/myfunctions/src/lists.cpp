/*
 * Removes duplicates from a list, keeps a short list of recent folders and checks the form of a
 * number. The two list functions change the caller's vector in place.
 */
#include "myfunctions/lists.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace MyFunctions {

void RemoveDuplicates(std::vector<std::string>& list) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    kept.reserve(list.size());
    for (auto& line : list)
        if (seen.insert(line).second) kept.push_back(std::move(line));
    list = std::move(kept);
}

void UpdateRecentFolders(std::vector<std::string>& list, const std::string& folder) {
    if (list.size() > kRecentFolderCount) list.resize(kRecentFolderCount);
    // A folder already listed keeps its position and does not move to the front.
    if (folder.empty() || std::find(list.begin(), list.end(), folder) != list.end()) return;
    // The oldest entry makes room, so the list never grows past the limit.
    if (list.size() == kRecentFolderCount) list.pop_back();
    list.insert(list.begin(), folder);
}

bool IsFloat(std::string_view text, char decimalSeparator) {
    size_t i = 0, end = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;
    auto digit = [&](size_t at) {
        return at < end && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (digit(i))
        ++i, ++digits;
    if (i < end && text[i] == decimalSeparator) {
        ++i;
        while (digit(i))
            ++i, ++digits;
    }
    // Digits on either side of the separator are enough: with ",", both ",5" and "5," pass, while
    // "," alone does not.
    if (digits == 0) return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i))
            ++i;
    }
    // Anything left over, such as the comma in "1,5" when the separator is ".", makes the text
    // invalid.
    return i == end;
}

}  // namespace MyFunctions
