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
    using Parts = std::unordered_map<std::string, PartCount>;
    // The lines that contain one row key, ascending. Most keys stand in one line, which needs no
    // list of its own.
    class KeyLines {
    public:
        bool empty() const { return single_ == 0 && many_.empty(); }
        size_t last() const { return single_ ? single_ : many_.back(); }
        void insert(size_t line);
        void erase(size_t line);
        void shift(size_t from, int by);

    private:
        size_t single_ = 0;         // the only line (lines count from 1)
        std::vector<size_t> many_;  // when there are two or more
    };
    void add(size_t line, std::string_view text);
    void subtract(size_t line, std::string_view text);
    void shiftLines(size_t from, int by);

    std::unordered_map<std::string, KeyLines> rowKeyLines_;
    // Mirror flag + ";" + name -> its records. Entries stay when their count falls to zero, so
    // the pointers below never dangle.
    Parts parts_;
    // The part entry of each line (index = line number; line 0 unused).
    std::vector<Parts::value_type*> partOfLine_;
    std::string partKey_;  // reused while keys are made
};

}  // namespace bom
