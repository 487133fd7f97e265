#include "bom/record_index.h"

#include <algorithm>

#include "bom/record.h"

namespace bom {
namespace {

std::string partKey(std::string_view record) {
    std::string key(fieldView(record, FieldMirror));
    key += ';';
    key += fieldView(record, FieldName);
    return key;
}

}  // namespace

void RecordIndex::rebuild(const std::vector<std::string>& records) {
    rowKeyLines_.clear();
    parts_.clear();
    partKeyOfLine_.assign(records.size(), std::string());
    for (size_t line = 1; line < records.size(); ++line)
        add(line, records[line]);
}

void RecordIndex::add(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view key) {
        auto& lines = rowKeyLines_[std::string(key)];
        auto at = std::lower_bound(lines.begin(), lines.end(), line);
        if (at == lines.end() || *at != line) lines.insert(at, line);
    });
    if (partKeyOfLine_.size() <= line) partKeyOfLine_.resize(line + 1);
    partKeyOfLine_[line] = partKey(text);
    PartCount& count = parts_[partKeyOfLine_[line]];
    ++count.all;
    if (contains(text, kHiddenTag)) ++count.hidden;
}

void RecordIndex::subtract(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view key) {
        auto found = rowKeyLines_.find(std::string(key));
        if (found == rowKeyLines_.end()) return;
        auto& lines = found->second;
        lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
        if (lines.empty()) rowKeyLines_.erase(found);
    });
    auto found = parts_.find(partKey(text));
    if (found == parts_.end()) return;
    --found->second.all;
    if (contains(text, kHiddenTag)) --found->second.hidden;
    if (found->second.all <= 0) parts_.erase(found);
}

void RecordIndex::shiftLines(size_t from, int by) {
    for (auto& [key, lines] : rowKeyLines_)
        for (size_t& line : lines)
            if (line >= from) line = static_cast<size_t>(static_cast<long long>(line) + by);
}

void RecordIndex::replaced(size_t line, std::string_view before, std::string_view after) {
    subtract(line, before);
    add(line, after);
}

void RecordIndex::inserted(size_t line, std::string_view text) {
    shiftLines(line, 1);
    if (line <= partKeyOfLine_.size())
        partKeyOfLine_.insert(partKeyOfLine_.begin() + static_cast<long>(line), std::string());
    add(line, text);
}

void RecordIndex::removed(size_t line, std::string_view text) {
    subtract(line, text);
    if (line < partKeyOfLine_.size())
        partKeyOfLine_.erase(partKeyOfLine_.begin() + static_cast<long>(line));
    shiftLines(line + 1, -1);
}

size_t RecordIndex::lineOfRowKey(std::string_view rowKey) const {
    auto found = rowKeyLines_.find(std::string(rowKey));
    return found == rowKeyLines_.end() || found->second.empty() ? 0 : found->second.back();
}

bool RecordIndex::showsHiddenMark(std::string_view tagTail) const {
    if (!contains(tagTail, kHiddenTag)) return false;
    size_t line = lineOfRowKey(GetRowIdTag(tagTail));
    if (line == 0 || line >= partKeyOfLine_.size()) return false;
    auto found = parts_.find(partKeyOfLine_[line]);
    return found != parts_.end() && found->second.all == found->second.hidden;
}

}  // namespace bom
