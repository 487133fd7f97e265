/*
 * Reads and changes INI settings while keeping the file as a list of text lines, so comments,
 * blank lines and order survive a load and save. Lookups scan these lines each time: sectionLine
 * finds the header, and the search for a key runs from there to the next header. Section names and
 * keys ignore letter case. Changes reach the disk only through save().
 */
#include "myfunctions/ini_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "myfunctions/text_lines.h"

namespace MyFunctions {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The section name of a header line, or nullopt.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Text after the bracket is ignored, so "[ Main ] x" names the section "Main", and "[]" has an
    // empty name.
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

}  // namespace

bool IniFile::load(const std::filesystem::path& file, std::string* error) {
    return ReadTextLines(file, lines_, error);
}

bool IniFile::save(const std::filesystem::path& file, std::string* error) const {
    return WriteTextLines(file, lines_, error);
}

// The first header with the name wins; a later section of the same name is not looked at.
int IniFile::sectionLine(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i]);
        if (name && SameTextIgnoringCase(*name, section)) return static_cast<int>(i);
    }
    return -1;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    int header = sectionLine(section);
    if (header < 0) return std::nullopt;
    for (size_t i = header + 1; i < lines_.size() && !headerName(lines_[i]); ++i) {
        std::string_view line = lines_[i];
        // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". Lines without
        // one are skipped.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (SameTextIgnoringCase(trimmed(line.substr(0, eq)), key))
            return std::string(trimmed(line.substr(eq + 1)));
    }
    return std::nullopt;
}

// The default stands in only for a missing key; a key with nothing after "=" gives empty text.
std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto v = value(section, key);
    return v ? *v : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    auto v = value(section, key);
    if (!v || v->empty()) return defaultValue;
    // strtol reports overflow only through errno and does not reset it, so an older error must be
    // cleared first.
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(v->c_str(), &end, 10);
    // The whole value must be a decimal number that fits 32 bits: "12x" and "0x10" both give the
    // default.
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX) return defaultValue;
    return static_cast<int>(number);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    int header = sectionLine(section);
    if (header < 0) {
        // A missing section is added at the end of the file together with its entry.
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(entry);
        return;
    }
    size_t end = header + 1;
    for (; end < lines_.size() && !headerName(lines_[end]); ++end) {
        std::string_view line = lines_[end];
        size_t eq = line.find('=');
        if (eq != std::string_view::npos &&
            SameTextIgnoringCase(trimmed(line.substr(0, eq)), key)) {
            // The whole line is replaced, including any spacing around the old key and value.
            lines_[end] = entry;
            return;
        }
    }
    // After the section's last entry, before any blank lines that end it.
    while (end > static_cast<size_t>(header) + 1 && trimmed(lines_[end - 1]).empty())
        --end;
    lines_.insert(lines_.begin() + end, entry);
}

}  // namespace MyFunctions
