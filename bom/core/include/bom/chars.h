#pragma once
// Character positions in UTF-8 text. The record rules count characters from 1; text that is all
// ASCII is worked on in place, other text through its code points.

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace bom {

inline bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Calls fn with a string view of the text's characters (std::string_view for ASCII text,
// std::u32string_view otherwise) and converts a returned string back to UTF-8.
template <class Fn>
std::string withChars(std::string_view utf8, Fn fn) {
    if (isAscii(utf8)) return std::string(fn(utf8));
    std::u32string points = platform::utf8ToCodePoints(utf8);
    auto result = fn(std::u32string_view(points));
    return platform::codePointsToUtf8(result);
}

// Character at 1-based position; 0 when beyond the end.
template <class View>
auto charAt(View text, size_t position) -> typename View::value_type {
    return position >= 1 && position <= text.size() ? text[position - 1] : 0;
}

// Characters from 1-based position `from`, at most `count` (Pascal's Copy).
template <class View>
View copyChars(View text, size_t from, size_t count = View::npos) {
    if (from < 1) from = 1;
    if (from > text.size()) return View();
    return text.substr(from - 1, count);
}

}  // namespace bom
