#pragma once
// An index over the record list: which line holds a row key, and how many records of a part are
// hidden. The grid asks it for every row it paints, so it is kept current by every record edit
// instead of scanning the list per cell.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bom {

class RecordIndex {
public:
    RecordIndex() = default;
    explicit RecordIndex(const std::vector<std::string>& records) { rebuild(records); }

    // The record list with line 0 the BOM name.
    void rebuild(const std::vector<std::string>& records);

    // The last record line (from 1 on) that contains the row key ("[ROW-ID<n>]"); 0 when none.
    size_t lineOfRowKey(std::string_view rowKey) const;

    // A row whose tag tail holds "[~Hidden]" shows the hidden mark when every record of its part
    // (the same mirror flag and the same name with its parent) is hidden.
    bool showsHiddenMark(std::string_view tagTail) const;

    // Record edits: line numbers count from 1, as in the record list.
    void replaced(size_t line, std::string_view before, std::string_view after);
    void inserted(size_t line, std::string_view text);
    void removed(size_t line, std::string_view text);

private:
    struct PartCount {
        int all = 0;
        int hidden = 0;
    };
    void add(size_t line, std::string_view text);
    void subtract(size_t line, std::string_view text);
    void shiftLines(size_t from, int by);

    // Row key -> ascending line numbers of the lines that contain it.
    std::unordered_map<std::string, std::vector<size_t>> rowKeyLines_;
    // Mirror flag + ";" + name -> its records.
    std::unordered_map<std::string, PartCount> parts_;
    // The part key of each line (index = line number; line 0 unused).
    std::vector<std::string> partKeyOfLine_;
};

}  // namespace bom
