#include "bom/record_index.h"

#include <algorithm>

#include "bom/record.h"

namespace bom {
namespace {

void makePartKey(std::string_view record, std::string& key) {
    key.assign(fieldView(record, FieldMirror));
    key += ';';
    key += fieldView(record, FieldName);
}

size_t shifted(size_t line, size_t from, int by) {
    return line >= from ? static_cast<size_t>(static_cast<long long>(line) + by) : line;
}

}  // namespace

void RecordIndex::KeyLines::insert(size_t line) {
    if (empty()) {
        single_ = line;
    } else if (single_) {
        if (single_ == line) return;
        many_ = {std::min(single_, line), std::max(single_, line)};
        single_ = 0;
    } else {
        auto at = std::lower_bound(many_.begin(), many_.end(), line);
        if (at == many_.end() || *at != line) many_.insert(at, line);
    }
}

void RecordIndex::KeyLines::erase(size_t line) {
    if (single_) {
        if (single_ == line) single_ = 0;
        return;
    }
    many_.erase(std::remove(many_.begin(), many_.end(), line), many_.end());
    if (many_.size() == 1) {
        single_ = many_.front();
        many_.clear();
    }
}

void RecordIndex::KeyLines::shift(size_t from, int by) {
    single_ = single_ ? shifted(single_, from, by) : 0;
    for (size_t& line : many_)
        line = shifted(line, from, by);
}

void RecordIndex::rebuild(const std::vector<std::string>& records) {
    rowKeyLines_.clear();
    parts_.clear();
    rowKeyLines_.reserve(records.size());
    partOfLine_.assign(records.size(), nullptr);
    for (size_t line = 1; line < records.size(); ++line)
        add(line, records[line]);
}

void RecordIndex::add(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view key) { rowKeyLines_[std::string(key)].insert(line); });
    if (partOfLine_.size() <= line) partOfLine_.resize(line + 1, nullptr);
    makePartKey(text, partKey_);
    auto part = parts_.try_emplace(partKey_).first;
    partOfLine_[line] = &*part;
    ++part->second.all;
    if (contains(text, kHiddenTag)) ++part->second.hidden;
}

void RecordIndex::subtract(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view key) {
        auto found = rowKeyLines_.find(std::string(key));
        if (found == rowKeyLines_.end()) return;
        found->second.erase(line);
        if (found->second.empty()) rowKeyLines_.erase(found);
    });
    makePartKey(text, partKey_);
    auto found = parts_.find(partKey_);
    if (found == parts_.end() || found->second.all <= 0) return;
    --found->second.all;
    if (contains(text, kHiddenTag)) --found->second.hidden;
}

void RecordIndex::shiftLines(size_t from, int by) {
    for (auto& [key, lines] : rowKeyLines_)
        lines.shift(from, by);
}

void RecordIndex::replaced(size_t line, std::string_view before, std::string_view after) {
    subtract(line, before);
    add(line, after);
}

void RecordIndex::inserted(size_t line, std::string_view text) {
    shiftLines(line, 1);
    if (line <= partOfLine_.size())
        partOfLine_.insert(partOfLine_.begin() + static_cast<long>(line), nullptr);
    add(line, text);
}

void RecordIndex::removed(size_t line, std::string_view text) {
    subtract(line, text);
    if (line < partOfLine_.size()) partOfLine_.erase(partOfLine_.begin() + static_cast<long>(line));
    shiftLines(line + 1, -1);
}

size_t RecordIndex::lineOfRowKey(std::string_view rowKey) const {
    auto found = rowKeyLines_.find(std::string(rowKey));
    return found == rowKeyLines_.end() || found->second.empty() ? 0 : found->second.last();
}

bool RecordIndex::showsHiddenMark(std::string_view tagTail) const {
    if (!contains(tagTail, kHiddenTag)) return false;
    size_t line = lineOfRowKey(GetRowIdTag(tagTail));
    if (line == 0 || line >= partOfLine_.size() || !partOfLine_[line]) return false;
    const PartCount& count = partOfLine_[line]->second;
    return count.all > 0 && count.all == count.hidden;
}

}  // namespace bom
