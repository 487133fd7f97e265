#include "bom/record.h"

#include <algorithm>
#include <system_error>

#include "bom/text_file.h"

namespace bom {

const std::array<std::string_view, kFieldCount> kHeaders = {
    " Image",  " Level", " Qty.", " M", " Part/Product", " Wt./Product.", " Wt./Part", " Material",
    "Density", "2D",     "3D",    " C", " Hint"};

Cells splitRecord(std::string_view record) {
    Cells cells;
    splitRecordInto(record, cells);
    return cells;
}

void recordCellSpans(std::string_view record, CellSpans& spans) {
    // The same cells as GetFieldSep for 0..12 and TailFromField13, in one pass.
    size_t start = 0;
    int index = 0;
    for (; index < kFieldCount; ++index) {
        size_t end = record.find(';', start);
        if (end == std::string_view::npos) {
            // The last field has no separator after it and takes the rest; npos in start then
            // marks that the record has ended.
            spans[index] = {start, record.size() - start};
            start = std::string_view::npos;
            ++index;
            break;
        }
        spans[index] = {start, end - start};
        start = end + 1;
    }
    // The caller may reuse spans, so fields the record lacks are emptied rather than left from an
    // earlier record.
    for (int rest = index; rest < kFieldCount; ++rest)
        spans[rest] = {};
    if (start == std::string_view::npos) {
        // Fewer than 13 separators: field 13 is empty, the tail is the whole record.
        spans[kTagTailCell] = {0, record.size()};
        return;
    }
    std::string_view field13 = record.substr(start);
    field13 = field13.substr(0, field13.find(';'));
    // The tail begins where the text of field 13 first occurs in the record, which may be before
    // field 13 itself.
    size_t tail = field13.empty() ? 0 : record.find(field13);
    // With "A" in field 0, fields 1 to 12 empty and "A" in field 13, the search hits offset 0 and
    // the tail is the whole record.
    spans[kTagTailCell] = {tail, record.size() - tail};
}

// The cells keep their buffers from call to call. The record must not point into them, since they
// are overwritten while it is still being read. commaToPoint changes the tag tail as well as the
// fields.
void splitRecordInto(std::string_view record, Cells& cells, bool commaToPoint) {
    CellSpans spans;
    recordCellSpans(record, spans);
    for (int i = 0; i < kCellCount; ++i) {
        std::string& cell = cells[i];
        cell.assign(record.data() + spans[i].offset, spans[i].size);
        if (commaToPoint)
            for (char& c : cell)
                if (c == ',') c = '.';
    }
}

// Does not restore a record with fewer than 13 separators, because its tail cell repeats the whole
// record.
std::string joinCells(const Cells& cells) {
    size_t size = kCellCount;
    for (const auto& cell : cells)
        size += cell.size();
    std::string line;
    line.reserve(size);
    for (int i = 0; i < kCellCount; ++i) {
        if (i) line += ';';
        line += cells[i];
    }
    return line;
}

std::string GetRowIdTag(std::string_view text) {
    size_t start = text.find(kRowIdTagStart);
    // Without a key start the result runs from the beginning of the text: "ab]c" gives "ab]".
    if (start == std::string_view::npos) start = 0;
    size_t end = text.find(']', start);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(start, end - start + 1));
}

size_t recordLineOfRowKey(LinesView records, std::string_view rowKey) {
    // An empty key fails the first test, so back() is not reached for it.
    if (rowKey.rfind(kRowIdTagStart, 0) != 0 || rowKey.back() != ']') return 0;
    for (size_t line = records.size(); line-- > 1;)
        if (contains(records[line], rowKey)) return line;
    return 0;
}

// Goes strictly by the 13th separator and is empty without it, unlike the tail cell of
// recordCellSpans(), which then holds the whole record.
std::string_view tagTailOf(std::string_view record) {
    size_t at = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        at = record.find(';', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    return record.substr(at);
}

// The result points into the record and lives no longer than its text. A missing field and an
// empty one look the same.
std::string_view fieldView(std::string_view record, int index) {
    for (int i = 0; i < index; ++i) {
        size_t separator = record.find(';');
        if (separator == std::string_view::npos) return {};
        record.remove_prefix(separator + 1);
    }
    return record.substr(0, record.find(';'));
}

// A name without the marker gives an empty result, whereas beforeLastDot() returns a text without
// a dot unchanged.
std::string_view ownName(std::string_view name) {
    size_t marker = name.find(kParentMarker);
    return marker == std::string_view::npos ? std::string_view() : name.substr(0, marker);
}

std::string_view beforeLastDot(std::string_view text) {
    size_t dot = text.rfind('.');
    return dot == std::string_view::npos ? text : text.substr(0, dot);
}

namespace {

// A line of nothing but blanks holds no record: trailing empty lines, or the empty line that a
// LF CR ending makes between two records.
bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

bool readExportFile(const std::filesystem::path& file, TextLineList& lines, std::string* error) {
    if (!readLineList(file, lines, error)) return false;
    lines.lines.eraseIf(1, isBlankLine);
    return true;
}

bool writeExportFile(const std::filesystem::path& file, const TextLineList& lines,
                     std::string* error) {
    // A name edited to hold a character the export's code page lacks keeps it.
    return writeLineList(file, lines.lines, error, encodingThatHolds(lines.lines, lines.encoding));
}

bool readExportFile(const std::filesystem::path& file, TextLines& lines, std::string* error) {
    if (!readTextLinesInParts(file, lines, error)) return false;
    // The check keeps begin() + 1 valid for an empty list.
    if (lines.lines.size() > 1)
        lines.lines.erase(std::remove_if(lines.lines.begin() + 1, lines.lines.end(),
                                         [](const std::string& line) { return isBlankLine(line); }),
                          lines.lines.end());
    return true;
}

bool writeExportFile(const std::filesystem::path& file, const TextLines& lines,
                     std::string* error) {
    return writeTextLines(file, lines.lines, error, encodingThatHolds(lines.lines, lines.encoding));
}

// The value is assigned only after a full read, so on false the caller's earlier value stands. A
// missing file and a failed read are not told apart.
bool readMarker(const std::filesystem::path& file, std::string& value) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    std::string text;
    if (!readTextFile(file, text, nullptr)) return false;
    value = std::move(text);
    return true;
}

}  // namespace bom
