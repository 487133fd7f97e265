/*
 * Loads, edits and saves a small text file whose lines are records with fields parted by ";".
 * Lines stay in the file's own encoding, and callers see UTF-8: line() converts on the way out,
 * encode() on the way in. Both depend on the byte-order mark found by load(), so a file goes back
 * in the encoding it came in.
 */
#include "myfunctions/hand_back.h"

#include "myfunctions/fields.h"
#include "myfunctions/text_lines.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "platform/temp_folder.h"

namespace MyFunctions {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::filesystem::path HandBackPath(std::string* error) {
    const std::filesystem::path folder = platform::tempFolder(error);
    if (folder.empty()) return {};
    return folder / "hs.dat";
}

bool HandBackFile::load(const std::filesystem::path& file, std::string* error) {
    // The old content goes first, so a failed load leaves the object without lines.
    lines_.clear();
    byteOrderMark_ = false;
    std::string bytes, reason;
    if (!platform::readRegularFile(file, kMaxHandBackBytes, bytes, &reason)) {
        if (error) *error = "Cannot read " + file.string() + ": " + reason;
        return false;
    }
    std::string_view rest = bytes;
    if (rest.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        rest.remove_prefix(kByteOrderMark.size());
    }
    std::string current;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // CR LF, LF and CR each end a line, and blank lines are kept: "a", a break, another break
        // and "b" give three lines.
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        lines_.push_back(std::move(current));
        // A moved-from string has no certain content, so it is cleared before reuse.
        current.clear();
        if (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
    }
    if (!current.empty()) lines_.push_back(std::move(current));
    return true;
}

bool HandBackFile::save(const std::filesystem::path& file, std::string* error) const {
    std::string bytes = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const std::string& line : lines_) {
        bytes += line;
        bytes += "\r\n";
    }
    return WriteWholeFile(file, bytes, error);
}

// An index past the end throws std::out_of_range, here and in setField.
std::string HandBackFile::line(size_t index) const {
    const std::string& stored = lines_.at(index);
    return byteOrderMark_ ? stored : platform::cp1252ToUtf8(stored);
}

std::vector<std::string> HandBackFile::lines() const {
    std::vector<std::string> result;
    result.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i)
        result.push_back(line(i));
    return result;
}

void HandBackFile::setField(size_t index, int field, std::string_view text) {
    std::string& stored = lines_.at(index);
    const std::string value = encode(text);
    // An absent field also reads as empty, so the separators are counted as well: setting field 2
    // of "a" to empty text must still give "a;;". Leaving an equal field alone also matters from
    // field 13 on, where SetField would drop the fields after it.
    if (GetField(stored, field) == value && CountChar(';', stored) >= field) return;
    stored = SetField(stored, field, value);
}

void HandBackFile::setLines(const std::vector<std::string>& texts) {
    lines_.clear();
    for (const std::string& text : texts)
        lines_.push_back(encode(text));
}

std::string HandBackFile::encode(std::string_view text) const {
    return byteOrderMark_ ? std::string(text) : platform::utf8ToCp1252(text);
}

}  // namespace MyFunctions
