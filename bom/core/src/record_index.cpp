#include "bom/record_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "bom/parallel.h"
#include "bom/record.h"
#include "platform/memory.h"

namespace bom {
namespace {

uint64_t hashOf(std::string_view text) {
    return std::hash<std::string_view>()(text);
}

// The part key of a record: its mirror flag, ";" and its name. The two fields stand side by side,
// so the key is most often a piece of the record (`inRecord`); `scratch` holds it otherwise.
std::string_view partKeyOf(std::string_view record, std::string& scratch,
                           bool* inRecord = nullptr) {
    if (inRecord) *inRecord = false;
    size_t mirror = 0;
    for (int field = 0; field < FieldMirror; ++field) {
        mirror = record.find(';', mirror);
        if (mirror == std::string_view::npos) return ";";
        ++mirror;
    }
    const size_t name = record.find(';', mirror);
    if (name == std::string_view::npos) {
        scratch.assign(record.substr(mirror));
        scratch += ';';
        return scratch;
    }
    if (inRecord) *inRecord = true;
    const size_t end = record.find(';', name + 1);
    return record.substr(mirror, end == std::string_view::npos ? end : end - mirror);
}

// Whether a text has the form of a row key: "[ROW-ID", the key's own text and "]".
bool isRowKey(std::string_view text) {
    return text.size() > kRowIdTagStart.size() && text.starts_with(kRowIdTagStart) &&
           text.ends_with(']');
}

// What the index keeps of a row key: its text between "[ROW-ID" and "]".
std::string_view ownText(std::string_view rowKey) {
    return rowKey.substr(kRowIdTagStart.size(), rowKey.size() - kRowIdTagStart.size() - 1);
}

// Room for `count` elements of a list whose size is known, in huge pages where it is large.
template <class Vector>
void reserveExact(Vector& list, size_t count) {
    if (list.capacity() >= count) return;
    list.reserve(count);
    platform::preferHugePages(list.data(), count * sizeof(typename Vector::value_type));
}

// The bits of a number spread over the whole hash (the finaliser of splitmix64).
uint64_t mixed(uint64_t z) {
    z *= 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A line's share of the fingerprint: its text's hash mixed with its number.
uint64_t lineFingerprint(size_t line, std::string_view text) {
    return mixed(hashOf(text) ^ line);
}

// The sum of the lines' fingerprints, made side by side (a sum has no order to keep).
uint64_t fingerprintOf(LinesView records) {
    const size_t count = records.size() > 1 ? records.size() - 1 : 0;
    std::atomic<uint64_t> sum = records.size();
    parallelChunks(count, 0, [&](size_t begin, size_t end) {
        uint64_t chunk = 0;
        for (size_t r = begin; r < end; ++r)
            chunk += lineFingerprint(r + 1, records[r + 1]);
        sum += chunk;
    });
    return sum;
}

// Line numbers are kept in 32 bits, with the partition of a line's part above its id.
void checkLineCount(size_t lines, int bits) {
    if (lines >= (size_t{1} << bits))
        throw std::length_error("The record list is too long to be indexed.");
}

// A key's own text as a number + 1 when it is one written plainly, else 0: only such a text and
// that number stand for one another.
uint32_t numberCode(std::string_view text) {
    if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return 0;
    uint32_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return number + 1;
}

}  // namespace

RecordIndex::RowKeys::Key RecordIndex::RowKeys::keyOf(std::string_view text) {
    const uint32_t number = numberCode(text);
    return {text, number, number ? mixed(number) : hashOf(text)};
}

RecordIndex::RowKeys::Key RecordIndex::RowKeys::keyOfNumber(uint32_t number) {
    return {{}, number, mixed(number)};
}

void RecordIndex::RowKeys::clear(size_t expected) {
    // At most three slots in four taken (see add()).
    const size_t capacity = std::max<size_t>(16, expected * 4 / 3 + 1);
    table_.assign(std::max(capacity, table_.size()), Slot());
    used_ = 0;
    texts_.clear();
    many_.clear();
    freeLists_.clear();
}

size_t RecordIndex::RowKeys::slotOf(const Key& key) const {
    for (size_t i = homeOf(tagOf(key.hash), table_.size());;
         i = i + 1 == table_.size() ? 0 : i + 1) {
        const uint32_t held = table_[i].key;
        if (held == 0) return i;
        if (key.number ? held == key.number : (held & kText) && texts_[held & ~kText] == key.text)
            return i;
    }
}

void RecordIndex::RowKeys::rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(table_);
    for (const Slot slot : old)
        if (slot.key) {
            const uint64_t hash =
                slot.key & kText ? hashOf(texts_[slot.key & ~kText]) : mixed(slot.key);
            size_t i = homeOf(tagOf(hash), table_.size());
            while (table_[i].key)
                i = i + 1 == table_.size() ? 0 : i + 1;
            table_[i] = slot;
        }
}

void RecordIndex::RowKeys::add(const Key& key, uint32_t line) {
    // At most three slots in four are taken, so a search ends soon at a free one.
    if (4 * (used_ + 1) > 3 * table_.size()) rehash(std::max<size_t>(16, 2 * table_.size()));
    Slot& slot = table_[slotOf(key)];
    if (slot.key == 0) {
        if (key.number) {
            slot.key = key.number;
        } else {
            if (texts_.size() >= kText) throw std::length_error("Too many row keys to index.");
            slot.key = kText | static_cast<uint32_t>(texts_.size());
            texts_.emplace_back(key.text);
        }
        ++used_;
    }
    uint32_t& lines = slot.lines;
    if (lines == 0) {
        lines = line;
    } else if (!(lines & kMany)) {
        if (lines == line) return;
        uint32_t list = static_cast<uint32_t>(many_.size());
        if (freeLists_.empty()) {
            if (list >= kMany) throw std::length_error("Too many row keys stand in several lines.");
            many_.emplace_back();
        } else {
            list = freeLists_.back();
            freeLists_.pop_back();
        }
        many_[list] = {std::min(lines, line), std::max(lines, line)};
        lines = kMany | list;
    } else {
        std::vector<uint32_t>& list = many_[lines & ~kMany];
        auto at = std::lower_bound(list.begin(), list.end(), line);
        if (at == list.end() || *at != line) list.insert(at, line);
    }
}

void RecordIndex::RowKeys::erase(const Key& key, uint32_t line) {
    if (table_.empty()) return;
    Slot& slot = table_[slotOf(key)];
    uint32_t& lines = slot.lines;
    if (!(lines & kMany)) {
        if (lines == line) lines = 0;  // a free slot has no lines either
        return;
    }
    const uint32_t place = lines & ~kMany;
    std::vector<uint32_t>& list = many_[place];
    list.erase(std::remove(list.begin(), list.end(), line), list.end());
    if (list.size() == 1) {
        lines = list.front();
        std::vector<uint32_t>().swap(list);
        freeLists_.push_back(place);
    }
}

uint32_t RecordIndex::RowKeys::last(const Key& key) const {
    if (table_.empty()) return 0;
    const uint32_t lines = table_[slotOf(key)].lines;
    return lines & kMany ? many_[lines & ~kMany].back() : lines;
}

void RecordIndex::RowKeys::shift(size_t from, int by) {
    auto shifted = [&](uint32_t line) {
        return line >= from ? static_cast<uint32_t>(static_cast<int64_t>(line) + by) : line;
    };
    for (Slot& slot : table_)
        if (slot.lines != 0 && !(slot.lines & kMany)) slot.lines = shifted(slot.lines);
    for (std::vector<uint32_t>& list : many_)
        for (uint32_t& line : list)
            line = shifted(line);
}

void RecordIndex::TextIds::clear(size_t expected) {
    texts_.clear();
    starts_.assign(1, 0);
    starts_.reserve(expected + 1);
    // At most three slots in four taken (see insert()).
    const size_t capacity = std::max<size_t>(16, expected * 4 / 3 + 1);
    table_.assign(std::max(capacity, table_.size()), Slot());
}

void RecordIndex::TextIds::rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(table_);
    for (const Slot slot : old)
        if (slot.id) {
            size_t i = homeOf(slot.tag, table_.size());
            while (table_[i].id)
                i = i + 1 == table_.size() ? 0 : i + 1;
            table_[i] = slot;
        }
}

