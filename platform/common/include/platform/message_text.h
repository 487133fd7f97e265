#pragma once
// Text from outside (a file, an argument, a key name) inside a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text in double quotes, at most its first `shown` characters (then followed by how many it
// has in all), with control characters (a NUL byte among them) written as \xNN: neither a huge
// text nor its raw bytes reach a console or a dialog. A cut never splits a UTF-8 sequence.
std::string quotedForMessage(std::string_view text, size_t shown = 80);

}  // namespace platform
