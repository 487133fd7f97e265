#pragma once
// Text files of the BOM folder. Without a byte-order mark they are in the Windows ANSI code page
// (Windows-1252); with a UTF-8 or UTF-16LE mark they are read as such and written back the same
// way. Inside the program all text is UTF-8. Lines are written with CR LF.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bom/line_list.h"
#include "myfunctions/text_encoding.h"

namespace bom {

using MyFunctions::decodeOwnedText;
using MyFunctions::decodeText;
using MyFunctions::encodeText;
using MyFunctions::splitLines;
using TextEncoding = MyFunctions::TextEncoding;

struct TextLines {
    std::vector<std::string> lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// The same as one text with the places of its lines (the record list: large, held long).
struct TextLineList {
    LineList lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// The encoding to write a text in that was read in `readIn` (a new text: TextEncoding::Ansi): the
// same, unless that is the ANSI code page and the text holds a character it lacks; such a text
// goes as UTF-8 with its mark, which holds every character.
TextEncoding encodingThatHolds(std::string_view utf8, TextEncoding readIn);
// The same for lines written together: one line with a character the code page lacks sends them
// all as UTF-8.
TextEncoding encodingThatHolds(const LineList& lines, TextEncoding readIn);
TextEncoding encodingThatHolds(const std::vector<std::string>& lines, TextEncoding readIn);

// The files of the BOM folder are read only when they are regular files of at most this size: the
// record list holds less than 2 GiB of text, which a UTF-16 file of 4 GiB would give. A folder,
// FIFO or device under the name is refused without waiting or reading.
inline constexpr uint64_t kMaxBomFileBytes = uint64_t(4) << 30;

// Each returns false with the reason in *error on failure.
bool readFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* error);
bool readTextFile(const std::filesystem::path& file, std::string& utf8, std::string* error,
                  TextEncoding* encoding = nullptr);
bool readTextLines(const std::filesystem::path& file, TextLines& result, std::string* error);
// The lines readTextLines gives, as one text: a large file is read in parts side by side, each by
// a thread of its own straight into its place in the text, and each part's lines are found by its
// own thread. The bytes as read are the text (the line breaks stay between the lines): a file
// without a mark is decoded from Windows-1252 in place, a UTF-8 one is used as it is after its
// mark; only a UTF-16 file, or one that its 8-bit bytes make a quarter larger, is decoded into a
// text of its own. A file that shrinks while it is read fails, as does a text of 2 GiB or more.
// `parts` 0: a part per megabyte and free core at most.
bool readLineList(const std::filesystem::path& file, TextLineList& result, std::string* error,
                  size_t parts = 0);
// The same lines as strings.
bool readTextLinesInParts(const std::filesystem::path& file, TextLines& result, std::string* error,
                          size_t parts = 0);
// Every line followed by CR LF. The file is replaced through a temporary file beside it, so a
// failed write leaves the old file as it was.
bool writeTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    std::string* error, TextEncoding encoding = TextEncoding::Ansi);
bool writeLineList(const std::filesystem::path& file, const LineList& lines, std::string* error,
                   TextEncoding encoding = TextEncoding::Ansi);
bool writeTextFile(const std::filesystem::path& file, std::string_view utf8, std::string* error,
                   TextEncoding encoding = TextEncoding::Ansi);
// The same for `count` lines that are made as they are written: appendLine(i, text) appends line i
// to `text`. Runs of lines are made side by side by `threads` threads (0: one per free core), each
// straight into its bytes in the encoding, and written in order as they are done: a few runs'
// bytes are held at a time, not the whole file. appendLine must be safe to call from several
// threads at once.
bool writeTextLines(const std::filesystem::path& file, size_t count,
                    const std::function<void(size_t line, std::string& text)>& appendLine,
                    std::string* error, TextEncoding encoding = TextEncoding::Ansi,
                    unsigned threads = 0);

// A part's comment file, which other editors may write as well: besides the encodings above it
// may be UTF-8 without a mark. Bytes without a mark that hold 8-bit characters and are valid
// UTF-8 are read as UTF-8; other bytes without a mark are Windows-1252.
struct CommentEncoding {
    TextEncoding encoding = TextEncoding::Ansi;
    bool utf8WithoutMark = false;
    bool operator==(const CommentEncoding&) const = default;
};
struct CommentLines {
    std::vector<std::string> lines;
    CommentEncoding encoding;
};
bool readCommentLines(const std::filesystem::path& file, CommentLines& result, std::string* error);
// Writes the lines as a comment read in `readIn` was stored (a new comment: the default), unless
// that is the ANSI code page and a line holds a character it lacks (encodingThatHolds).
bool writeCommentLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       CommentEncoding readIn, std::string* error);

// Writes bytes to a temporary file beside the target and renames it over the target.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error);

}  // namespace bom