uint32_t RecordIndex::TextIds::find(std::string_view wanted, uint64_t h) const {
    if (table_.empty()) return kNone;
    const uint32_t tag = tagOf(h);
    for (size_t i = homeOf(tag, table_.size());; i = i + 1 == table_.size() ? 0 : i + 1) {
        const Slot slot = table_[i];
        if (slot.id == 0) return kNone;
        if (slot.tag == tag && text(slot.id - 1) == wanted) return slot.id - 1;
    }
}

uint32_t RecordIndex::TextIds::insert(std::string_view wanted, uint64_t h) {
    // At most three slots in four are taken, so a search ends soon at a free one.
    if (4 * (size() + 1) > 3 * table_.size()) rehash(std::max<size_t>(16, 2 * table_.size()));
    const uint32_t tag = tagOf(h);
    for (size_t i = homeOf(tag, table_.size());; i = i + 1 == table_.size() ? 0 : i + 1) {
        const Slot slot = table_[i];
        if (slot.id == 0) {
            if (texts_.size() + wanted.size() > UINT32_MAX)
                throw std::length_error("The record list's keys are too large to be indexed.");
            const uint32_t id = static_cast<uint32_t>(size());
            texts_ += wanted;
            starts_.push_back(static_cast<uint32_t>(texts_.size()));
            table_[i] = {id + 1, tag};
            return id;
        }
        if (slot.tag == tag && text(slot.id - 1) == wanted) return slot.id - 1;
    }
}

