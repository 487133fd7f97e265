#pragma once
// Text in the Windows ANSI code page (Windows-1252), as the suite's plain text files are stored.
// Strings inside the programs are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Converts UTF-8 text to Windows-1252 bytes. A character outside the code page becomes '?'.
// Malformed UTF-8 bytes are taken one by one as Windows-1252 bytes, so nothing is dropped.
std::string utf8ToCp1252(std::string_view utf8);

// Converts Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined map to the
// C1 control characters of the same value, as Windows does.
std::string cp1252ToUtf8(std::string_view bytes);

// Appends the UTF-8 form of one Unicode code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes UTF-8 into code points. A malformed byte becomes U+FFFD.
std::u32string utf8ToCodePoints(std::string_view utf8);

std::string codePointsToUtf8(std::u32string_view codePoints);

// True when the text is valid UTF-8.
bool isValidUtf8(std::string_view text);

// The length of a UTF-8 text in UTF-16 code units: characters as Windows and Excel count them in a
// name (a character beyond the Basic Multilingual Plane counts twice).
size_t utf16Length(std::string_view utf8);

}  // namespace platform
