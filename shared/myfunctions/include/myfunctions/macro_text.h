#pragma once
// Values written into the text of a generated macro.

#include <optional>
#include <string>
#include <string_view>

namespace MyFunctions {

// The UTF-8 text as a string literal of the macro language: in double quotes, each '"' doubled.
// nullopt for text that is no valid UTF-8 or holds a line break, another control character or a
// character outside Windows-1252 (the code page of macro files): such a text could end the
// literal's line, or change on its way into the file, and so become macro code.
std::optional<std::string> MacroStringLiteral(std::string_view text);

}  // namespace MyFunctions
