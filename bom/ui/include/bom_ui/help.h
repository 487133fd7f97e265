#pragma once
// Strukton's help: a one-page PDF that the program carries, written to
// "<application-data folder>/Strukton/OnePager.pdf" and opened by the shell.

#include <filesystem>
#include <string>

namespace strukton {

// The file the help is written to.
std::filesystem::path helpFile();
// Writes the help document (replacing the file) and opens it. False with the reason in *error.
bool openHelp(std::string* error);

}  // namespace strukton
