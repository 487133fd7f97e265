/*
 * Quotes untrimmed input for a message: it finds where to cut, escapes control bytes in the part
 * kept, and adds the full length when something was cut.
 */
#include "platform/message_text.h"

#include <algorithm>
#include <cstdio>

namespace platform {
namespace {

bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::string quotedForMessage(std::string_view text, size_t shown) {
    // Where the character after the first `shown` ones begins.
    size_t end = 0;
    // Continuation bytes fail the first test and are passed over, so the cut falls between
    // characters. With shown = 3, "abcdef" stops at 'd', where characters is 3 and end is 3.
    for (size_t characters = 0; end < text.size(); ++end)
        if (startsCharacter(text[end]) && characters++ == shown) break;

    std::string out = "\"";
    for (char c : text.substr(0, end)) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    if (end < text.size())
        out += " (the first " + std::to_string(shown) + " of " +
               std::to_string(std::count_if(text.begin(), text.end(), startsCharacter)) +
               " characters)";
    return out;
}

}  // namespace platform
