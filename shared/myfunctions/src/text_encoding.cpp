#include "myfunctions/text_encoding.h"

#include "platform/codepage.h"

namespace MyFunctions {
namespace {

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
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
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
