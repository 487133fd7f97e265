/*
 * Turns a part file's bytes into the texts the window shows. readKey cuts the key out, lookUp
 * checks its form and searches the table, and failures come back as a message with no cells. The
 * table is split into lines and fields once, at construction, and only read afterwards.
 */
#include "material_table.h"

#include "platform/codepage.h"

namespace densilook {
namespace {

std::vector<std::string> split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t end = line.find(separator, start);
        // At the last field end is npos and substr cuts the oversized count to the rest. An empty
        // line still gives one empty field, which date() relies on.
        fields.emplace_back(line.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

}  // namespace

KeyScan readKey(std::string_view bytes) {
    std::string text(bytes);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Replaces byte for byte; lookUp takes such a blank inside a key as damage.
        if (byte <= 32 || byte == 127) c = ' ';
    }
    KeyScan scan;
    const size_t first = text.find(kKeyStart);
    if (first == std::string::npos) return scan;
    // Shorter than 12 characters when the file ends sooner.
    scan.key = text.substr(first, 12);
    scan.moreThanOne = text.find(kKeyStart, first + 16) != std::string::npos;
    return scan;
}

MaterialTable::MaterialTable(std::string_view cp1252Text) {
    const std::string text = platform::cp1252ToUtf8(cp1252Text);
    std::vector<std::string> lines = split(text, '\n');
    // The line feed ending the last line leaves an empty piece behind it, as does an empty text.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& line : lines)
        lines_.push_back(split(line, '\t'));
}

std::vector<std::string> MaterialTable::titles() const {
    std::vector<std::string> titles(kColumnCount);
    if (lines_.empty()) return titles;
    for (int i = 0; i < kColumnCount; ++i)
        if (size_t(kFirstColumn + i) < lines_[0].size()) titles[i] = lines_[0][kFirstColumn + i];
    return titles;
}

std::string MaterialTable::date() const {
    return lines_.size() > 2 ? lines_[2][0] : std::string();
}

std::optional<std::vector<std::string>> MaterialTable::find(const std::string& key) const {
    // Only the key column counts: a key named in another material's remarks is not its key.
    for (size_t i = 3; i < lines_.size(); ++i)
        if (lines_[i].size() > 1 && lines_[i][1] == key) return lines_[i];
    return std::nullopt;
}

Lookup lookUp(const MaterialTable& table, const std::string& key) {
    // The order matters: a damaged key must not reach the search, where it would be reported as
    // unknown.
    if (key.empty()) return {" Material entry not found!", {}};
    // A blank inside the key comes from damaged bytes.
    if (key.find(' ') != std::string::npos) return {"Material entry corrupt or not readable!", {}};
    const auto line = table.find(key);
    if (!line) return {key + " --> Material unknown. Please update to latest version!", {}};
    // Lines with too few columns give empty texts.
    auto column = [&](size_t i) { return i < line->size() ? (*line)[i] : std::string(); };
    Lookup result;
    result.material = " " + column(4) + "  " + column(3) + " " + column(8);
    for (int i = 0; i < kColumnCount; ++i)
        result.cells.push_back(column(kFirstColumn + i));
    return result;
}

std::string massText(const std::string& argument) {
    if (argument.empty()) return "  n/a";
    std::string text = argument;
    // Only the first comma changes: "1,2,3" becomes " 1.2,3".
    if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    return " " + text;
}

std::string surfaceText(const std::string& argument) {
    return argument.empty() ? "  n/a" : " " + argument;
}

}  // namespace densilook
