#include "myfunctions/scramble.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <vector>

#include "myfunctions/text_lines.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

namespace MyFunctions {
namespace {

// The format's constants. Header digits become 'a'..'j', body pairs 00..99 become U+0100..U+0163
// (Latin Extended-A letters), filler is drawn from the printable ASCII range.
constexpr char32_t kHeaderOffset = 49;
constexpr char32_t kBodyOffset = 256;
constexpr char32_t kFillerFirst = 0x21;
constexpr char32_t kFillerLast = 0x7E;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

PlainMessageHandler& messageHandler() {
    static PlainMessageHandler handler = [](const std::string& message) {
        std::cerr << message << std::endl;
    };
    return handler;
}

// One generator per process, seeded once: seeding from the clock at every call would give equal
// results for calls within one clock tick.
class Random {
public:
    int between(int low, int high) {
        std::lock_guard lock(mutex_);
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }

private:
    std::mutex mutex_;
    std::mt19937 engine_{std::random_device{}()};
};

Random& random() {
    static Random instance;
    return instance;
}

std::string readAll(const std::filesystem::path& path) {
    std::string bytes, reason;
    if (!platform::readRegularFile(path, kMaxTextFileBytes, bytes, &reason))
        throw FileError("Cannot read file \"" + path.string() + "\": " + reason);
    return bytes;
}

// Decodes a text file: a byte-order mark decides the encoding (and is dropped); without one the
// bytes are UTF-8 when they are valid UTF-8, else Windows-1252. Returns UTF-8.
std::string decodeTextFile(const std::string& bytes) {
    if (bytes.rfind(kByteOrderMark, 0) == 0) return bytes.substr(kByteOrderMark.size());
    auto utf16 = [&](bool littleEndian) {
        std::u32string codePoints;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto lo = static_cast<unsigned char>(bytes[i]),
                 hi = static_cast<unsigned char>(bytes[i + 1]);
            char32_t unit = littleEndian ? (hi << 8 | lo) : (lo << 8 | hi);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                auto lo2 = static_cast<unsigned char>(bytes[i + 2]);
                auto hi2 = static_cast<unsigned char>(bytes[i + 3]);
                char32_t low = littleEndian ? (hi2 << 8 | lo2) : (lo2 << 8 | hi2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    codePoints += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                    continue;
                }
            }
            codePoints += unit;
        }
        return platform::codePointsToUtf8(codePoints);
    };
    if (bytes.rfind("\xFF\xFE", 0) == 0) return utf16(true);
    if (bytes.rfind("\xFE\xFF", 0) == 0) return utf16(false);
    if (platform::isValidUtf8(bytes)) return bytes;
    return platform::cp1252ToUtf8(bytes);
}

// Splits at CR LF, LF or CR; a final line break ends the last line and adds none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace

void SetPlainMessageHandler(PlainMessageHandler handler) {
    messageHandler() = std::move(handler);
}

void ShowPlainMessage(const std::string& message) {
    if (messageHandler()) messageHandler()(message);
}

bool IsScrambledFile(const std::filesystem::path& path) {
    std::string bytes = readAll(path);
    return bytes.find("@#") == 3;
}

void UnscrambleFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::exists(source, ec)) {
        ShowPlainMessage("File \"" + source.string() + "\" does not exist");
        return;
    }
    std::vector<std::string> lines = splitLines(decodeTextFile(readAll(source)));
    if (lines.empty() || lines.front().rfind("@#", 0) != 0) {
        ShowPlainMessage("File is not encrypted");
        return;
    }
    lines.front().erase(0, 2);
    std::string plain;
    for (const std::string& line : lines) {
        plain += platform::utf8ToCp1252(UnscrambleText(line));
        plain += "\r\n";
    }
    const std::filesystem::path& destination = target.empty() ? source : target;
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) throw FileError("Cannot create file \"" + destination.string() + "\"");
    out << plain;
    out.close();
    if (!out) throw FileError("Cannot write file \"" + destination.string() + "\"");
}

