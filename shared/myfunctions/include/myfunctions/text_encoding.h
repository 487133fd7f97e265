#pragma once
// The encodings of the suite's text files. Without a byte-order mark a file is in the Windows ANSI
// code page (Windows-1252); with a UTF-8 or UTF-16LE mark it is read as such and written back the
// same way. Inside the programs all text is UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace MyFunctions {

enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom };

// Decodes raw file bytes into UTF-8; the encoding found (by the mark) goes to *encoding.
std::string decodeText(std::string_view bytes, TextEncoding* encoding = nullptr);
// The same, taking over the bytes where they need no conversion (ASCII, UTF-8 with its mark).
std::string decodeOwnedText(std::string&& bytes, TextEncoding* encoding = nullptr);
// The bytes of UTF-8 text in the encoding, its mark included.
std::string encodeText(std::string_view utf8, TextEncoding encoding);

// Splits text at CR LF, LF or CR; a final line break does not start another line.
std::vector<std::string> splitLines(std::string_view text);
// splitLines(decodeText(bytes)) in one pass: without a mark the bytes are split as they are (the
// line breaks are the same bytes in the code page) and only lines with 8-bit bytes are converted.
std::vector<std::string> decodeLines(std::string_view bytes, TextEncoding* encoding = nullptr);

// decodeLines for bytes that come piece by piece (a file read in blocks): the lines are the same,
// and no buffer holds more than an unfinished line (a UTF-16 file is kept whole).
class LineDecoder {
public:
    LineDecoder() = default;
    // For bytes from within a file whose encoding is known already (Ansi or Utf8Bom): no mark is
    // looked for, so a line that begins with the bytes of one keeps them.
    explicit LineDecoder(TextEncoding known);
    void reserve(size_t lines);
    void feed(std::string_view bytes);
    // After the last bytes: the lines and the encoding found.
    std::vector<std::string> finish(TextEncoding* encoding = nullptr);

private:
    enum class Mode { Unknown, Ansi, Utf8, Utf16 };
    void split(std::string_view text);
    Mode mode_ = Mode::Unknown;
    std::string
        pending_;  // the bytes after the last line feed (all of them before the mark is known)
    std::vector<std::string> lines_;
};

// True when every byte is 7-bit ASCII (the same text in every encoding without a mark).
bool isAsciiText(std::string_view text);

}  // namespace MyFunctions
