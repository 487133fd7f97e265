#pragma once
// An index over the record list: which line holds a row key, and how many records of a part are
// hidden. The grid asks it for every row it paints, so it is kept current by every record edit
// instead of scanning the list per cell.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bom/line_list.h"

namespace bom {

class RecordIndex {
public:
    RecordIndex() = default;
    explicit RecordIndex(LinesView records) { rebuild(records); }

    // The record list with line 0 the BOM name. A long list is indexed by `threads` threads side
    // by side (0: one per free core); the answers are the same. A list of 2^29 lines or more
    // is refused (std::length_error), as is a line number that far in the edits.
    void rebuild(LinesView records, unsigned threads = 0);

    // The last record line (from 1 on) that contains the row key ("[ROW-ID<n>]"); 0 when none.
    size_t lineOfRowKey(std::string_view rowKey) const;

    // A row whose tag tail holds "[~Hidden]" shows the hidden mark when every record of its part
    // (the same mirror flag and the same name with its parent) is hidden.
    bool showsHiddenMark(std::string_view tagTail) const;

    // Record edits: line numbers count from 1, as in the record list.
    void replaced(size_t line, std::string_view before, std::string_view after);
    void inserted(size_t line, std::string_view text);
    void removed(size_t line, std::string_view text);

    // True when the index is known to be made of exactly these records (a fingerprint of every
    // line and its number, kept by rebuild() and replaced()), so that changes to single lines
    // can be told through replaced() instead of a rebuild.
    bool indexes(LinesView records) const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // 32 bits of a key's hash below the partition's bits: kept in a table's slot, where it tells
    // most keys that differ apart without comparing them, and where the slot's place comes from,
    // so that a table grows without hashing its keys again.
    static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 29); }
    // The first slot to look at in a table of `size` slots: the tag scaled to the size, which
    // then need not be a power of two and can be sized to what the table holds.
    static size_t homeOf(uint32_t tag, size_t size) {
        return static_cast<size_t>(uint64_t{tag} * size >> 32);
    }
    // Texts numbered in the order they first came, kept in one buffer and found through an
    // open-addressed table: no allocation per text, and a rebuild reuses the storage.
    class TextIds {
    public:
        // Room for `expected` texts in the table; it grows beyond.
        void clear(size_t expected);
        // Room for texts of `bytes` bytes in all.
        void reserveTexts(size_t bytes) { texts_.reserve(bytes); }
        // The text's hash made before (std::hash of the text); kNone when absent.
        uint32_t find(std::string_view text, uint64_t hash) const;
        uint32_t insert(std::string_view text, uint64_t hash);  // the id, new or found
        std::string_view text(uint32_t id) const {
            return {texts_.data() + starts_[id], starts_[id + 1] - starts_[id]};
        }
        size_t size() const { return starts_.size() - 1; }

    private:
        void rehash(size_t capacity);
        std::string texts_;
        std::vector<uint32_t> starts_{0};  // where each id's text begins, then where the last ends
        struct Slot {
            uint32_t id = 0;  // the text's id + 1; 0 marks a free slot
            uint32_t tag = 0;
        };
        std::vector<Slot> table_;
    };
    struct PartCount {
        int all = 0;
        int hidden = 0;
    };
    // Row keys and the lines that contain each, in one open-addressed table. A key is kept by
    // its own text (between "[ROW-ID" and "]"), which is most often a number: the slot then holds
    // the number itself, and other texts are kept aside. Most keys stand in one line, kept in the
    // slot as well; the few in more lines refer to an ascending list in a side table.
    class RowKeys {
    public:
        // A key as the table finds it: its own text, that text's number + 1 when it is a number
        // written plainly (digits without a leading zero, below a billion; else 0), and its hash.
        struct Key {
            std::string_view text;
            uint32_t number = 0;
            uint64_t hash = 0;
        };
        static Key keyOf(std::string_view text);
        static Key keyOfNumber(uint32_t number);  // the key of a number + 1 that keyOf() gave
        // Room for `expected` keys; the table grows beyond.
        void clear(size_t expected);
        void add(const Key& key, uint32_t line);
        void erase(const Key& key, uint32_t line);
        // The last line that contains the key; 0 when none does.
        uint32_t last(const Key& key) const;
        void shift(size_t from, int by);

    private:
        static constexpr uint32_t kText = 1u << 31;  // in Slot::key: the rest is a place in texts_
        static constexpr uint32_t kMany = 1u << 31;  // in Slot::lines: a place in many_
        struct Slot {
            uint32_t key = 0;    // the number + 1 or kText + place; 0 marks a free slot
            uint32_t lines = 0;  // the only line (0: none) or kMany + place
        };
        // The slot that holds the key, else the free one where it would go.
        size_t slotOf(const Key& key) const;
        void rehash(size_t capacity);
        std::vector<Slot> table_;
        size_t used_ = 0;
        std::vector<std::string> texts_;           // keys that are no number
        std::vector<std::vector<uint32_t>> many_;  // two lines or more; empty when free
        std::vector<uint32_t> freeLists_;          // places in many_ to use again
    };
    // add() in two halves: what is found in the line alone (hashes of its keys), and the entries.
    struct LineHashes {
        uint32_t partTag = 0;               // tagOf() of the part key's hash
        uint16_t partAt = 0, partSize = 0;  // where the part key lies in the line
        // The first row key's number + 1 (as RowKeys::keyOf() gives it), or when it is no number
        // where its own text lies: its place + its size << 16.
        uint32_t firstKey = 0;
        uint8_t partTop : 3 = 0;  // the top bits of the part key's hash
        uint8_t keyTop : 3 = 0;   // and of the first row key's
        uint8_t keys : 2 = 0;     // how many row keys the line holds: 0, 1 or 2 for more
        uint8_t hidden : 1 = 0;
        uint8_t partInLine : 1 = 0;  // else the part key is made again
        uint8_t keyIsNumber : 1 = 0;
        // What of the part key's hash the tables use.
        uint64_t partHash() const { return uint64_t{partTop} << 61 | uint64_t{partTag} << 29; }
        // What of the first row key's hash tells its partition.
        uint64_t keyPartitionHash() const { return uint64_t{keyTop} << 61; }
    };
    static LineHashes hashesOf(std::string_view text, std::string& partKey);
    // Where a line's keys go, while a rebuild runs: the top bits of its part key's hash and of
    // its first row key's, and how many row keys it holds.
    static constexpr int kRouteTagBits = 16;  // of the part key's tag, for the count of parts
    static constexpr int kRoutePartTopAt = 0, kRouteKeyTopAt = 3, kRouteKeysAt = 6;
    static uint8_t routeOf(const LineHashes& hashes) {
        return static_cast<uint8_t>(hashes.partTop << kRoutePartTopAt |
                                    hashes.keyTop << kRouteKeyTopAt | hashes.keys << kRouteKeysAt);
    }
    unsigned partPartitionOf(uint32_t route) const {
        return partitionBits_ ? route >> kRoutePartTopAt & 7 : 0;
    }
    unsigned keyPartitionOf(uint32_t route) const {
        return partitionBits_ ? route >> kRouteKeyTopAt & 7 : 0;
    }
    void add(size_t line, std::string_view text);
    // The line's entries that fall in the partitions whose bits are set in `partitions`; the
    // line's part (partition and id) when it is among them, else kNone.
    uint32_t add(size_t line, std::string_view text, const LineHashes& hashes, unsigned partitions,
                 std::string& partKey);
    void subtract(size_t line, std::string_view text);

    // Keys fall into partitions by the top bits of their hash; each partition numbers its own
    // keys, so that a rebuild fills the partitions side by side. A rebuild in one thread keeps
    // one partition: its tables are then as large as the whole list's.
    static constexpr unsigned kPartitions = 8;
    static constexpr unsigned kAllPartitions = (1u << kPartitions) - 1;
    static constexpr int kLocalBits = 29;  // below the partition in a line's part
    unsigned partitionBits_ = 0;           // 0 or 3
    unsigned partitionOf(uint64_t hash) const {
        return partitionBits_ ? static_cast<unsigned>(hash >> (64 - partitionBits_)) : 0;
    }
    struct alignas(64) Partition {  // apart from the next one's cache lines
        RowKeys rowKeys;
        // Mirror flag + ";" + name, and the records of each part (by the part's id).
        TextIds partKeys;
        std::vector<PartCount> partCounts;
    };
    Partition partitions_[kPartitions];
    // The part of each line (index = line number; line 0 unused): its partition in the top bits,
    // its id in the partition below.
    std::vector<uint32_t> partOfLine_;
    std::string partKey_;  // reused while keys are made
    // The sum of the lines' fingerprints; unknown after a line was inserted or removed.
    uint64_t fingerprint_ = 0;
    bool fingerprintKnown_ = false;
};

}  // namespace bom
