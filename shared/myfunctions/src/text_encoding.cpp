/*
 * Converts between UTF-8 text and file bytes in three encodings: UTF-8 with a mark, UTF-16
 * little-endian with a mark, and code page 1252 for bytes without either. The mark at the start
 * alone decides how bytes are read. Text can be decoded as a whole, as a list of lines, or block
 * by block through LineDecoder, which holds back an unfinished line until its end arrives.
 * StoredLines keeps each line's original bytes beside its text, so that encodeLines can write
 * unchanged lines back exactly as they were.
 */
#include "myfunctions/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/memory.h"

namespace MyFunctions {
namespace {

// Joins surrogate pairs into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A surrogate without its partner is passed on as it stands, and an odd byte at the end
// is dropped.
std::string decodeUtf16Le(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                           (static_cast<unsigned char>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                platform::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        platform::appendUtf8(out, unit);
    }
    return out;
}

std::string encodeUtf16Le(std::string_view utf8) {
    std::string out;
    auto put = [&](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (char32_t cp : platform::utf8ToCodePoints(utf8)) {
        if (cp >= 0x10000) {
            // The reverse of the joining above: 0x1F600 becomes 0xF600, whose upper bits 0x3D give
            // D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

}  // namespace

bool isAsciiText(std::string_view text) {
    // Eight bytes at a time: any byte with its top bit set ends it.
    const char* p = text.data();
    size_t n = text.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, as the text may start at an address that
        // is not aligned for eight bytes. The mask is the same in either byte order.
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

namespace {

// Calls fn with each line of the text (see splitLines).
template <class Fn>
void forEachLine(std::string_view text, Fn fn) {
    const char* data = text.data();
    const size_t size = text.size();
    size_t start = 0;
    // A break ends a line and does not start another: "a\n" gives one line, "a\n\n" gives "a" and
    // an empty one, and empty text gives none.
    while (start < size) {
        // The next LF, and a CR before it (CR LF, or a CR alone); both found with memchr.
        const void* lf = std::memchr(data + start, '\n', size - start);
        size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
        // Looking only as far as the LF makes the earlier of the two breaks win.
        if (const void* cr = std::memchr(data + start, '\r', end - start))
            end = static_cast<size_t>(static_cast<const char*>(cr) - data);
        fn(text.substr(start, end - start));
        // No break was found, so there is no character at end to look at below.
        if (end == size) break;
        start = end + 1;
        if (data[end] == '\r' && start < size && data[start] == '\n') ++start;
    }
}

// Used only to reserve space. Lone CRs are not counted, so text broken by them can have more
// lines, and the vector then grows as usual.
size_t lineCountAtMost(std::string_view text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(lineCountAtMost(text));
    forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> decodeLines(std::string_view bytes, TextEncoding* encoding) {
    // UTF-16 has to be decoded before it is split: the byte 0A can also be half of another unit,
    // as in U+010A.
    if (bytes.substr(0, 2) == "\xFF\xFE") return splitLines(decodeText(bytes, encoding));
    std::string_view text = bytes;
    bool utf8 = text.substr(0, 3) == "\xEF\xBB\xBF";
    if (utf8) text.remove_prefix(3);
    if (encoding) *encoding = utf8 ? TextEncoding::Utf8Bom : TextEncoding::Ansi;
    std::vector<std::string> lines;
    lines.reserve(lineCountAtMost(text));
    // In the other two encodings CR and LF are single bytes that occur in no other character, so
    // splitting first is correct, and only lines with bytes beyond ASCII pay for a conversion.
    forEachLine(text, [&](std::string_view line) {
        if (utf8 || isAsciiText(line))
            lines.emplace_back(line);
        else
            lines.push_back(platform::cp1252ToUtf8(line));
    });
    return lines;
}

namespace {

// The caller makes sure that at + 1 is still inside the bytes.
uint32_t utf16Unit(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// Calls fn(content, stored) for each line of the bytes after the mark: its content without the
// line end, and its bytes with it. CR LF, LF and CR end a line, in code units for UTF-16.
template <class Fn>
void forEachStoredLine(std::string_view bytes, bool utf16, Fn fn) {
    const size_t unit = utf16 ? 2 : 1;
    auto at = [&](size_t i) -> uint32_t {
        return utf16 ? utf16Unit(bytes, i) : static_cast<unsigned char>(bytes[i]);
    };
    size_t start = 0;
    for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
        const uint32_t c = at(i);
        if (c != '\r' && c != '\n') continue;
        size_t next = i + unit;
        // CR LF is taken as one break, provided a whole further unit is there to compare.
        if (c == '\r' && next + unit <= bytes.size() && at(next) == '\n') next += unit;
        fn(bytes.substr(start, i - start), bytes.substr(start, next - start));
        start = next;
        // The loop adds one unit itself, so this continues exactly at next.
        i = next - unit;
    }
    // The rest has no line end, so content and stored bytes are equal; the decodeLines below
    // recognises the last line by that. In UTF-16 the rest can include an odd byte.
    if (start < bytes.size()) fn(bytes.substr(start), bytes.substr(start));
}

}  // namespace

// Fills the returned lines and the stored ones in step, so that index i means the same line in
// both; encodeLines depends on this. Either output pointer may be null.
std::vector<std::string> decodeLines(std::string_view bytes, TextEncoding* encoding,
                                     StoredLines* stored) {
    TextEncoding found = TextEncoding::Ansi;
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        found = TextEncoding::Utf8Bom;
        text.remove_prefix(3);
    } else if (text.substr(0, 2) == "\xFF\xFE") {
        found = TextEncoding::Utf16LeBom;
        text.remove_prefix(2);
    }
    std::vector<std::string> lines;
    StoredLines noted;
    noted.encoding = found;
    forEachStoredLine(
        text, found == TextEncoding::Utf16LeBom,
        [&](std::string_view content, std::string_view bytesOfLine) {
            std::string line;
            if (found == TextEncoding::Utf16LeBom)
                line = decodeUtf16Le(content);
            else if (found == TextEncoding::Utf8Bom || isAsciiText(content))
                line = std::string(content);
            else
                line = platform::cp1252ToUtf8(content);
            // What follows the last break and is no character is no line.
            if (line.empty() && !content.empty() && content.size() == bytesOfLine.size()) {
                // Such as a single odd byte at the end of a UTF-16 file. It joins the bytes of the
                // line before, so writing that line back unchanged as the last one keeps it.
                if (!noted.lines.empty()) noted.lines.back().bytes += bytesOfLine;
                return;
            }
            // Copied here first, because the next statement moves the text away.
            lines.push_back(line);
            noted.lines.push_back({std::move(line), std::string(bytesOfLine)});
        });
    if (encoding) *encoding = found;
    if (stored) *stored = std::move(noted);
    return lines;
}

// Copies the stored bytes of a line whose text is still the same at the same index, and encodes
// the others anew with CR LF. Lines are matched by position only: after an insertion the later
// lines usually no longer match, so an LF they ended with becomes CR LF.
std::string encodeLines(const std::vector<std::string>& lines, TextEncoding encoding,
                        const StoredLines& stored) {
    // encodeText puts the mark before whatever it encodes, so encoding nothing gives the mark
    // alone. Its length is then cut off each piece, and the mark stands once at the start of the
    // output.
    const std::string mark = encodeText("", encoding);
    const std::string lineEnd = encodeText("\r\n", encoding).substr(mark.size());
    // CR and LF in the encoding: either ends a stored line.
    const std::string cr = lineEnd.substr(0, lineEnd.size() / 2);
    const std::string lf = lineEnd.substr(lineEnd.size() / 2);
    std::string out = mark;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (stored.encoding == encoding && i < stored.lines.size() &&
            stored.lines[i].text == lines[i]) {
            const std::string& bytes = stored.lines[i].bytes;
            const bool last = i + 1 == lines.size();
            // An odd number of bytes in the middle would shift every UTF-16 unit after it by one
            // byte. Such a line is copied only when it is the last; elsewhere it is encoded anew.
            const bool halfCharacter =
                encoding == TextEncoding::Utf16LeBom && bytes.size() % 2 != 0;
            if (last || !halfCharacter) {
                out += bytes;
                // A line that used to be the last may have been stored without a break; now that
                // another follows, it needs one.
                if (!last && !bytes.ends_with(cr) && !bytes.ends_with(lf)) out += lineEnd;
                continue;
            }
        }
        out += encodeText(lines[i], encoding).substr(mark.size());
        out += lineEnd;
    }
    return out;
}

// With the encoding known, feed skips its search for a mark, so the first byte fed must already be
// text.
LineDecoder::LineDecoder(TextEncoding known)
    : mode_(known == TextEncoding::Utf8Bom ? Mode::Utf8 : Mode::Ansi) {}

void LineDecoder::reserve(size_t lines) {
    if (lines_.capacity() >= lines) return;
    lines_.reserve(lines);
    // Comes after the reservation, when the memory exists but no line has been put into it yet.
    platform::preferHugePages(lines_.data(), lines * sizeof(std::string));
}

void LineDecoder::split(std::string_view text) {
    forEachLine(text, [&](std::string_view line) {
        if (mode_ == Mode::Utf8 || isAsciiText(line))
            lines_.emplace_back(line);
        else
            lines_.push_back(platform::cp1252ToUtf8(line));
    });
}

// Takes the next block, cut at any byte. UTF-16 is only collected for finish; other text is split
// up to its last LF and the rest waits in pending_. A CR at the end of a block is no safe place to
// cut, as its LF may come next: "a\r" then "\nb" first waits, then gives the line "a" and leaves
// "b" pending.
void LineDecoder::feed(std::string_view bytes) {
    if (mode_ == Mode::Unknown) {
        // The mark decides; until there are enough bytes to tell, they wait.
        pending_ += bytes;
        std::string_view start = pending_;
        // True while the bytes so far are a shorter beginning of the mark, also when there are
        // none. EF BB therefore waits, while EF 41 is settled at once.
        auto couldBe = [&](std::string_view mark) {
            return start.size() < mark.size() && mark.substr(0, start.size()) == start;
        };
        if (couldBe("\xEF\xBB\xBF") || couldBe("\xFF\xFE")) return;
        if (start.substr(0, 2) == "\xFF\xFE") {
            // The mark stays in pending_, because finish hands everything to decodeLines, which
            // looks for it again.
            mode_ = Mode::Utf16;
            return;
        }
        mode_ = start.substr(0, 3) == "\xEF\xBB\xBF" ? Mode::Utf8 : Mode::Ansi;
        if (mode_ == Mode::Utf8) pending_.erase(0, 3);
        // This block is in pending_ already; left as it was, it would be added a second time
        // below.
        bytes = {};
    }
    if (mode_ == Mode::Utf16) {
        pending_ += bytes;
        return;
    }
    // Text that ends with a line feed splits as it would within the whole text.
    if (!pending_.empty()) {
        size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            // Between blocks the pending text holds no line feed (only the first one, just
            // decided, may): text without line feeds is not searched again and again.
            const bool firstBlock = bytes.empty();
            pending_ += bytes;
            if (!firstBlock) return;
            size_t last = pending_.rfind('\n');
            if (last == std::string::npos) return;
            split(std::string_view(pending_).substr(0, last + 1));
            pending_.erase(0, last + 1);
            return;
        }
        // Only the part that completes the pending line is copied; the remainder starts on a new
        // line and is split straight from the block.
        pending_ += bytes.substr(0, lf + 1);
        split(pending_);
        pending_.clear();
        bytes.remove_prefix(lf + 1);
    }
    size_t last = bytes.rfind('\n');
    if (last != std::string_view::npos) {
        split(bytes.substr(0, last + 1));
        bytes.remove_prefix(last + 1);
    }
    pending_.assign(bytes);
}

// Call it once, after the last block, since the collected lines are moved out. If the mode is
// still unknown, the input was empty or just the beginning of a mark, and decodeLines reads those
// few bytes as code page 1252.
std::vector<std::string> LineDecoder::finish(TextEncoding* encoding) {
    if (mode_ == Mode::Unknown || mode_ == Mode::Utf16) {
        std::vector<std::string> lines = decodeLines(pending_, encoding);
        pending_.clear();
        return lines;
    }
    split(pending_);
    pending_.clear();
    if (encoding) *encoding = mode_ == Mode::Utf8 ? TextEncoding::Utf8Bom : TextEncoding::Ansi;
    return std::move(lines_);
}

std::string decodeText(std::string_view bytes, TextEncoding* encoding) {
    TextEncoding found = TextEncoding::Ansi;
    std::string text;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        found = TextEncoding::Utf8Bom;
        text = std::string(bytes.substr(3));
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        found = TextEncoding::Utf16LeBom;
        text = decodeUtf16Le(bytes.substr(2));
    } else {
        // Plain ASCII needs no conversion: the common case of large files.
        text = isAsciiText(bytes) ? std::string(bytes) : platform::cp1252ToUtf8(bytes);
    }
    if (encoding) *encoding = found;
    return text;
}

std::string decodeOwnedText(std::string&& bytes, TextEncoding* encoding) {
    // The file's own bytes serve as the text where they are UTF-8 already.
    if (std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF") {
        if (encoding) *encoding = TextEncoding::Utf8Bom;
        // Removes the mark within the same buffer, so a large file needs no second allocation.
        bytes.erase(0, 3);
        return std::move(bytes);
    }
    if (std::string_view(bytes).substr(0, 2) != "\xFF\xFE" && isAsciiText(bytes)) {
        if (encoding) *encoding = TextEncoding::Ansi;
        return std::move(bytes);
    }
    return decodeText(std::string_view(bytes), encoding);
}

// The two marked encodings put their mark even before empty text, which encodeLines relies on.
// Code page 1252 gets none, so ASCII text comes out unchanged.
std::string encodeText(std::string_view utf8, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8Bom:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case TextEncoding::Utf16LeBom:
            return "\xFF\xFE" + encodeUtf16Le(utf8);
        case TextEncoding::Ansi:
            break;
    }
    return isAsciiText(utf8) ? std::string(utf8) : platform::utf8ToCp1252(utf8);
}

}  // namespace MyFunctions