void RecordIndex::rebuild(LinesView records, unsigned threads) {
    checkLineCount(records.size(), kLocalBits);
    const size_t count = records.size() > 1 ? records.size() - 1 : 0;
    // First what each line alone gives, side by side: its fingerprint, where its keys go (a byte
    // per line) and, in its place of partOfLine_ until its part is written there, a part of its
    // part key's tag for the count of distinct parts. The lines are hashed again by the tasks
    // that take their keys, which costs less than keeping every line's hashes meanwhile.
    reserveExact(partOfLine_, records.size());
    partOfLine_.assign(records.size(), kNone);
    std::vector<uint8_t> routes(records.size());
    std::atomic<uint64_t> fingerprint = records.size();
    std::atomic<size_t> keysOfTop[kPartitions] = {}, partLinesOfTop[kPartitions] = {},
                        partBytesOfTop[kPartitions] = {};
    parallelChunks(count, threads, [&](size_t begin, size_t end) {
        std::string partKey;
        uint64_t sum = 0;
        size_t keys[kPartitions] = {}, partLines[kPartitions] = {}, partBytes[kPartitions] = {};
        for (size_t line = begin + 1; line < end + 1; ++line) {
            const LineHashes hashes = hashesOf(records[line], partKey);
            partOfLine_[line] = hashes.partTag & ((1u << kRouteTagBits) - 1);
            routes[line] = routeOf(hashes);
            sum += lineFingerprint(line, records[line]);
            if (hashes.keys) ++keys[hashes.keyTop];
            ++partLines[hashes.partTop];
            partBytes[hashes.partTop] += hashes.partSize;
        }
        fingerprint += sum;
        for (unsigned top = 0; top < kPartitions; ++top) {
            keysOfTop[top] += keys[top];
            partLinesOfTop[top] += partLines[top];
            partBytesOfTop[top] += partBytes[top];
        }
    });
    const size_t tasks = std::min<size_t>(kPartitions, threadsFor(count, threads));
    partitionBits_ = tasks > 1 ? 3 : 0;
    // Room for every partition's keys at once: the tables do not grow (and copy) while they
    // fill. Parts often repeat over many lines: their tables are sized to about how many
    // distinct parts there are (linear counting: the bits their hashes set in a bitmap), and
    // their texts and lists are only reserved for the lines, where what is not filled is never
    // touched.
    size_t keys[kPartitions] = {}, partLines[kPartitions] = {}, partBytes[kPartitions] = {};
    for (unsigned top = 0; top < kPartitions; ++top) {
        const unsigned p = partitionBits_ ? top : 0;
        keys[p] += keysOfTop[top];
        partLines[p] += partLinesOfTop[top];
        partBytes[p] += partBytesOfTop[top];
    }
    constexpr size_t kBits = size_t{1} << kRouteTagBits;
    std::vector<uint64_t> partBits(kPartitions * kBits / 64);
    for (size_t line = 1; line < records.size(); ++line) {
        const size_t bit = partPartitionOf(routes[line]) * kBits + partOfLine_[line];
        partBits[bit / 64] |= uint64_t{1} << bit % 64;
    }
    size_t distinctParts[kPartitions];
    for (unsigned p = 0; p < kPartitions; ++p) {
        size_t unset = kBits;
        for (size_t word = p * kBits / 64; word < (p + 1) * kBits / 64; ++word)
            unset -= static_cast<size_t>(std::popcount(partBits[word]));
        // With the bitmap nearly full the count says little: then room for every line.
        const double estimate = unset >= kBits / 64
                                    ? double(kBits) * std::log(double(kBits) / double(unset))
                                    : double(partLines[p]);
        distinctParts[p] = std::min(partLines[p], static_cast<size_t>(estimate * 1.125) + 16);
    }
    // Then the partitions, side by side: each goes through the lines in their order and takes
    // the keys that fall into it, so its ids and lists are those one pass would give. A line's
    // part is written by the one task that takes its part key.
    runTogether(tasks, [&](size_t task) {
        unsigned mine = 0;
        for (unsigned p = task; p < kPartitions; p += static_cast<unsigned>(tasks)) {
            mine |= 1u << p;
            Partition& partition = partitions_[p];
            partition.rowKeys.clear(keys[p]);
            partition.partKeys.clear(distinctParts[p]);
            partition.partKeys.reserveTexts(partBytes[p]);
            partition.partCounts.clear();
            partition.partCounts.reserve(partLines[p]);
        }
        std::string partKey;
        for (size_t line = 1; line < records.size(); ++line) {
            // Lines with nothing for this task are passed by their route alone.
            const uint8_t route = routes[line];
            const unsigned keys = route >> kRouteKeysAt & 3;
            const bool keysHere = keys > 1 || (keys == 1 && mine >> keyPartitionOf(route) & 1);
            if (!keysHere && !(mine >> partPartitionOf(route) & 1)) continue;
            const LineHashes hashes = hashesOf(records[line], partKey);
            uint32_t part = add(line, records[line], hashes, mine, partKey);
            if (part != kNone) partOfLine_[line] = part;
        }
    });
    fingerprint_ = fingerprint;
    fingerprintKnown_ = true;
}

