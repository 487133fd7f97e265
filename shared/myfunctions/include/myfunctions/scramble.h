#pragma once
// The scrambled text format of the suite's macros and stored secrets.
//
// A scrambled file is UTF-8 with a byte-order mark, the marker "@#" and one scrambled line per
// plain line. A scrambled line is a 3-character header (the filler count), a body (two digits per
// character) and random filler; every character of it is printable.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace MyFunctions {

// A file could not be opened or written. Programs let it reach their standard error box.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the plain messages of this unit go ("File is not encrypted", ...). Programs with windows
// show them in a message box with the program's title; the default writes them to stderr.
using PlainMessageHandler = std::function<void(const std::string& message)>;
void SetPlainMessageHandler(PlainMessageHandler handler);
void ShowPlainMessage(const std::string& message);

// True when "@#" first occurs right behind the three-byte byte-order mark. Throws FileError when
// the file cannot be read.
bool IsScrambledFile(const std::filesystem::path& path);

// Writes the plain text of Source to Target (to Source when Target is empty) in the Windows-1252
// code page, every line followed by CR LF. A missing source or a first line without "@#" gives a
// plain message and writes nothing. Throws FileError when Target cannot be written.
void UnscrambleFile(const std::filesystem::path& source, const std::filesystem::path& target);

// The plain text (UTF-8) of one scrambled line.
std::string UnscrambleText(const std::string& line);

// Scrambles one line of UTF-8 text, padded with filler to TotalLength characters when the body
// fits; otherwise the result is header and body only. Random: the same text scrambles
// differently each time.
std::string ScrambleText(const std::string& text, int totalLength);

// Builds a scrambled file from plain UTF-8 text (the build step for the delivered macros).
std::string ScrambleFileContent(const std::string& plainText);

}  // namespace MyFunctions
