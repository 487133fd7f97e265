/*
 * Turns UTF-8 text into a quoted macro literal, doubling inner quotes, or returns nothing if the
 * text is invalid UTF-8, has control characters or does not fit Windows-1252.
 */
#include "myfunctions/macro_text.h"

#include "platform/codepage.h"

namespace MyFunctions {

std::optional<std::string> MacroStringLiteral(std::string_view text) {
    if (!platform::isValidUtf8(text)) return std::nullopt;
    std::string literal = "\"";
    for (char32_t cp : platform::utf8ToCodePoints(text)) {
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return std::nullopt;
        std::string one;
        platform::appendUtf8(one, cp);
        // The conversion yields "?" for a character it cannot store, so a real question mark is
        // exempted.
        if (cp != '?' && platform::utf8ToCp1252(one) == "?") return std::nullopt;
        literal += cp == '"' ? "\"\"" : one;
    }
    return literal + "\"";
}

}  // namespace MyFunctions