bool RecordIndex::indexes(LinesView records) const {
    return fingerprintKnown_ && fingerprint_ == fingerprintOf(records);
}

RecordIndex::LineHashes RecordIndex::hashesOf(std::string_view text, std::string& partKey) {
    LineHashes hashes;
    bool inLine = false;
    const std::string_view part = partKeyOf(text, partKey, &inLine);
    const uint64_t partHash = hashOf(part);
    hashes.partTag = tagOf(partHash);
    hashes.partTop = static_cast<uint8_t>(partHash >> 61);
    const size_t partAt = inLine ? static_cast<size_t>(part.data() - text.data()) : 0;
    hashes.partInLine = inLine && partAt <= UINT16_MAX && part.size() <= UINT16_MAX;
    hashes.partAt = static_cast<uint16_t>(partAt);
    hashes.partSize = static_cast<uint16_t>(std::min<size_t>(part.size(), UINT16_MAX));
    // The row keys and the hidden mark in one pass over the line's tags, with the keys found as
    // forEachRowKey() finds them.
    for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with(kHiddenTag)) {
            hashes.hidden = 1;
        } else if (rest.starts_with(kRowIdTagStart)) {
            const size_t end = text.find(']', at);
            // No "]" follows: neither another key nor the hidden mark can.
            if (end == std::string_view::npos) {
                break;
            } else if (hashes.keys == 0) {
                const RowKeys::Key key = RowKeys::keyOf(ownText(text.substr(at, end - at + 1)));
                const size_t keyAt = static_cast<size_t>(key.text.data() - text.data());
                hashes.keyTop = static_cast<uint8_t>(key.hash >> 61);
                hashes.keyIsNumber = key.number != 0;
                hashes.firstKey =
                    key.number ? key.number : static_cast<uint32_t>(keyAt | key.text.size() << 16);
                // A key beyond what the fields hold is found again the slow way, as in a line
                // of many keys.
                hashes.keys =
                    !key.number && (keyAt > UINT16_MAX || key.text.size() > UINT16_MAX) ? 2 : 1;
            } else {
                hashes.keys = 2;
            }
        }
    }
    return hashes;
}

