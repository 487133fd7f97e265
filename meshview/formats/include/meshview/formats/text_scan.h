#pragma once
// Scanning text for line ends and words, 16 bytes at a time where the processor allows: the
// text readers of large files spend most of their time here.

#include <cstddef>
#include <string_view>

namespace meshview {

// The first '\n' or '\r' in [text, end), or end when there is none.
const char* FindLineEnd(const char* text, const char* end);

// The position of the first occurrence of `word` in `text` (as std::string_view::find), or
// std::string_view::npos.
size_t FindWord(std::string_view text, std::string_view word);

inline bool ContainsWord(std::string_view text, std::string_view word) {
    return FindWord(text, word) != std::string_view::npos;
}

}  // namespace meshview
