#pragma once
// An index over the record list: which line holds a row key, and how many records of a part are
// hidden. The grid asks it for every row it paints, so it is kept current by every record edit
// instead of scanning the list per cell.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bom {

class RecordIndex {
public:
    RecordIndex() = default;
    explicit RecordIndex(const std::vector<std::string>& records) { rebuild(records); }

    // The record list with line 0 the BOM name. A long list is indexed by `threads` threads side
    // by side (0: one per free core); the answers are the same.
    void rebuild(const std::vector<std::string>& records, unsigned threads = 0);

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
    bool indexes(const std::vector<std::string>& records) const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Texts numbered in the order they first came, kept in one buffer and found through an
    // open-addressed table: no allocation per text, and a rebuild reuses the storage.
    class TextIds {
    public:
        void clear(size_t expected);
        // Room for texts of `bytes` bytes in all.
        void reserveTexts(size_t bytes);
        uint32_t find(std::string_view text) const;  // kNone when absent
        uint32_t find(std::string_view text, uint64_t hash) const;
        uint32_t insert(std::string_view text);  // the id, new or found
        // The same with the text's hash made before (std::hash of the text).
        uint32_t insert(std::string_view text, uint64_t hash);
        std::string_view text(uint32_t id) const {
            return {texts_.data() + spans_[id].first, spans_[id].second};
        }

    private:
        void rehash(size_t capacity);
        std::string texts_;
        std::vector<std::pair<size_t, size_t>> spans_;  // offset and size of each id's text
        // Per slot: id + 1 (0 marks a free slot) and the high half of the text's hash, so that
        // most texts that differ are told apart without comparing them.
        std::vector<std::pair<uint32_t, uint32_t>> table_;
    };
    struct PartCount {
        int all = 0;
        int hidden = 0;
    };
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
    // add() in two halves: what is found in the line alone (hashes of its keys), and the entries.
    struct LineHashes {
        uint64_t part = 0;                // hash of the part key
        uint32_t partSize = 0;            // its size
        uint64_t firstKey = 0;            // hash of the first row key
        uint32_t keyAt = 0, keySize = 0;  // where the first row key lies
        uint32_t keys = 0;                // how many row keys the line holds
        bool hidden = false;
    };
    static LineHashes hashesOf(std::string_view text, std::string& partKey);
    void add(size_t line, std::string_view text);
    // The line's entries that fall in the partitions whose bits are set in `partitions`; the
    // line's part (partition and id) when it is among them, else kNone.
    uint32_t add(size_t line, std::string_view text, const LineHashes& hashes, unsigned partitions,
                 std::string& partKey);
    void subtract(size_t line, std::string_view text);
    void shiftLines(size_t from, int by);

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
        // Row keys and the lines of each (by the key's id).
        TextIds rowKeys;
        std::vector<KeyLines> keyLines;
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