std::string UnscrambleText(const std::string& line) {
    std::u32string chars = platform::utf8ToCodePoints(line);
    if (chars.size() < 3) return {};
    std::string header;
    for (int i = 0; i < 3; ++i)
        header += static_cast<char>(chars[i] - kHeaderOffset);
    size_t filler = 0;
    if (header != "000") {
        filler = 0;
        for (char digit : header) {
            if (digit < '0' || digit > '9') return {};
            filler = filler * 10 + static_cast<size_t>(digit - '0');
        }
    }
    if (chars.size() < 3 + filler) return {};
    std::u32string_view body(chars.data() + 3, chars.size() - 3 - filler);
    if (body.empty()) return {};

    std::string digits;
    for (char32_t c : body) {
        long pair = static_cast<long>(c) - static_cast<long>(kBodyOffset);
        if (pair < 0 || pair > 99) return {};  // not a body character: not our format
        digits += static_cast<char>('0' + pair / 10);
        digits += static_cast<char>('0' + pair % 10);
    }
    if (digits.size() < 6) return {};
    int m = digits[1] - '0';
    size_t t = static_cast<size_t>(digits[2] - '0');
    int k = std::stoi(digits.substr(3, 3));
    if (m == 0 || digits.size() < 6 + t) return {};
    digits.resize(digits.size() - t);
    digits.erase(0, 6);

    std::string plain;
    for (size_t i = 0; i + 3 <= digits.size(); i += 3) {
        int group = std::stoi(digits.substr(i, 3));
        // Nearest integer, halves away from zero; a valid line always divides exactly.
        double quotient = static_cast<double>(group - k) / m;
        long code = static_cast<long>(quotient < 0 ? quotient - 0.5 : quotient + 0.5);
        if (code < 0) continue;
        platform::appendUtf8(plain, static_cast<char32_t>(code));
    }
    return plain;
}

std::string ScrambleText(const std::string& text, int totalLength) {
    Random& rng = random();
    std::u32string chars = platform::utf8ToCodePoints(text);
    int m = rng.between(1, 2);
    int t = rng.between(1, 8);
    int k = rng.between(0, 8) * 10 + rng.between(0, 8);
    // A group has three digits. Codes above 455 could overflow it with m = 2 and a high k: such a
    // text is scrambled with m = 1, and with k = 0 when it still would not fit. A character
    // above code 999 cannot be stored and becomes '?'.
    char32_t highest = 0;
    for (char32_t& c : chars) {
        if (c > 999) c = U'?';
        highest = std::max(highest, c);
    }
    if (static_cast<long>(k) + m * static_cast<long>(highest) > 999) m = 1;
    if (static_cast<long>(k) + static_cast<long>(highest) > 999) k = 0;

    std::string digits;
    digits += static_cast<char>('0' + rng.between(1, 8));
    digits += static_cast<char>('0' + m);
    digits += static_cast<char>('0' + t);
    digits += '0';
    digits += static_cast<char>('0' + k / 10);
    digits += static_cast<char>('0' + k % 10);
    char group[24];
    for (char32_t c : chars) {
        std::snprintf(group, sizeof group, "%03ld",
                      static_cast<long>(k + m * static_cast<long>(c)));
        digits += group;
    }
    for (int i = 0; i < t; ++i)
        digits += static_cast<char>('0' + rng.between(0, 8));
    if (digits.size() % 2) {
        digits.pop_back();
        digits[2] = static_cast<char>(digits[2] - 1);
    }

    std::u32string body;
    for (size_t i = 0; i < digits.size(); i += 2)
        body += kBodyOffset + static_cast<char32_t>((digits[i] - '0') * 10 + (digits[i + 1] - '0'));

    if (totalLength >= 1000) {
        ShowPlainMessage("EndLaenge max. = 999");
        totalLength = 999;  // the header holds three digits: pad to the most it can count
    }
    long fillerCount = static_cast<long>(totalLength) - 3 - static_cast<long>(body.size());
    if (fillerCount < 0) fillerCount = 0;
    char header[24];
    std::snprintf(header, sizeof header, "%03ld", fillerCount);

    std::u32string result;
    for (int i = 0; i < 3; ++i)
        result += static_cast<char32_t>(header[i]) + kHeaderOffset;
    result += body;
    for (long i = 0; i < fillerCount; ++i)
        result += static_cast<char32_t>(rng.between(kFillerFirst, kFillerLast));
    return platform::codePointsToUtf8(result);
}

std::string ScrambleFileContent(const std::string& plainText) {
    std::vector<std::string> lines = splitLines(plainText);
    std::string out(kByteOrderMark);
    out += "@#";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        size_t length = platform::utf8ToCodePoints(lines[i]).size();
        // Body length plus a few filler characters, as long as the header can count them.
        int total = static_cast<int>(std::min<size_t>(999, 3 + (6 + 3 * length + 8) / 2 + 12));
        out += ScrambleText(lines[i], total);
    }
    out += "\r\n";
    return out;
}

}  // namespace MyFunctions
