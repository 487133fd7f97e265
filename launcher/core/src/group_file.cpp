#include "launcher/group_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codepage.h"

namespace launcher {

namespace fs = std::filesystem;

std::vector<std::string> LinesFromBytes(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(platform::cp1252ToUtf8(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(platform::cp1252ToUtf8(line));
    return lines;
}

bool ReadTextLines(const fs::path& file, std::vector<std::string>& lines, std::string* error) {
    lines.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot read " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        if (error) *error = "Cannot read " + file.string();
        return false;
    }
    lines = LinesFromBytes(bytes);
    return true;
}

bool WriteTextLines(const fs::path& file, const std::vector<std::string>& lines,
                    std::string* error) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += platform::utf8ToCp1252(line);
        bytes += "\r\n";
    }
    // Written beside the file and moved over it, so that a failed write keeps the old file.
    fs::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error) *error = "Cannot write " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        out << bytes;
        out.flush();
        if (!out) {
            if (error) *error = "Cannot write " + file.string();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        if (error) *error = "Cannot write " + file.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

namespace {

std::string singleLine(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

}  // namespace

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

bool RecordsHoldAllLines(const std::vector<std::string>& lines, const ButtonRecords& records) {
    const std::vector<std::string> written = GroupLines(records);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& kept = i < written.size() ? written[i] : std::string();
        if (lines[i] != kept) return false;
    }
    return true;
}

bool ReadGroupFile(const fs::path& file, ButtonRecords& records, std::string* error, bool* whole) {
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, error)) return false;
    records = RecordsFromLines(lines);
    if (whole) *whole = RecordsHoldAllLines(lines, records);
    return true;
}

bool WriteGroupFile(const fs::path& file, const ButtonRecords& records, std::string* error) {
    return WriteTextLines(file, GroupLines(records), error);
}

}  // namespace launcher