void RecordIndex::add(size_t line, std::string_view text) {
    checkLineCount(line + 1, kLocalBits);
    if (partOfLine_.size() <= line) partOfLine_.resize(line + 1, kNone);
    partOfLine_[line] = add(line, text, hashesOf(text, partKey_), kAllPartitions, partKey_);
}

uint32_t RecordIndex::add(size_t line, std::string_view text, const LineHashes& hashes,
                          unsigned partitions, std::string& partKey) {
    auto addKey = [&](const RowKeys::Key& key) {
        const unsigned p = partitionOf(key.hash);
        if (partitions >> p & 1) partitions_[p].rowKeys.add(key, static_cast<uint32_t>(line));
    };
    if (hashes.keys == 1) {
        // A key that is a number is not read again, and the hash of one that is not is made
        // again only in the task of its partition.
        if (partitions >> partitionOf(hashes.keyPartitionHash()) & 1)
            addKey(hashes.keyIsNumber ? RowKeys::keyOfNumber(hashes.firstKey)
                                      : RowKeys::keyOf(text.substr(hashes.firstKey & 0xFFFF,
                                                                   hashes.firstKey >> 16)));
    } else if (hashes.keys > 1) {
        forEachRowKey(text,
                      [&](std::string_view rowKey) { addKey(RowKeys::keyOf(ownText(rowKey))); });
    }

    const unsigned p = partitionOf(hashes.partHash());
    if (!(partitions >> p & 1)) return kNone;
    Partition& partition = partitions_[p];
    const std::string_view key =
        hashes.partInLine ? text.substr(hashes.partAt, hashes.partSize) : partKeyOf(text, partKey);
    uint32_t part = partition.partKeys.insert(key, hashes.partHash());
    if (part == partition.partCounts.size()) partition.partCounts.emplace_back();
    ++partition.partCounts[part].all;
    if (hashes.hidden) ++partition.partCounts[part].hidden;
    return p << kLocalBits | part;
}

void RecordIndex::subtract(size_t line, std::string_view text) {
    forEachRowKey(text, [&](std::string_view rowKey) {
        const RowKeys::Key key = RowKeys::keyOf(ownText(rowKey));
        partitions_[partitionOf(key.hash)].rowKeys.erase(key, static_cast<uint32_t>(line));
    });
    const std::string_view partKey = partKeyOf(text, partKey_);
    const uint64_t hash = hashOf(partKey);
    Partition& partition = partitions_[partitionOf(hash)];
    uint32_t part = partition.partKeys.find(partKey, hash);
    if (part == kNone || partition.partCounts[part].all <= 0) return;
    --partition.partCounts[part].all;
    if (contains(text, kHiddenTag)) --partition.partCounts[part].hidden;
}

void RecordIndex::replaced(size_t line, std::string_view before, std::string_view after) {
    subtract(line, before);
    add(line, after);
    fingerprint_ += lineFingerprint(line, after) - lineFingerprint(line, before);
}

void RecordIndex::inserted(size_t line, std::string_view text) {
    fingerprintKnown_ = false;
    for (Partition& partition : partitions_)
        partition.rowKeys.shift(line, 1);
    if (line <= partOfLine_.size())
        partOfLine_.insert(partOfLine_.begin() + static_cast<long>(line), kNone);
    add(line, text);
}

void RecordIndex::removed(size_t line, std::string_view text) {
    fingerprintKnown_ = false;
    subtract(line, text);
    if (line < partOfLine_.size()) partOfLine_.erase(partOfLine_.begin() + static_cast<long>(line));
    for (Partition& partition : partitions_)
        partition.rowKeys.shift(line + 1, -1);
}

size_t RecordIndex::lineOfRowKey(std::string_view rowKey) const {
    if (!isRowKey(rowKey)) return 0;
    const RowKeys::Key key = RowKeys::keyOf(ownText(rowKey));
    return partitions_[partitionOf(key.hash)].rowKeys.last(key);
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
