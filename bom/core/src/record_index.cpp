#include "bom/record_index.h"

#include <algorithm>

#include "bom/parallel.h"
#include "bom/record.h"
#include "platform/memory.h"

namespace bom {
namespace {

void makePartKey(std::string_view record, std::string& key) {
    key.assign(fieldView(record, FieldMirror));
    key += ';';
    key += fieldView(record, FieldName);
}

// Room for `count` elements, in huge pages where the list is large.
template <class Vector>
void reserveLarge(Vector& list, size_t count) {
    if (list.capacity() >= count) return;
    list.reserve(count);
    platform::preferHugePages(list.data(), count * sizeof(typename Vector::value_type));
}

// A line's share of the fingerprint: its text's hash mixed with its number.
uint64_t lineFingerprint(size_t line, std::string_view text) {
    uint64_t h = std::hash<std::string_view>()(text) ^ (line * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

uint64_t fingerprintOf(const std::vector<std::string>& records) {
    uint64_t sum = records.size();
    for (size_t line = 1; line < records.size(); ++line)
        sum += lineFingerprint(line, records[line]);
    return sum;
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

void RecordIndex::TextIds::reserveTexts(size_t bytes) {
    if (texts_.capacity() >= bytes) return;
    texts_.reserve(bytes);
    platform::preferHugePages(texts_.data(), bytes);
}

void RecordIndex::TextIds::clear(size_t expected) {
    texts_.clear();
    spans_.clear();
    reserveLarge(spans_, expected);
    size_t capacity = 16;
    while (capacity < 2 * expected)
        capacity *= 2;
    if (table_.capacity() < capacity) {
        table_.clear();
        reserveLarge(table_, capacity);
    }
    table_.assign(std::max(capacity, table_.size()), {0, 0});
}

void RecordIndex::TextIds::rehash(size_t capacity) {
    table_.assign(capacity, {0, 0});
    const size_t mask = capacity - 1;
    for (uint32_t id = 0; id < spans_.size(); ++id) {
        uint64_t h = std::hash<std::string_view>()(text(id));
        size_t i = h & mask;
        while (table_[i].first)
            i = (i + 1) & mask;
        table_[i] = {id + 1, static_cast<uint32_t>(h >> 32)};
    }
}

uint32_t RecordIndex::TextIds::find(std::string_view wanted) const {
    return find(wanted, std::hash<std::string_view>()(wanted));
}

uint32_t RecordIndex::TextIds::find(std::string_view wanted, uint64_t h) const {
    if (table_.empty()) return kNone;
    const size_t mask = table_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        auto [slot, slotTag] = table_[i];
        if (slot == 0) return kNone;
        if (slotTag == tag && text(slot - 1) == wanted) return slot - 1;
    }
}

uint32_t RecordIndex::TextIds::insert(std::string_view wanted) {
    return insert(wanted, std::hash<std::string_view>()(wanted));
}

uint32_t RecordIndex::TextIds::insert(std::string_view wanted, uint64_t h) {
    // At most half the slots are taken, so a search ends soon at a free one.
    if (2 * (spans_.size() + 1) > table_.size()) rehash(std::max<size_t>(16, 2 * table_.size()));
    const size_t mask = table_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        auto [slot, slotTag] = table_[i];
        if (slot == 0) {
            uint32_t id = static_cast<uint32_t>(spans_.size());
            spans_.emplace_back(texts_.size(), wanted.size());
            texts_ += wanted;
            table_[i] = {id + 1, tag};
            return id;
        }
        if (slotTag == tag && text(slot - 1) == wanted) return slot - 1;
    }
}

void RecordIndex::rebuild(const std::vector<std::string>& records, unsigned threads) {
    const size_t count = records.size() > 1 ? records.size() - 1 : 0;
    // First what each line alone gives (the hashes of its keys), side by side.
    std::vector<LineHashes> hashes;
    reserveLarge(hashes, count);
    hashes.resize(count);
    parallelChunks(count, threads, [&](size_t begin, size_t end) {
        std::string partKey;
        for (size_t r = begin; r < end; ++r)
            hashes[r] = hashesOf(records[r + 1], partKey);
    });
    const size_t tasks = std::min<size_t>(kPartitions, threadsFor(count, threads));
    partitionBits_ = tasks > 1 ? 3 : 0;
    // Room for every partition's keys at once: the buffers do not grow (and copy) while they
    // fill.
    size_t keys[kPartitions] = {}, keyBytes[kPartitions] = {}, parts[kPartitions] = {},
           partBytes[kPartitions] = {};
    for (const LineHashes& line : hashes) {
        if (line.keys) {
            ++keys[partitionOf(line.firstKey)];
            keyBytes[partitionOf(line.firstKey)] += line.keySize;
        }
        ++parts[partitionOf(line.part)];
        partBytes[partitionOf(line.part)] += line.partSize;
    }
    reserveLarge(partOfLine_, records.size());
    partOfLine_.assign(records.size(), kNone);
    // Then the partitions, side by side: each goes through the lines in their order and takes
    // the keys that fall into it, so its ids and lists are those one pass would give.
    std::vector<std::vector<uint32_t>> partsOfTask(tasks);
    runTogether(tasks, [&](size_t task) {
        unsigned mine = 0;
        for (unsigned p = task; p < kPartitions; p += static_cast<unsigned>(tasks)) {
            mine |= 1u << p;
            Partition& partition = partitions_[p];
            partition.rowKeys.clear(keys[p]);
            partition.rowKeys.reserveTexts(keyBytes[p]);
            partition.keyLines.clear();
            reserveLarge(partition.keyLines, keys[p]);
            partition.partKeys.clear(parts[p]);
            partition.partKeys.reserveTexts(partBytes[p]);
            partition.partCounts.clear();
        }
        // The parts of the lines are noted here and written after: threads writing next to one
        // another in one list would pass its cache lines to and fro.
        std::vector<uint32_t>& parts = partsOfTask[task];
        parts.reserve(count / tasks + count / 8 + 16);
        std::string partKey;
        for (size_t line = 1; line < records.size(); ++line) {
            uint32_t part = add(line, records[line], hashes[line - 1], mine, partKey);
            if (part != kNone) parts.push_back(part);
        }
    });
    // Each task took its lines in ascending order.
    std::vector<size_t> next(tasks, 0);
    for (size_t line = 1; line < records.size(); ++line) {
        const size_t task = partitionOf(hashes[line - 1].part) % tasks;
        partOfLine_[line] = partsOfTask[task][next[task]++];
    }
    fingerprint_ = fingerprintOf(records);
    fingerprintKnown_ = true;
}

bool RecordIndex::indexes(const std::vector<std::string>& records) const {
    return fingerprintKnown_ && fingerprint_ == fingerprintOf(records);
}

RecordIndex::LineHashes RecordIndex::hashesOf(std::string_view text, std::string& partKey) {
    LineHashes hashes;
    makePartKey(text, partKey);
    hashes.part = std::hash<std::string_view>()(partKey);
    hashes.partSize = static_cast<uint32_t>(partKey.size());
    forEachRowKey(text, [&](std::string_view key) {
        if (hashes.keys++ > 0) return;
        hashes.firstKey = std::hash<std::string_view>()(key);
        hashes.keyAt = static_cast<uint32_t>(key.data() - text.data());
        hashes.keySize = static_cast<uint32_t>(key.size());
    });
    hashes.hidden = contains(text, kHiddenTag);
    return hashes;
}

void RecordIndex::add(size_t line, std::string_view text) {
    if (partOfLine_.size() <= line) partOfLine_.resize(line + 1, kNone);
    partOfLine_[line] = add(line, text, hashesOf(text, partKey_), kAllPartitions, partKey_);
}

uint32_t RecordIndex::add(size_t line, std::string_view text, const LineHashes& hashes,
                          unsigned partitions, std::string& partKey) {
    auto addKey = [&](std::string_view key, uint64_t hash) {
        const unsigned p = partitionOf(hash);
        if (!(partitions >> p & 1)) return;
        Partition& partition = partitions_[p];
        uint32_t id = partition.rowKeys.insert(key, hash);
        if (id == partition.keyLines.size()) partition.keyLines.emplace_back();
        partition.keyLines[id].insert(line);
    };
    if (hashes.keys == 1)
        addKey(text.substr(hashes.keyAt, hashes.keySize), hashes.firstKey);
    else if (hashes.keys > 1)
        forEachRowKey(
            text, [&](std::string_view key) { addKey(key, std::hash<std::string_view>()(key)); });

    const unsigned p = partitionOf(hashes.part);
    if (!(partitions >> p & 1)) return kNone;
    Partition& partition = partitions_[p];
    makePartKey(text, partKey);
    uint32_t part = partition.partKeys.insert(partKey, hashes.part);
    if (part == partition.partCounts.size()) partition.partCounts.emplace_back();
    ++partition.partCounts[part].all;
    if (hashes.hidden) ++partition.partCounts[part].hidden;
    return p << kLocalBits | part;
}

void RecordIndex::subtract(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view key) {
        const uint64_t hash = std::hash<std::string_view>()(key);
        Partition& partition = partitions_[partitionOf(hash)];
        uint32_t id = partition.rowKeys.find(key, hash);
        if (id != kNone) partition.keyLines[id].erase(line);
    });
    makePartKey(text, partKey_);
    const uint64_t hash = std::hash<std::string_view>()(partKey_);
    Partition& partition = partitions_[partitionOf(hash)];
    uint32_t part = partition.partKeys.find(partKey_, hash);
    if (part == kNone || partition.partCounts[part].all <= 0) return;
    --partition.partCounts[part].all;
    if (contains(text, kHiddenTag)) --partition.partCounts[part].hidden;
}

void RecordIndex::shiftLines(size_t from, int by) {
    for (Partition& partition : partitions_)
        for (KeyLines& lines : partition.keyLines)
            lines.shift(from, by);
}

void RecordIndex::replaced(size_t line, std::string_view before, std::string_view after) {
    subtract(line, before);
    add(line, after);
    fingerprint_ += lineFingerprint(line, after) - lineFingerprint(line, before);
}

void RecordIndex::inserted(size_t line, std::string_view text) {
    fingerprintKnown_ = false;
    shiftLines(line, 1);
    if (line <= partOfLine_.size())
        partOfLine_.insert(partOfLine_.begin() + static_cast<long>(line), kNone);
    add(line, text);
}

void RecordIndex::removed(size_t line, std::string_view text) {
    fingerprintKnown_ = false;
    subtract(line, text);
    if (line < partOfLine_.size()) partOfLine_.erase(partOfLine_.begin() + static_cast<long>(line));
    shiftLines(line + 1, -1);
}

size_t RecordIndex::lineOfRowKey(std::string_view rowKey) const {
    const uint64_t hash = std::hash<std::string_view>()(rowKey);
    const Partition& partition = partitions_[partitionOf(hash)];
    uint32_t id = partition.rowKeys.find(rowKey, hash);
    return id == kNone || partition.keyLines[id].empty() ? 0 : partition.keyLines[id].last();
}

bool RecordIndex::showsHiddenMark(std::string_view tagTail) const {
    if (!contains(tagTail, kHiddenTag)) return false;
    size_t line = lineOfRowKey(GetRowIdTag(tagTail));
    if (line == 0 || line >= partOfLine_.size() || partOfLine_[line] == kNone) return false;
    const uint32_t part = partOfLine_[line];
    const PartCount& count =
        partitions_[part >> kLocalBits].partCounts[part & ((1u << kLocalBits) - 1)];
    return count.all > 0 && count.all == count.hidden;
}

}  // namespace bom
