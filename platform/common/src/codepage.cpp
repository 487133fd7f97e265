/*
 * Converts text between Windows-1252, UTF-8 and code points, keeping no state between calls. The
 * two byte converters alternate between copying a whole ASCII run and translating one character
 * beyond ASCII. decodeOne alone decides what well-formed UTF-8 is, and each caller answers its 0
 * in its own way: utf8ToCp1252 keeps the byte, utf8ToCodePoints puts U+FFFD, isValidUtf8 returns
 * false. utf16Length does not decode at all but counts by the bits of each byte.
 */
#include "platform/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five undefined bytes (kept as C1 controls).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Total over all 256 bytes: 0x80 gives U+20AC, while an undefined byte such as 0x81 gives U+0081,
// which codePointToCp1252 turns back into 0x81.
char32_t cp1252ByteToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        char16_t mapped = kHighTable[byte - 0x80];
        return mapped ? mapped : byte;
    }
    return byte;
}

// Returns the Windows-1252 byte for a code point, or -1 when the code page has none.
int codePointToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        char16_t mapped = kHighTable[i];
        // The second half takes back the controls that stand for undefined bytes: U+0081 matches
        // at i = 1. U+0080 matches nothing, because byte 0x80 already means U+20AC, and so ends in
        // -1.
        if ((mapped && mapped == cp) || (!mapped && cp == static_cast<char32_t>(0x80 + i)))
            return 0x80 + i;
    }
    return -1;
}

// Decodes one UTF-8 sequence at text[pos]. Returns its length, 0 when malformed.
size_t decodeOne(std::string_view text, size_t pos, char32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    size_t length;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed. This must precede the loop, which
    // reads up to length - 1 bytes beyond the lead.
    if (pos + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Indexed by the length: the smallest code point that needs that many bytes. The bytes C0 80
    // decode to 0, below 0x80, so this overlong form is refused, as are surrogates and values
    // beyond U+10FFFF.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// The length of the 7-bit ASCII run at text[pos], eight bytes at a time: runs are copied whole.
size_t asciiRun(std::string_view text, size_t pos) {
    size_t end = pos;
    for (; end + 8 <= text.size(); end += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, because the run may begin at an address
        // not aligned for a uint64_t.
        std::memcpy(&word, text.data() + end, 8);
        // The mask holds the top bit of each byte, so the test does not depend on byte order. It
        // only tells that one of the eight is not ASCII; the loop below finds which, and also
        // handles a tail shorter than eight.
        if (word & 0x8080808080808080ull) break;
    }
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80)
        ++end;
    return end - pos;
}

}  // namespace

// Works for code points up to U+10FFFF and does not check for surrogates. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    // Enough for any input: each sequence, and each malformed byte, becomes exactly one byte.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        if (size_t run = asciiRun(utf8, pos)) {
            out.append(utf8.data() + pos, run);
            pos += run;
            continue;
        }
        char32_t cp = 0;
        size_t length = decodeOne(utf8, pos, cp);
        if (length == 0) {
            // Stepping one byte, not a guessed length, lets a valid character right after the bad
            // byte still be decoded.
            out += utf8[pos];
            ++pos;
            continue;
        }
        int byte = codePointToCp1252(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        pos += length;
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only an estimate: a byte from 0x80 up grows to two or three bytes, and the string enlarges
    // itself when there are many.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t pos = 0; pos < bytes.size();) {
        if (size_t run = asciiRun(bytes, pos)) {
            out.append(bytes.data() + pos, run);
            pos += run;
            continue;
        }
        appendUtf8(out, cp1252ByteToCodePoint(static_cast<unsigned char>(bytes[pos++])));
    }
    return out;
}

std::u32string utf8ToCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        size_t length = decodeOne(utf8, pos, cp);
        if (length == 0) {
            // One replacement for each malformed byte: a text ending in E2 82 gives two, since 82
            // alone cannot start a sequence either.
            out += U'\uFFFD';
            ++pos;
        } else {
            out += cp;
            pos += length;
        }
    }
    return out;
}

std::string codePointsToUtf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        appendUtf8(out, cp);
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        size_t length = decodeOne(text, pos, cp);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// Expects valid UTF-8 and does not check it. C3 84 counts 1, and F0 9F 98 80 counts 2, both from
// its first byte.
size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xF0) ++units;           // beyond the BMP: a surrogate pair
    }
    return units;
}

}  // namespace platform
