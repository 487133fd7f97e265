/*
 * Reads and writes group files and other launcher text files as lines of text. Reading detects the
 * encoding, splits the bytes into lines and spreads them over the button records by position;
 * writing goes the opposite way and picks the encoding by content. The position of a line is its
 * sole meaning, so GroupLines and RecordsFromLines must agree on the layout. ReadGroupFile can
 * also tell whether the records hold the whole file, which matters before it is overwritten.
 */
#include "launcher/group_file.h"

#include "myfunctions/text_encoding.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

using MyFunctions::TextEncoding;

// UTF-16 without a byte-order mark, told by its zero bytes: the text of a group or order file is
// mostly paths and names in ASCII, whose characters have a zero high byte. Little-endian text has
// them at the odd offsets, big-endian at the even ones; a stray zero byte in 8-bit text is no
// such pattern.
enum class Utf16 { No, LittleEndian, BigEndian };
Utf16 unmarkedUtf16(std::string_view bytes) {
    size_t zeros[2] = {0, 0};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') ++zeros[i % 2];
    const size_t odd = bytes.size() / 2, even = bytes.size() - odd;
    // "AB" as 41 00 42 00 has 2 zeros in 2 odd places and none in the even ones, hence
    // little-endian. The test for odd > 0 matters for a single byte, which would otherwise pass
    // with 0 >= 0 and 0 < 1.
    if (odd > 0 && zeros[1] * 2 >= odd && zeros[0] * 2 < even) return Utf16::LittleEndian;
    if (odd > 0 && zeros[0] * 2 >= even && zeros[1] * 2 < odd) return Utf16::BigEndian;
    return Utf16::No;
}

// A line break inside a field would push each later field one line down, so it becomes a space.
std::string singleLine(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

}  // namespace

// Each button takes six lines, the last two empty. LinesPerButton must stay equal to this number,
// as reading uses it as the stride.
std::vector<std::string> GroupLines(const ButtonRecords& records) {
    std::vector<std::string> lines;
    lines.reserve(GroupFileLines);
    for (const TBtnRecord& r : records) {
        lines.push_back(singleLine(r.ToolPath));
        lines.push_back(singleLine(r.IconPath));
        lines.push_back(singleLine(r.HintText));
        lines.push_back(singleLine(r.HelpPath));
        lines.emplace_back();
        lines.emplace_back();
    }
    return lines;
}

ButtonRecords RecordsFromLines(const std::vector<std::string>& lines) {
    // A file that ends early is no error: the missing lines read as empty fields.
    auto line = [&](size_t index) { return index < lines.size() ? CutField(lines[index]) : ""; };
    ButtonRecords records;
    for (size_t n = 0; n < records.size(); ++n) {
        const size_t first = n * LinesPerButton;
        records[n].ToolPath = line(first);
        records[n].IconPath = line(first + 1);
        records[n].HintText = line(first + 2);
        records[n].HelpPath = line(first + 3);
    }
    return records;
}

// Writes the records out in memory and compares. A field that was cut, text in one of a button's
// two spare lines or text after the last button makes this false; a short file or extra empty
// lines do not.
bool RecordsHoldAllLines(const std::vector<std::string>& lines, const ButtonRecords& records) {
    const std::vector<std::string> written = GroupLines(records);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& kept = i < written.size() ? written[i] : std::string();
        if (lines[i] != kept) return false;
    }
    return true;
}

std::vector<std::string> LauncherTextLines(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE"))
        return MyFunctions::decodeLines(bytes);
    switch (unmarkedUtf16(bytes)) {
        case Utf16::LittleEndian:
            // The mark is put in front so that decodeLines takes the bytes as little-endian
            // UTF-16.
            return MyFunctions::decodeLines("\xFF\xFE" + std::string(bytes));
        case Utf16::BigEndian: {
            std::string swapped = "\xFF\xFE" + std::string(bytes);
            // Starts behind the mark and swaps pairs, so 00 41 becomes 41 00. An odd last byte
            // stays where it is.
            for (size_t i = 2; i + 1 < swapped.size(); i += 2)
                std::swap(swapped[i], swapped[i + 1]);
            return MyFunctions::decodeLines(swapped);
        }
        case Utf16::No:
            break;
    }
    return MyFunctions::decodeLines(bytes);
}

bool ReadLauncherText(const fs::path& file, std::vector<std::string>& lines, std::string* error) {
    lines.clear();
    std::string bytes, reason;
    if (!platform::readRegularFile(file, MyFunctions::kMaxTextFileBytes, bytes, &reason)) {
        if (error) *error = "Cannot read " + file.string() + ": " + reason;
        return false;
    }
    lines = LauncherTextLines(bytes);
    return true;
}

bool WriteLauncherText(const fs::path& file, const std::vector<std::string>& lines,
                       std::string* error) {
    // A character the code page lacks comes back from it as "?".
    TextEncoding encoding = TextEncoding::Ansi;
    // One line that does not survive the round trip switches the whole file to UTF-8, since a file
    // has a single encoding.
    for (const std::string& line : lines)
        if (!MyFunctions::isAsciiText(line) &&
            platform::cp1252ToUtf8(platform::utf8ToCp1252(line)) != line)
            encoding = TextEncoding::Utf8Bom;
    return MyFunctions::WriteWholeFile(file, MyFunctions::encodeLines(lines, encoding), error);
}

bool ReadGroupFile(const fs::path& file, ButtonRecords& records, std::string* error, bool* whole) {
    std::vector<std::string> lines;
    if (!ReadLauncherText(file, lines, error)) return false;
    records = RecordsFromLines(lines);
    if (whole) *whole = RecordsHoldAllLines(lines, records);
    return true;
}

bool WriteGroupFile(const fs::path& file, const ButtonRecords& records, std::string* error) {
    return WriteLauncherText(file, GroupLines(records), error);
}

}  // namespace launcher
