#include "launcher/group_file.h"

namespace launcher {

namespace fs = std::filesystem;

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

bool ReadGroupFile(const fs::path& file, ButtonRecords& records, std::string* error) {
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines, error)) return false;
    records = RecordsFromLines(lines);
    return true;
}

bool WriteGroupFile(const fs::path& file, const ButtonRecords& records, std::string* error) {
    return WriteTextLines(file, GroupLines(records), error);
}

}  // namespace launcher
