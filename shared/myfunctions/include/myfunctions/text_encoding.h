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

// How the lines of a text file were stored, for writing the file back: each line's text as it
// was read and its bytes in the file, its line end included.
struct StoredLines {
    struct Line {
        std::string text;   // UTF-8, as decodeLines gives it
        std::string bytes;  // as stored, after the byte-order mark; none for an empty file
    };
    TextEncoding encoding = TextEncoding::Ansi;
    std::vector<Line> lines;
};
// decodeLines that also notes in *stored how each line was stored. Bytes after the last line
// break that decode to nothing (the odd last byte of a UTF-16 file) stay with the last line.
std::vector<std::string> decodeLines(std::string_view bytes, TextEncoding* encoding,
                                     StoredLines* stored);
// The lines as a file in the encoding (its mark first), every line followed by CR LF; but a line
// that reads as the line at its place in `stored` did, in the same encoding, keeps the bytes it was
// stored as. So a line the program did not change is written back byte for byte, also where it is
// no valid text of its encoding (a lone UTF-16 surrogate, malformed UTF-8, a byte the code page
// leaves undefined). A kept line that another line follows gets a line end when it has none; a
// UTF-16 one that ends in half a character is written as it was read instead, since nothing
// after it could be read in step.
std::string encodeLines(const std::vector<std::string>& lines, TextEncoding encoding,
                        const StoredLines& stored = {});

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
