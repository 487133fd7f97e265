/*
 * Converts text to and from UTF-8 by treating each wchar_t as one whole code point, so no
 * surrogate pairs are combined or split.
 */
#include "meshview/core/wide_text.h"

#include <platform/codepage.h>

namespace meshview {

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        platform::appendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::u32string points = platform::utf8ToCodePoints(text);
    return std::wstring(points.begin(), points.end());
}

}  // namespace meshview
