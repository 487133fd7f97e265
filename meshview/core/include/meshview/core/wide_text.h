#pragma once
// The viewer keeps its texts, names and paths as wide strings; the platform layers speak UTF-8.

#include <string>
#include <string_view>

namespace meshview {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// The first `count` characters of the text (all of it when shorter).
inline std::wstring CutText(std::wstring_view text, size_t count) {
    return std::wstring(text.substr(0, count));
}

}  // namespace meshview
