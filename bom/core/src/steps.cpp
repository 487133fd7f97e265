#include "bom/steps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "bom/chars.h"
#include "bom/numbers.h"
#include "bom/parallel.h"
#include "bom/text_file.h"
#include "myfunctions/fields.h"
#include "platform/memory.h"

namespace bom {
namespace {

// Writes a record line of either kind of list.
void setLine(Lines& lines, size_t line, std::string text) {
    lines[line] = std::move(text);
}
void setLine(LineList& lines, size_t line, std::string_view text) {
    lines.set(line, text);
}

inline std::string concat(std::string_view a, std::string_view b, std::string_view c) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s += a;
    s += b;
    s += c;
    return s;
}

// Two texts compared as a pair.
struct PairKey {
    std::string_view first, second;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& key) const {
        size_t h = std::hash<std::string_view>()(key.second);
        return h ^ (std::hash<std::string_view>()(key.first) + 0x9E3779B97F4A7C15ull + (h << 6) +
                    (h >> 2));
    }
};

bool isWeight(std::string_view cell) {
    return !cell.empty() && cell != kNotAvailable;
}

// Tells keys that may begin with one of a set of names from keys that cannot, by the names' first
// bytes (as many as the shortest name has, at most 8), in an open-addressed table.
class PrefixFilter {
public:
    explicit PrefixFilter(const std::vector<std::string_view>& names) {
        if (names.empty()) return;  // no key begins with a name of none
        shortest_ = names.front().size();
        for (std::string_view name : names)
            shortest_ = std::min(shortest_, name.size());
        width_ = std::min<size_t>(shortest_, 8);
        std::memset(&widthMask_, 0xFF, width_);
        size_t capacity = 16;
        while (capacity < 2 * names.size())
            capacity *= 2;
        slots_.assign(capacity, 0);
        used_.assign(capacity, 0);
        seen_.assign(capacity / 8, 0);
        for (std::string_view name : names) {
            uint64_t head = headOf(name);
            seen_[seenBit(head) / 64] |= uint64_t{1} << seenBit(head) % 64;
            size_t i = slotOf(head);
            while (used_[i] && slots_[i] != head)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = head;
            used_[i] = 1;
        }
    }
    bool mayBegin(std::string_view key) const {
        if (slots_.empty() || key.size() < shortest_) return false;
        return mayBeginWith(headOf(key));
    }
    // The first 8 bytes of a key (zeros after its end), as kept to ask mayBegin() of it later.
    static uint64_t firstBytes(std::string_view key) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, key.data(), std::min<size_t>(key.size(), 8));
        return bytes;
    }
    // As mayBegin() for a key of these first bytes, but true also for some keys that are too
    // short to begin with a name.
    bool mayBeginBytes(uint64_t bytes) const {
        return !slots_.empty() && mayBeginWith(bytes & widthMask_);
    }

private:
    bool mayBeginWith(uint64_t head) const {
        if (!(seen_[seenBit(head) / 64] >> seenBit(head) % 64 & 1)) return false;
        for (size_t i = slotOf(head); used_[i]; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i] == head) return true;
        return false;
    }
    uint64_t headOf(std::string_view text) const {
        uint64_t head = 0;
        std::memcpy(&head, text.data(), width_);
        return head;
    }
    size_t slotOf(uint64_t head) const {
        return static_cast<size_t>((head * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    // A bit per 8 names' worth of heads: most keys that begin with no name end there, in a table
    // small enough to stay in the cache.
    size_t seenBit(uint64_t head) const {
        return static_cast<size_t>((head * 0xC2B2AE3D27D4EB4Full) >> 40) & (8 * seen_.size() - 1);
    }
    size_t shortest_ = 0;
    size_t width_ = 0;
    uint64_t widthMask_ = 0;  // the first width_ bytes of 8
    std::vector<uint64_t> slots_;
    std::vector<uint8_t> used_;
    std::vector<uint64_t> seen_;
};

// The first bytes of a text (up to 8, zeros after its end) as a number that orders texts as their
// bytes do: most comparisons of two keys end there, without reading either text.
uint64_t orderingHead(std::string_view text) {
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return head;
}

// Rows under text keys, as one part of a list adds them in ascending row order. Rows one after
// another with the same key (the children of one parent, a repeated part) share one run: only the
// first and the last are kept. The keys are copied: the texts of the rows may move while they are
// in use.
struct KeyedRows {
    struct Run {
        uint32_t offset, size;  // the key in `text`
        uint32_t first, last;   // its rows
    };
    std::string text;
    std::vector<Run> runs;
    size_t rowCount = 0;

    void add(std::string_view key, size_t row) {
        const bool sameKey = !runs.empty() && keyOf(runs.back()) == key;
        if (sameKey && runs.back().last + 1 == row) {
            ++runs.back().last;
        } else {
            Run run{static_cast<uint32_t>(text.size()), static_cast<uint32_t>(key.size()),
                    static_cast<uint32_t>(row), static_cast<uint32_t>(row)};
            if (sameKey)
                run.offset = runs.back().offset;
            else
                text += key;
            runs.push_back(run);
        }
        ++rowCount;
    }
    std::string_view keyOf(const Run& run) const { return {text.data() + run.offset, run.size}; }
};

// Row numbers, ascending and without repeats, in a list that outlives them.
struct RowSpan {
    const uint32_t* first = nullptr;
    const uint32_t* last = nullptr;
    const uint32_t* begin() const { return first; }
    const uint32_t* end() const { return last; }
};

bool shareARow(RowSpan a, RowSpan b) {
    for (const uint32_t *i = a.first, *j = b.first; i != a.last && j != b.last;) {
        if (*i == *j) return true;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return false;
}

// Sorted text keys that answer "which rows have a key beginning with P" in O(log n + hits), made
// of the keyed rows of the parts of a list. Each key is kept once with all its rows, and with its
// text and first bytes in the index itself, so that a search reads nothing else.
class PrefixIndex {
public:
    PrefixIndex() = default;

    // Room for the index of `parts`, taken in the calling thread: an index made in another thread
    // then leaves its memory where the calling thread takes it again, not in that other thread's
    // heap.
    void reserveFor(const std::vector<KeyedRows>& parts) {
        size_t runCount = 0, textSize = 0, rowCount = 0;
        for (const KeyedRows& part : parts) {
            runCount += part.runs.size();
            textSize += part.text.size();
            rowCount += part.rowCount;
        }
        entries_.reserve(runCount);
        text_.reserve(textSize);
        keys_.reserve(runCount);
        rows_.reserve(rowCount);
    }

    // The index of `parts`, in the room reserveFor() made.
    void make(const std::vector<KeyedRows>& parts) {
        auto keyOf = [&](const Entry& entry) {
            return parts[entry.part].keyOf(parts[entry.part].runs[entry.run]);
        };
        std::vector<Entry> entries = std::move(entries_);
        for (uint32_t p = 0; p < parts.size(); ++p)
            for (uint32_t run = 0; run < parts[p].runs.size(); ++run)
                entries.push_back({orderingHead(parts[p].keyOf(parts[p].runs[run])), p, run});
        // The runs of one key stay in the order of their rows.
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.head != b.head) return a.head < b.head;
            if (int order = keyOf(a).compare(keyOf(b))) return order < 0;
            return a.part != b.part ? a.part < b.part : a.run < b.run;
        });
        for (size_t e = 0; e < entries.size(); ++e) {
            const std::string_view key = keyOf(entries[e]);
            if (e == 0 || key != keyOf(entries[e - 1])) {
                keys_.push_back({entries[e].head, static_cast<uint32_t>(text_.size()),
                                 static_cast<uint32_t>(key.size()),
                                 static_cast<uint32_t>(rows_.size()), 0});
                text_ += key;
            }
            const KeyedRows::Run& run = parts[entries[e].part].runs[entries[e].run];
            for (uint32_t row = run.first; row <= run.last; ++row)
                rows_.push_back(row);
            keys_.back().rowsEnd = static_cast<uint32_t>(rows_.size());
            if (e + 1 == entries.size() || keyOf(entries[e + 1]) != key) ascending(keys_.back());
        }
    }

    // Rows with a key that begins with `prefix`: the index's own list of one key, or the lists of
    // several keys merged into a new list at the end of `merged`.
    RowSpan rowsWithPrefix(std::string_view prefix,
                           std::vector<std::vector<uint32_t>>& merged) const {
        const uint64_t head = orderingHead(prefix);
        auto first = std::partition_point(keys_.begin(), keys_.end(), [&](const Key& key) {
            return key.head != head ? key.head < head : keyOf(key) < prefix;
        });
        auto last = first;
        while (last != keys_.end() && keyOf(*last).starts_with(prefix))
            ++last;
        if (last - first == 0) return {};
        if (last - first == 1)
            return {rows_.data() + first->rowsBegin, rows_.data() + first->rowsEnd};
        std::vector<uint32_t>& rows = merged.emplace_back();
        for (auto key = first; key != last; ++key)
            rows.insert(rows.end(), rows_.begin() + key->rowsBegin, rows_.begin() + key->rowsEnd);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return {rows.data(), rows.data() + rows.size()};
    }

private:
    struct Entry {
        uint64_t head;
        uint32_t part, run;
    };
    struct Key {
        uint64_t head;
        uint32_t offset, size;        // the text in text_
        uint32_t rowsBegin, rowsEnd;  // the rows in rows_, ascending
    };
    // A key's rows in ascending order without repeats, where parts added them out of order.
    void ascending(Key& key) {
        auto first = rows_.begin() + key.rowsBegin, last = rows_.begin() + key.rowsEnd;
        if (std::adjacent_find(first, last, std::greater_equal<uint32_t>()) == last) return;
        std::sort(first, last);
        last = std::unique(first, last);
        rows_.erase(last, rows_.end());
        key.rowsEnd = static_cast<uint32_t>(rows_.size());
    }
    std::string_view keyOf(const Key& key) const { return {text_.data() + key.offset, key.size}; }
    std::vector<Entry> entries_;  // reserved for make()
    std::string text_;
    std::vector<Key> keys_;
    std::vector<uint32_t> rows_;
};

// The pass that last wrote each row's product weight (0: none yet), kept for the rows that can be
// written only: they are marked first, then numbered in row order by the marks before them.
class WrittenPasses {
public:
    explicit WrittenPasses(size_t count) : marks_((count + 63) / 64) {}
    void mark(uint32_t row) { marks_[row / 64] |= uint64_t{1} << row % 64; }
    void numberMarks() {
        ranks_.resize(marks_.size());
        uint32_t marked = 0;
        for (size_t word = 0; word < marks_.size(); ++word) {
            ranks_[word] = marked;
            marked += static_cast<uint32_t>(std::popcount(marks_[word]));
        }
        passes_.assign(marked, 0);
    }
    bool marked(uint32_t row) const { return marks_[row / 64] >> row % 64 & 1; }
    uint32_t operator[](uint32_t row) const { return marked(row) ? passes_[slotOf(row)] : 0; }
    void set(uint32_t row, uint32_t pass) { passes_[slotOf(row)] = pass; }

private:
    size_t slotOf(uint32_t row) const {
        const uint64_t before = marks_[row / 64] & ((uint64_t{1} << row % 64) - 1);
        return ranks_[row / 64] + static_cast<size_t>(std::popcount(before));
    }
    std::vector<uint64_t> marks_;
    std::vector<uint32_t> ranks_;
    std::vector<uint32_t> passes_;
};

// For each key that is a "[ROW-ID...]" tag, the lines (from 1 on, ascending) that contain it, found
// in one pass over the lines (side by side on long lists); other keys get no lines here.
std::vector<std::vector<uint32_t>> linesWithRowKeys(LinesView lines,
                                                    const std::vector<std::string>& keys) {
    std::vector<std::vector<uint32_t>> found(keys.size());
    std::unordered_map<std::string_view, uint32_t> tags;
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].starts_with(kRowIdTagStart)) tags.emplace(keys[k], static_cast<uint32_t>(k));
    if (tags.empty() || lines.size() < 2) return found;
    const size_t count = lines.size() - 1;
    const size_t parts = threadsFor(count, 0);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> hits(parts);  // key, line
    runTogether(parts, [&](size_t part) {
        for (size_t i = 1 + count * part / parts; i < 1 + count * (part + 1) / parts; ++i)
            forEachRowKey(lines[i], [&](std::string_view tag) {
                auto it = tags.find(tag);
                if (it != tags.end()) hits[part].emplace_back(it->second, static_cast<uint32_t>(i));
            });
    });
    for (const auto& part : hits)
        for (auto [key, line] : part)
            if (found[key].empty() || found[key].back() != line) found[key].push_back(line);
    return found;
}

}  // namespace

namespace {

// The steps below work on the public grid and on the build's working rows alike: a row store
// gives views of its cells (get), keeps a written text (store) and points a cell at it (set). On
// the grid they work on a copy of its rows as strings, written back afterwards (writeBack).
class GridCells {
public:
    using Ref = std::string_view;  // copied into the cell by set()
    explicit GridCells(const BomGrid& grid) : rows_(grid.rowCount()) {
        for (size_t r = 0; r < rows_.size(); ++r)
            rows_[r] = grid.row(r);
    }
    size_t size() const { return rows_.size(); }
    std::string_view get(size_t row, int column) const { return rows_[row][column]; }
    static std::string_view store(std::string_view text) { return text; }
    void set(size_t row, int column, std::string_view text) {
        rows_[row][column].assign(text.data(), text.size());
    }
    // The cells are copies: a record line may change beneath them.
    static void keepLine(size_t) {}
    const Cells& row(size_t row) const { return rows_[row]; }
    void writeBack(BomGrid& grid) const {
        for (size_t r = 0; r < rows_.size(); ++r)
            grid.setRow(r, rows_[r]);
    }

private:
    std::vector<Cells> rows_;
};

// Part hints, product weights and the lasting none-volume hint (productWeights).
template <class Store, class List>
void productWeightsOn(Store& rows, List& buffer, BuildProgress* progress,
                      ChangedRecords* changed = nullptr) {
    using Ref = typename Store::Ref;
    const size_t count = rows.size();
    // A store may move the texts that views of cells point into: no view is kept past the next.
    const Ref noneVolume = rows.store(kNoneVolumeHint);

    // What a row adds to the sum of a product it belongs to: its product and part weight read as
    // one number; NaN where they are none.
    static constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    auto shareOf = [&rows](size_t r, std::string& text) {
        std::string_view productWeight = rows.get(r, FieldProductWeight);
        std::string_view partWeight = rows.get(r, FieldPartWeight);
        std::optional<double> value;
        if (productWeight.empty() || partWeight.empty()) {
            value = tryParseNumber(productWeight.empty() ? partWeight : productWeight);
        } else {
            text.assign(productWeight);
            text.append(partWeight);
            value = tryParseNumber(text);
        }
        return value ? *value : kNoNumber;
    };

    // One pass over the rows, in parts side by side on long lists: the part hints, the products
    // with their levels and names, each row's share, the rows of each parent name (a child's
    // column 4 contains "*IP" + P), and the first bytes of the other rows' names. A product's row
    // is one of its own rows (column 4 begins with P).
    struct Product {
        long long level;
        uint32_t row;
        uint32_t nameOffset, nameSize;  // its own name in its part's `names`
    };
    struct Part {
        std::vector<Product> products;
        std::string names;
        KeyedRows children;
    };
    const size_t partCount = threadsFor(count, 0);
    std::vector<Part> parts(partCount);
    std::vector<KeyedRows> ownParts(2 * partCount);  // the products' rows, then the others'
    std::vector<double> share(count);
    std::vector<uint64_t> nameBytes(count);
    runTogether(partCount, [&](size_t k) {
        Part& part = parts[k];
        std::string text;
        for (size_t r = count * k / partCount; r < count * (k + 1) / partCount; ++r) {
            std::string_view hint = rows.get(r, FieldHint);
            if (rows.get(r, FieldPartWeight) == "0" && !contains(hint, "#2>") &&
                !contains(hint, "#5> Missing Parameter"))
                rows.set(r, FieldHint, noneVolume);
            share[r] = shareOf(r, text);
            std::string_view name = rows.get(r, FieldName);
            if (isProductTail(rows.get(r, kTagTailCell))) {
                long long level = parseInteger(rows.get(r, FieldLevel));
                std::string_view own = ownName(name);
                part.products.push_back({level, static_cast<uint32_t>(r),
                                         static_cast<uint32_t>(part.names.size()),
                                         static_cast<uint32_t>(own.size())});
                part.names += own;
                ownParts[k].add(name, r);
            } else {
                nameBytes[r] = PrefixFilter::firstBytes(name);
            }
            for (size_t at = name.find(kParentMarker); at != std::string_view::npos;
                 at = name.find(kParentMarker, at + 1))
                part.children.add(name.substr(at + kParentMarker.size()), r);
        }
    });

    // Products from the deepest level up to level 0, in row order within a level.
    std::vector<std::pair<long long, uint32_t>> products;
    std::vector<std::string_view> productNames;
    for (const Part& part : parts)
        for (const Product& product : part.products) {
            products.emplace_back(product.level, product.row);
            productNames.emplace_back(part.names.data() + product.nameOffset, product.nameSize);
        }
    std::vector<uint32_t> order(products.size());
    for (uint32_t p = 0; p < order.size(); ++p)
        order[p] = p;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return products[a].first > products[b].first; });
    // Products of a level below 0 get no weight.
    const size_t weighed =
        std::partition_point(order.begin(), order.end(),
                             [&](uint32_t p) { return products[p].first >= 0; }) -
        order.begin();

    // The other rows whose column 4 begins with a product's name P: only those whose name may
    // are read again.
    std::vector<std::string_view> weighedNames(weighed);
    for (size_t p = 0; p < weighed; ++p)
        weighedNames[p] = productNames[order[p]];
    {
        const PrefixFilter filter(weighedNames);
        runTogether(partCount, [&](size_t k) {
            auto product = parts[k].products.begin();
            for (size_t r = count * k / partCount; r < count * (k + 1) / partCount; ++r) {
                if (product != parts[k].products.end() && product->row == r) {
                    ++product;
                    continue;
                }
                if (!filter.mayBeginBytes(nameBytes[r])) continue;
                std::string_view name = rows.get(r, FieldName);
                if (filter.mayBegin(name)) ownParts[partCount + k].add(name, r);
            }
        });
    }
    nameBytes = {};

    // What is known of each product name: its children and own rows, and its weight.
    struct Named {
        RowSpan children, own;
        uint32_t pass = 0;   // 0: not computed yet
        bool fixed = false;  // no child is ever written: `text` and `zero` computed beforehand
        std::string text;
        Ref ref{};             // `text` as the store keeps it
        bool zero = false;     // the hint a zero weight sets
        bool selfFed = false;  // one of its own rows is also one of its children
    };
    PrefixIndex childIndex, ownIndex;
    {
        std::vector<KeyedRows> childParts(partCount);
        for (size_t k = 0; k < partCount; ++k)
            childParts[k] = std::move(parts[k].children);
        childIndex.reserveFor(childParts);
        ownIndex.reserveFor(ownParts);
        besideCaller(
            partCount > 1, [&] { childIndex.make(childParts); }, [&] { ownIndex.make(ownParts); });
    }
    ownParts = {};
    // Each product's name as a number, the same for the same name, in an open-addressed table.
    std::vector<std::string_view> namedNames;
    std::vector<uint32_t> nameOf(weighed);
    {
        size_t capacity = 16;
        while (capacity < 2 * weighed)
            capacity *= 2;
        std::vector<uint32_t> slots(capacity, UINT32_MAX);
        const std::hash<std::string_view> hash;
        for (size_t p = 0; p < weighed; ++p) {
            const std::string_view name = weighedNames[p];
            size_t i = hash(name) & (capacity - 1);
            while (slots[i] != UINT32_MAX && namedNames[slots[i]] != name)
                i = (i + 1) & (capacity - 1);
            if (slots[i] == UINT32_MAX) {
                slots[i] = static_cast<uint32_t>(namedNames.size());
                namedNames.push_back(name);
            }
            nameOf[p] = slots[i];
        }
    }
    // The lists merged from several keys stay in the part that made them.
    std::vector<Named> named(namedNames.size());
    std::vector<std::vector<std::vector<uint32_t>>> mergedLists(partCount);
    runTogether(partCount, [&](size_t part) {
        for (size_t n = named.size() * part / partCount; n < named.size() * (part + 1) / partCount;
             ++n) {
            Named& product = named[n];
            product.children = childIndex.rowsWithPrefix(namedNames[n], mergedLists[part]);
            product.own = ownIndex.rowsWithPrefix(namedNames[n], mergedLists[part]);
            product.selfFed = shareARow(product.children, product.own);
        }
    });
    namedNames = {};
    weighedNames = {};
    productNames = {};
    parts = {};

    // The children's weights are summed exactly and rounded once to one decimal.
    auto computeWeight = [&](Named& product, auto shareOfChild) {
        long double sum = 0;
        bool failed = false;
        for (uint32_t child : product.children) {
            double value = shareOfChild(child);
            if (std::isnan(value))
                failed = true;
            else
                sum += value;
        }
        double weight = roundToOneDecimal(sum);
        product.text = failed ? std::string(kNotAvailable) : formatGeneral(weight);
        // An unknown weight ("n/a") is not a none-volume product.
        product.zero = !failed && weight == 0;
    };
    // Every name is computed once at least, so the rows ever written are the own rows of all. The
    // weight of a name none of whose children is among them never changes: such weights are
    // computed beforehand, side by side.
    WrittenPasses written(count);
    for (const Named& product : named)
        for (uint32_t own : product.own)
            written.mark(own);
    written.numberMarks();
    runTogether(partCount, [&](size_t part) {
        for (size_t n = named.size() * part / partCount; n < named.size() * (part + 1) / partCount;
             ++n) {
            Named& product = named[n];
            product.fixed = std::none_of(product.children.begin(), product.children.end(),
                                         [&](uint32_t child) { return written.marked(child); });
            if (product.fixed) computeWeight(product, [&](uint32_t child) { return share[child]; });
        }
    });

    if (progress) {
        progress->setMaximum(static_cast<int>(19 * products.size()));
        progress->setPosition(0);
    }
    // A product name that comes again (a repeated line, an instance name used under many
    // parents) is computed again only when one of its children's weights was written since, and
    // its own rows are written again only when another product wrote one of them since: what
    // the repeat would write is there already. `written[r]` is the pass that last wrote row r's
    // product weight; a pass writes its own rows after it read its children.
    uint32_t pass = 0;
    const Named* previous = nullptr;
    std::string text;
    for (uint32_t id : nameOf) {
        Named& product = named[id];
        // Right after this name's own pass only that pass can have written anything.
        bool again = previous == &product;
        auto writtenSince = [&](RowSpan list, uint32_t since) {
            return std::any_of(list.begin(), list.end(),
                               [&](uint32_t row) { return written[row] >= since; });
        };
        bool childrenChanged =
            product.pass == 0 ||
            (again ? product.selfFed
                   : !product.fixed && writtenSince(product.children, product.pass));
        bool ownChanged =
            childrenChanged || (!again && writtenSince(product.own, product.pass + 1));
        if (ownChanged) {
            if (childrenChanged) {
                // A row a pass wrote is read again.
                if (!product.fixed)
                    computeWeight(product, [&](uint32_t child) {
                        return written[child] ? shareOf(child, text) : share[child];
                    });
                product.ref = rows.store(product.text);
            }
            product.pass = ++pass;
            for (uint32_t own : product.own) {
                rows.set(own, FieldProductWeight, product.ref);
                written.set(own, pass);
                if (product.zero) rows.set(own, FieldHint, noneVolume);
            }
        }
        previous = &product;
        if (progress) {
            progress->advance();
            progress->processEvents();
        }
    }

    // The none-volume hint of zero-weight products lasts in the record list (once per key: the
    // hint written again changes nothing).
    std::vector<std::string> zeroKeys;
    std::unordered_set<std::string> zeroKeySeen;
    for (uint32_t p : order) {
        const uint32_t productRow = products[p].second;
        if (rows.get(productRow, FieldProductWeight) != "0") continue;
        std::string key = GetRowIdTag(rows.get(productRow, kTagTailCell));
        // An empty key matches every line.
        if (!key.empty() && zeroKeySeen.insert(key).second) zeroKeys.push_back(std::move(key));
    }
    if (zeroKeys.empty()) return;
    // The lines with a row key are found before any line changes; lines that contain another key
    // are searched for as the list is then.
    const std::vector<std::vector<uint32_t>> tagLines = linesWithRowKeys(buffer, zeroKeys);
    for (size_t k = 0; k < zeroKeys.size(); ++k) {
        std::vector<uint32_t> lines = tagLines[k];
        if (!zeroKeys[k].starts_with(kRowIdTagStart))
            for (size_t i = 1; i < buffer.size(); ++i)
                if (contains(buffer[i], zeroKeys[k])) lines.push_back(static_cast<uint32_t>(i));
        for (size_t line : lines) {
            if (changed) changed->note(line, buffer[line]);
            rows.keepLine(line);
            setLine(buffer, line,
                    MyFunctions::SetFieldSep(buffer[line], ';', FieldHint, kNoneVolumeHint));
        }
    }
}

// A mirror flag and a name, compared as the text "<flag>~<name>" compares, without making it.
struct FlagAndName {
    std::string_view flag, name;
    bool operator==(const FlagAndName& other) const {
        if (flag.size() == other.flag.size()) return flag == other.flag && name == other.name;
        // Only a "~" in a flag lets texts split at other places be equal.
        if (flag.size() + name.size() != other.flag.size() + other.name.size()) return false;
        for (size_t i = 0; i <= flag.size() + name.size(); ++i)
            if (at(i) != other.at(i)) return false;
        return true;
    }
    char at(size_t i) const {
        return i < flag.size() ? flag[i] : i == flag.size() ? '~' : name[i - flag.size() - 1];
    }
};
// Where no flag holds a "~", equal joined texts are equal pairs, and the pair's hash serves.
struct FlagAndNameHash {
    bool tildeInFlag;
    size_t operator()(const FlagAndName& key) const {
        if (!tildeInFlag) return PairKeyHash()({key.flag, key.name});
        uint64_t h = 14695981039346656037ull;
        for (size_t i = 0; i <= key.flag.size() + key.name.size(); ++i)
            h = (h ^ static_cast<unsigned char>(key.at(i))) * 1099511628211ull;
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
};

// Rows grouped by a key (keyOf(row) gives a key that `hash` hashes) in an open-addressed table of
// row numbers: no node per row. Each row holds one number: the first row of a key holds kFirstOfKey
// and the number of rows with the key, every other row the first row of its key. The table lives
// only while the groups are made.
class KeyGroups {
public:
    explicit KeyGroups(size_t count) : group_(count) {}

    // The table for the next make(), made now in the calling thread: groups then made in another
    // thread leave its memory in the heap of the thread that will use it again, not in that other
    // thread's, where the build's later steps cannot take it.
    void prepareTable() { slots_.resize(capacityFor(group_.size())); }

    template <class KeyOf, class Hash, class PerRow>
    void make(KeyOf keyOf, Hash hash, PerRow perRow) {
        // At most two thirds of the slots are taken; the low half of the hash picks the first
        // slot to try (by multiplication, as the number of slots is no power of two).
        const uint64_t capacity = capacityFor(group_.size());
        if (slots_.empty()) slots_.resize(capacity);
        std::vector<Slot> slots = std::move(slots_);
        for (size_t r = 0; r < group_.size(); ++r) {
            auto key = keyOf(r);
            uint64_t h = hash(key);
            uint32_t tag = static_cast<uint32_t>(h >> 32);
            for (uint64_t i = (h & UINT32_MAX) * capacity >> 32;;
                 i = i + 1 == capacity ? 0 : i + 1) {
                Slot& slot = slots[i];
                if (slot.row == kEmpty) {
                    slot = {static_cast<uint32_t>(r), tag};
                    group_[r] = kFirstOfKey | 1;
                    break;
                }
                if (slot.tag == tag && keyOf(slot.row) == key) {
                    group_[r] = slot.row;
                    ++group_[slot.row];
                    break;
                }
            }
            perRow();
        }
    }

    bool isFirst(size_t row) const { return group_[row] & kFirstOfKey; }
    // The number of rows with the row's key.
    uint32_t count(size_t row) const {
        uint32_t group = group_[row];
        return (group & kFirstOfKey ? group : group_[group]) & ~kFirstOfKey;
    }

private:
    static constexpr uint32_t kFirstOfKey = 0x80000000u;
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t row = kEmpty;
        uint32_t tag = 0;  // high bits of the key's hash
    };
    static size_t capacityFor(size_t count) { return count + count / 2 + 16; }
    std::vector<uint32_t> group_;
    std::vector<Slot> slots_;  // the table prepareTable() made for the next make()
};

// The texts "n/m" of the quantity cells: among many rows only a few pairs occur, so each is kept
// once (as store() gave it) and its place given to every row that shows it.
template <class Store>
class QuantityTexts {
public:
    typename Store::Ref of(Store& rows, uint32_t inParent, uint32_t overall) {
        const uint64_t key = uint64_t{inParent} << 32 | overall;
        Entry& entry = entries_[(inParent * 31 + overall) % entries_.size()];
        if (!entry.used || entry.key != key) {
            char* end = std::to_chars(entry.text, entry.text + 10, inParent).ptr;
            *end++ = '/';
            end = std::to_chars(end, entry.text + sizeof entry.text, overall).ptr;
            entry.key = key;
            entry.used = true;
            entry.ref = rows.store({entry.text, static_cast<size_t>(end - entry.text)});
        }
        return entry.ref;
    }

private:
    struct Entry {
        uint64_t key = 0;
        bool used = false;
        char text[24];
        typename Store::Ref ref{};
    };
    std::array<Entry, 64> entries_;
};

// The weight cells times the count, "<weight times n> (<weight>)". The instances of one entry in
// one parent mostly show the same weight, so the recent results are kept, each with the cell's
// text it was made of: a repeat is neither read nor written again.
template <class Store>
class WeightTexts {
public:
    using Ref = typename Store::Ref;
    // The new place of a weight cell that shows `cell`; none where the cell stays (n of 1).
    // Throws ConversionError where the cell holds no number.
    std::optional<Ref> of(Store& rows, uint32_t n, std::string_view cell) {
        if (cell.size() > kLongestKept) return make(rows, n, cell, longText_);
        uint32_t h = 2166136261u ^ n;
        for (char c : cell)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Entry& entry = entries_[h % entries_.size()];
        if (entry.n == n && std::string_view(entry.cell, entry.cellSize) == cell)
            return entry.result;
        // The cell may lie among the written texts, which the store in make() may move: it is
        // copied first.
        entry.n = 0;  // until the result is made (a cell without a number throws)
        std::memcpy(entry.cell, cell.data(), cell.size());
        entry.cellSize = static_cast<uint8_t>(cell.size());
        entry.result = make(rows, n, cell, entry.text);
        entry.n = n;
        return entry.result;
    }

private:
    static constexpr size_t kLongestKept = 23;
    struct Entry {
        uint32_t n = 0;  // no count is 0: an unused entry matches nothing
        uint8_t cellSize = 0;
        char cell[kLongestKept];
        std::string text;  // what a place on the grid's copy points at
        std::optional<Ref> result;
    };
    // `cell` is read before the result is stored, never after.
    static std::optional<Ref> make(Store& rows, uint32_t n, std::string_view cell,
                                   std::string& text) {
        // Working rows read "," as "." already: the copy is made only where one is left.
        double weight = cell.find(',') == std::string_view::npos ? parseNumber(cell)
                                                                 : parseNumber(commaToPoint(cell));
        if (n <= 1) return std::nullopt;
        text = formatGeneral(n * weight);
        text += " (";
        text += cell;
        text += ')';
        return rows.store(text);
    }
    std::array<Entry, 256> entries_;
    std::string longText_;
};

// Counts and weights of quantities(); then keep(row) for each row the merged list keeps (the
// first of each entry and parent), ascending.
template <class Store, class Keep>
void quantitiesOn(Store& rows, BuildProgress* progress, Keep keep) {
    const size_t count = rows.size();
    if (count >= UINT32_MAX / 2) throw ConversionError("The export file is too large to be built.");
    // A step per row; window messages every few hundred rows are enough to keep it responsive.
    size_t ticks = 0;
    auto tick = [&] {
        if (progress) {
            progress->advance();
            if (++ticks % 256 == 0) progress->processEvents();
        }
    };
    if (progress) progress->setPosition(0);
    // A key is the mirror flag and a name, joined by "~" (FlagAndName). Mirror flags and names
    // are not written here, so their views stay valid.
    bool tildeInFlag = false;
    for (size_t r = 0; r < count; ++r)
        tildeInFlag = tildeInFlag || contains(rows.get(r, FieldMirror), "~");
    auto overallKey = [&](size_t r) -> FlagAndName {
        // A product's own name without its instance after the last "." (the tail is searched
        // only for a name that has one).
        std::string_view name = ownName(rows.get(r, FieldName));
        std::string_view shorter = beforeLastDot(name);
        return {rows.get(r, FieldMirror),
                shorter.size() != name.size() && isProductTail(rows.get(r, kTagTailCell)) ? shorter
                                                                                          : name};
    };
    auto inParentKey = [&](size_t r) -> FlagAndName {
        return {rows.get(r, FieldMirror), rows.get(r, FieldName)};
    };
    const FlagAndNameHash joinedHash{tildeInFlag};
    // The two groupings only read the rows: on long lists the second is made beside the first,
    // which shows the progress.
    KeyGroups overall(count), inParent(count);
    const bool beside = threadsFor(count, 0) > 1;
    if (beside) inParent.prepareTable();
    besideCaller(
        beside, [&] { overall.make(overallKey, joinedHash, tick); },
        [&] { inParent.make(inParentKey, joinedHash, [] {}); });
    QuantityTexts<Store> quantityTexts;
    WeightTexts<Store> weightTexts;
    for (size_t r = 0; r < count; ++r) {
        const uint32_t n = inParent.count(r);
        rows.set(r, FieldQuantity, quantityTexts.of(rows, n, overall.count(r)));
        for (int column : {FieldPartWeight, FieldProductWeight}) {
            std::string_view cell = rows.get(r, column);
            if (!isWeight(cell)) continue;
            if (auto written = weightTexts.of(rows, n, cell)) rows.set(r, column, *written);
        }
        tick();
    }

    // One record per entry and parent: the first row of each mirror flag and name (the in-parent
    // key when no flag holds a "~"; else the pair, as the texts joined by ";" compare: neither
    // holds a ";"). The in-parent grouping is done with, so its numbers' room serves.
    auto pairKey = [&](size_t r) -> PairKey {
        return {rows.get(r, FieldMirror), rows.get(r, FieldName)};
    };
    if (tildeInFlag) inParent.make(pairKey, PairKeyHash(), [] {});
    for (size_t r = 0; r < count; ++r) {
        if (inParent.isFirst(r)) keep(r);
        tick();
    }
    if (progress) progress->setPosition(0);
}

// The lines of the single-level list (line 0 first when given, then products, then parts),
// from rows as a fill of the merged list holds them (singleLevelList).
template <class Store>
Lines singleLevelLines(const Store& rows, const std::string* line0) {
    Lines products, parts;
    std::unordered_set<std::string> seen;
    if (line0) {
        seen.insert(MyFunctions::GetFieldSep(*line0, ';', FieldMirror) + ";" +
                    MyFunctions::GetFieldSep(*line0, ';', FieldName));
    }
    std::string key, singleName;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string_view name = rows.get(r, FieldName);
        if (isProductTail(rows.get(r, kTagTailCell))) {
            size_t id = name.find(kProductIdMarker);
            std::string_view head =
                id == std::string::npos ? std::string_view() : name.substr(0, id);
            singleName.assign(beforeLastDot(head));
        } else {
            singleName.assign(ownName(name));
        }
        singleName += kParentMarker;
        key.assign(rows.get(r, FieldMirror));
        key += ';';
        key += singleName;
        if (seen.count(key)) continue;

        Cells cells;
        for (int c = 0; c < kCellCount; ++c)
            cells[c].assign(rows.get(r, c));
        cells[FieldLevel].clear();
        std::string_view quantity = rows.get(r, FieldQuantity);
        size_t slash = quantity.find('/');
        if (slash != std::string::npos) cells[FieldQuantity] = quantity.substr(slash + 1);
        if (r != 0) cells[FieldName] = singleName;
        if (r != 0 && !cells[FieldProductWeight].empty())
            cells[FieldProductWeight] = "(" + cells[FieldProductWeight] + ")*";
        std::string& partWeight = cells[FieldPartWeight];
        size_t open = partWeight.find('(');
        if (open != std::string::npos)
            partWeight = open + 1 < partWeight.size()
                             ? partWeight.substr(open + 1, partWeight.size() - open - 2)
                             : std::string();
        seen.insert(concat(cells[FieldMirror], ";", cells[FieldName]));
        std::string line = joinCells(cells);
        (contains(line, kProductTag) ? products : parts).push_back(std::move(line));
    }
    Lines result;
    result.reserve(1 + products.size() + parts.size());
    if (line0) result.push_back(*line0);
    for (auto& line : products)
        result.push_back(std::move(line));
    for (auto& line : parts)
        result.push_back(std::move(line));
    return result;
}

// The grid filled from the single-level list, part weights times the count.
void fillSingleLevel(BomGrid& grid, const Lines& lines) {
    fillGrid(grid, lines);
    std::string weight;
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        std::string_view quantity = grid.cell(r, FieldQuantity);
        weight.assign(grid.cell(r, FieldPartWeight));
        if (!isWeight(weight) || quantity == "1") continue;
        double count = parseNumber(quantity);
        grid.setCell(r, FieldPartWeight,
                     formatGeneral(count * parseNumber(weight)) + " (" + weight + ")");
    }
}

FillResult fillResultOf(size_t rowCount, auto cell) {
    FillResult result;
    for (size_t r = 0; r < rowCount; ++r)
        if (cell(r, FieldHint) != kNoHint) ++result.hintCount;
    if (rowCount > 0) {
        std::string_view weight = cell(0, FieldProductWeight);
        result.totalWeight =
            weight == kNotAvailable ? std::string(weight) : concat(weight, " g", "");
    }
    return result;
}

}  // namespace

FillResult fillGrid(BomGrid& grid, const Lines& lines, bool commaToPoint) {
    grid.clear();
    const size_t count = lines.empty() ? 0 : lines.size() - 1;
    size_t bytes = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        bytes += lines[i].size();
    grid.reserve(count, bytes);
    CellSpans spans;
    CellViews cells;
    std::string pointed;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Positions from the line as it is (the search for the tail must see the original text);
        // "," read as "." changes none.
        recordCellSpans(lines[i], spans);
        std::string_view text = lines[i];
        if (commaToPoint && text.find(',') != std::string_view::npos) {
            pointed.assign(text);
            std::replace(pointed.begin(), pointed.end(), ',', '.');
            text = pointed;
        }
        for (int c = 0; c < kCellCount; ++c)
            cells[c] = text.substr(spans[c].offset, spans[c].size);
        grid.appendRow(cells);
    }
    return fillResultOf(grid.rowCount(),
                        [&](size_t r, int c) -> std::string_view { return grid.cell(r, c); });
}

void productWeights(BomGrid& grid, Lines& buffer, BuildProgress* progress) {
    GridCells rows(grid);
    productWeightsOn(rows, buffer, progress);
    rows.writeBack(grid);
}

void quantities(BomGrid& grid, Lines& lines, BuildProgress* progress) {
    GridCells rows(grid);
    // The list rewritten from the grid, one record per entry and parent.
    Lines merged;
    if (!lines.empty()) merged.push_back(std::move(lines[0]));
    quantitiesOn(rows, progress, [&](size_t r) { merged.push_back(joinCells(rows.row(r))); });
    rows.writeBack(grid);
    lines = std::move(merged);
}

void removeNoneVolume(Lines& lines) {
    if (lines.empty()) return;
    auto first = lines.begin() + 1;
    lines.erase(std::remove_if(first, lines.end(),
                               [](const std::string& line) { return contains(line, "#0>"); }),
                lines.end());
}

void singleLevelList(BomGrid& grid, Lines& lines) {
    GridCells rows(grid);
    lines = singleLevelLines(rows, lines.empty() ? nullptr : &lines[0]);
    fillSingleLevel(grid, lines);
}

// The working rows.

void WorkingRows::fill(LinesView records, unsigned threads) {
    const size_t count = records.empty() ? 0 : records.size() - 1;
    if (count >= kWritten) throw ConversionError("The export file is too large to be built.");
    records_ = records;
    written_.clear();
    rows_.clear();
    // Room for a quarter more rows, never touched (so it costs no memory): the heap's allocator
    // sets its limits for mapping buffers and for giving memory back by the size of the largest
    // mapped buffer it frees, and this one, freed, is that. With the room they stay high enough
    // that the next build takes the grid's memory from what this one left in the heap, not from
    // new pages, which cost far more than untouched room.
    rows_.reserve(count + count / 4);
    platform::preferHugePages(rows_.data(), count * sizeof(Row));
    rows_.resize(count);
    inLineOrder_ = true;
    // Cells with a "," are written with "." instead: each part of the list gathers them in a text
    // of its own, and its rows' places are moved to where that text lands among the written ones.
    const size_t parts = threadsFor(count, threads);
    std::vector<std::string> written(parts);
    runTogether(parts, [&](size_t part) {
        CellSpans spans;
        std::string& own = written[part];
        for (size_t r = count * part / parts; r < count * (part + 1) / parts; ++r) {
            const std::string_view record = records[r + 1];
            if (record.size() >= kWritten)
                throw ConversionError("The export file is too large to be built.");
            // Positions from the record as it is: "," read as "." changes no position, but the
            // search for the tail must see the original text.
            recordCellSpans(record, spans);
            Row& row = rows_[r];
            row.line = record.data();
            // The cells a "," stands in (the tail may overlap the fields).
            uint32_t commas = 0;
            for (size_t at = record.find(','); at != std::string_view::npos;
                 at = record.find(',', at + 1))
                for (int c = 0; c < kCellCount; ++c)
                    if (at - spans[c].offset < spans[c].size) commas |= 1u << c;
            for (int c = 0; c < kCellCount; ++c) {
                const uint32_t size = static_cast<uint32_t>(spans[c].size);
                if (commas >> c & 1 || size >= kLongCell) {
                    // A long cell's size goes before it (see get()).
                    if (size >= kLongCell)
                        own.append(reinterpret_cast<const char*>(&size), sizeof size);
                    const size_t at = own.size();
                    row.set(c, {static_cast<uint32_t>(at) | kWritten, size});
                    own.append(record.substr(spans[c].offset, spans[c].size));
                    if (commas >> c & 1)
                        std::replace(own.begin() + static_cast<long>(at), own.end(), ',', '.');
                } else {
                    row.set(c, {static_cast<uint32_t>(spans[c].offset), size});
                }
            }
            if (own.size() >= kWritten)
                throw ConversionError("The export file is too large to be built.");
        }
    });
    std::vector<size_t> base(parts + 1, 0);
    for (size_t part = 0; part < parts; ++part)
        base[part + 1] = base[part] + written[part].size();
    if (base[parts] >= kWritten) throw ConversionError("The export file is too large to be built.");
    // Room for what the later steps write (weights, quantities: a few bytes a row), so that the
    // texts are not copied into a buffer of twice the size halfway; room never written costs no
    // memory.
    written_.reserve(base[parts] + 8 * count);
    for (const std::string& own : written)
        written_ += own;
    if (parts > 1)
        runTogether(parts - 1, [&](size_t k) {
            const size_t part = k + 1;
            for (size_t r = count * part / parts; r < count * (part + 1) / parts; ++r)
                for (uint32_t& offset : rows_[r].offsets)
                    if (offset & kWritten) offset += static_cast<uint32_t>(base[part]);
        });
}

void WorkingRows::keepLine(size_t line) {
    if (!records_ || line >= records_->size()) return;
    const char* text = (*records_)[line].data();
    auto keep = [&](Row& row) {
        if (row.line != text) return;
        for (int c = 0; c < kCellCount; ++c)
            if (!(row.offsets[c] & kWritten)) row.set(c, store(get(&row - rows_.data(), c)));
    };
    if (inLineOrder_) {
        if (line >= 1 && line <= rows_.size()) keep(rows_[line - 1]);
        return;
    }
    for (Row& row : rows_)
        keep(row);
}

void WorkingRows::releaseRowsBefore(size_t row) {
    platform::releaseBlocks(rows_.data(), std::min(row, rows_.size()) * sizeof(Row));
    platform::releaseBlocks(rows_.data() + rows_.size(),
                            (rows_.capacity() - rows_.size()) * sizeof(Row));
}

WorkingRows::Ref WorkingRows::store(std::string_view text) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    const size_t before = size >= kLongCell ? sizeof size : 0;
    if (written_.size() + before + text.size() >= kWritten)
        throw ConversionError("The export file is too large to be built.");
    if (before) {
        // A long text's size goes before it (see get()). The text may lie among the written
        // texts, which move when they grow: the room for both is made first.
        const auto at = reinterpret_cast<uintptr_t>(text.data());
        const auto first = reinterpret_cast<uintptr_t>(written_.data());
        const bool inside = at >= first && at < first + written_.size();
        written_.reserve(written_.size() + before + text.size());
        if (inside) text = std::string_view(written_.data() + (at - first), text.size());
        written_.append(reinterpret_cast<const char*>(&size), before);
    }
    Ref ref{static_cast<uint32_t>(written_.size()) | kWritten, size};
    written_.append(text.data(), text.size());
    return ref;
}

void productWeights(WorkingRows& rows, Lines& buffer, BuildProgress* progress,
                    ChangedRecords* changed) {
    productWeightsOn(rows, buffer, progress, changed);
}
void productWeights(WorkingRows& rows, LineList& buffer, BuildProgress* progress,
                    ChangedRecords* changed) {
    productWeightsOn(rows, buffer, progress, changed);
}

void quantities(WorkingRows& rows, BuildProgress* progress) {
    // The kept rows as a fill of their joined record lines reads them: fields 0 to 12 hold no
    // ";", so only the tag tail can differ. Its first part up to a ";" may occur earlier in the
    // joined line (the tail then begins there), and an empty first part makes the whole line
    // the tail. As that part holds no ";" either, an earlier place lies within one field: the
    // joined line is made only for a row where a field holds it. The kept rows move to the front
    // in place (the i-th kept row is row i or a later one): no second list of rows is touched.
    WorkingRows::Rows& merged = rows.rows();
    std::string line;
    size_t i = 0;
    quantitiesOn(rows, progress, [&](size_t r) {
        WorkingRows::Row row = merged[r];
        std::string_view tail = rows.get(r, kTagTailCell);
        std::string_view first = tail.substr(0, tail.find(';'));
        bool earlier = first.empty();
        for (int c = 0; c < kFieldCount && !earlier; ++c)
            earlier = rows.get(r, c).find(first) != std::string_view::npos;
        if (earlier) {
            line.clear();
            for (int c = 0; c < kFieldCount; ++c) {
                line += rows.get(r, c);
                line += ';';
            }
            line += tail;
            size_t at = first.empty() ? 0 : line.find(first);
            row.set(kTagTailCell, rows.store(std::string_view(line).substr(at)));
        }
        merged[i++] = row;
    });
    merged.resize(i);
}

bool readableNumber(std::string_view text) {
    if (text.empty() || text == kNotAvailable) return true;
    return text.find(',') == std::string_view::npos
               ? tryParseNumber(text).has_value()
               : tryParseNumber(commaToPoint(text)).has_value();
}

bool readableLevel(std::string_view text) {
    try {
        parseInteger(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

std::string missingValueHint(std::string_view value) {
    return concat(kMissingParameterHint, ": '", value) + "' is no number";
}

void takeUnreadableWeightsAsMissing(WorkingRows& rows, LinesView records) {
    // The rows are many and their weights nearly always numbers: the rows are checked side by side,
    // and only those found are changed, in this thread (storing a text is not shared).
    const size_t count = rows.size();
    const size_t parts = threadsFor(count, 0);
    std::vector<std::vector<uint32_t>> found(parts);
    runTogether(parts, [&](size_t k) {
        for (size_t r = count * k / parts; r < count * (k + 1) / parts; ++r)
            if (!readableNumber(rows.get(r, FieldPartWeight)) ||
                !readableNumber(rows.get(r, FieldProductWeight)))
                found[k].push_back(static_cast<uint32_t>(r));
    });
    std::optional<WorkingRows::Ref> missingPart, missingProduct;
    for (const auto& list : found)
        for (uint32_t r : list) {
            // The hint names the value as the record holds it (row r is record line r + 1).
            std::string hint;
            const std::string_view record = records[r + 1];
            if (!readableNumber(rows.get(r, FieldPartWeight))) {
                hint = missingValueHint(fieldView(record, FieldPartWeight));
                if (!missingPart) missingPart = rows.store(kNotAvailable);
                rows.set(r, FieldPartWeight, *missingPart);
            }
            if (!readableNumber(rows.get(r, FieldProductWeight))) {
                // A product's weight is the sum of its children; a part has none.
                if (hint.empty() && !isProductTail(rows.get(r, kTagTailCell)))
                    hint = missingValueHint(fieldView(record, FieldProductWeight));
                if (!missingProduct) missingProduct = rows.store({});
                rows.set(r, FieldProductWeight, *missingProduct);
            }
            if (!hint.empty()) rows.set(r, FieldHint, rows.store(hint));
        }
}

void removeNoneVolume(WorkingRows& rows) {
    auto& list = rows.rows();
    size_t kept = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        bool noneVolume = false;
        // "#0>" holds no ";", so it lies within one cell of the record line.
        for (int c = 0; c < kCellCount && !noneVolume; ++c)
            noneVolume = contains(rows.get(r, c), "#0>");
        if (!noneVolume) list[kept++] = list[r];
    }
    list.resize(kept);
}

FillResult fillResult(const WorkingRows& rows) {
    return fillResultOf(rows.size(), [&](size_t r, int c) { return rows.get(r, c); });
}

std::string_view shownName(std::string_view name, std::string_view tagTail, View view) {
    name = name.substr(0, ownName(name).size());
    if (view == View::MultiLevel && isProductTail(tagTail))
        name = name.substr(0, beforeLastDot(name).size());
    return name;
}

void refuseTooDeepLevels(const LineList& records) {
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view record = records[line];
        // Read as parseInteger reads it, without throwing at every level that is no number.
        std::string_view level = fieldView(record, FieldLevel);
        while (!level.empty() && level.front() == ' ')
            level.remove_prefix(1);
        if (!level.empty() && level.front() == '+') level.remove_prefix(1);
        if (level.empty() || level.front() < '0' || level.front() > '9') continue;
        long long depth = 0;
        const auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), depth);
        if (end != level.data() + level.size()) continue;
        if (ec == std::errc() && depth <= kMaxLevel) continue;
        const std::string_view tail = tagTailOf(record);
        const std::string key = contains(tail, kRowIdTagStart) ? GetRowIdTag(tail) : "";
        throw ConversionError("Line " + std::to_string(line + 1) + " of the export" +
                              (key.empty() ? "" : " (" + key + ")") + " holds level " +
                              std::string(fieldView(record, FieldLevel)) + ", deeper than the " +
                              std::to_string(kMaxLevel) + " levels a product structure can have.");
    }
}

namespace {

// A level as cleanNames writes it: a dot per level before it (`dotted` holds the text). A level
// deeper than the export has lines cannot come from a product tree: its dots would only exhaust
// the memory (a corrupt export may hold any number).
std::string_view dottedLevel(std::string_view level, std::string& dotted, size_t exportLines) {
    if (level.empty()) return level;
    const long long depth = std::max(0LL, parseInteger(level));
    if (static_cast<unsigned long long>(depth) > exportLines)
        throw ConversionError("The export holds level " + std::string(level) +
                              ", deeper than its " + std::to_string(exportLines) +
                              " lines can reach.");
    dotted.assign(static_cast<size_t>(depth), '.');
    dotted += level;
    return dotted;
}

}  // namespace

void fillGrid(BomGrid& grid, WorkingRows& rows, size_t exportLines) {
    grid.clear();
    size_t bytes = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kCellCount; ++c)
            bytes += rows.get(r, c).size();
    grid.reserve(rows.size(), bytes);
    // The rows the grid has taken go back as it passes them (and the room of rows the steps
    // removed, at once), so that the working rows and the grid are never whole side by side. They
    // go in whole huge pages (the rows of a large fill begin at one), each as soon as the grid has
    // passed its last row (single pages given back split the huge pages, which made the fill
    // twice as slow).
    constexpr size_t kHugePage = size_t{2} << 20;
    size_t passedUpTo = kHugePage;  // the end of the next huge page of rows to give back
    rows.releaseRowsBefore(0);
    CellViews cells;
    std::string dotted;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kCellCount; ++c)
            cells[c] = rows.get(r, c);
        // The name and the level are written as cleanNames leaves them: a row's cells then lie in
        // one piece of the grid's text, which a longer level written later would move.
        cells[FieldName] = shownName(cells[FieldName], cells[kTagTailCell], View::MultiLevel);
        cells[FieldLevel] = dottedLevel(cells[FieldLevel], dotted, exportLines);
        grid.appendRow(cells);
        if ((r + 1) * sizeof(WorkingRows::Row) >= passedUpTo) {
            rows.releaseRowsBefore(r + 1);
            passedUpTo += kHugePage;
        }
    }
    rows = WorkingRows();
}

void singleLevelList(BomGrid& grid, WorkingRows& rows, const std::string& line0) {
    Lines lines = singleLevelLines(rows, &line0);
    rows = WorkingRows();
    fillSingleLevel(grid, lines);
}

double shownDensity(double density) {
    return density < 0.1 ? density * 1000 : density;
}

void cleanNames(BomGrid& grid, View view, bool namesCut, size_t exportLines) {
    // Most rows share a few densities (one per material): the last one's result is kept.
    std::string lastDensity, lastDensityResult, dotted;
    bool lastDensityChanges = false;
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        if (!namesCut) {
            // The name is the beginning of the text: the cell keeps a part of its own text.
            grid.setCell(r, FieldName,
                         shownName(grid.cell(r, FieldName), grid.cell(r, kTagTailCell), view));
            std::string_view level = grid.cell(r, FieldLevel);
            if (!level.empty())
                grid.setCell(r, FieldLevel, dottedLevel(level, dotted, exportLines));
        }
        std::string_view density = grid.cell(r, FieldDensity);
        if (isWeight(density)) {
            if (density != lastDensity) {
                lastDensity = density;
                auto value = tryParseNumber(density);
                lastDensityChanges = value && shownDensity(*value) != *value;
                if (lastDensityChanges) lastDensityResult = formatGeneral(shownDensity(*value));
            }
            if (lastDensityChanges) grid.setCell(r, FieldDensity, lastDensityResult);
        }
    }
    if (!grid.empty()) grid.setCell(0, FieldQuantity, {});
}

std::string rightHandName(const std::string& name) {
    return withChars(name, [](auto s) {
        using View = decltype(s);
        using Str = std::basic_string<typename View::value_type>;
        auto chars = [](const char* text) {
            Str out;
            for (; *text; ++text)
                out += static_cast<typename View::value_type>(*text);
            return out;
        };
        auto at = [&](size_t from, const char* text) {
            return copyChars(s, from, std::char_traits<char>::length(text)) == View(chars(text));
        };
        Str result(s);
        if (charAt(s, 9) == 'L')
            result = Str(copyChars(s, 1, 8)) + chars("R") + Str(copyChars(s, 10));
        if (at(9, "+4")) result = Str(copyChars(s, 1, 8)) + chars("+5") + Str(copyChars(s, 11));
        if (at(9, "-4")) result = Str(copyChars(s, 1, 8)) + chars("-5") + Str(copyChars(s, 11));
        if (charAt(s, 7) == '+') result = chars("5") + Str(copyChars(s, 2));
        if (at(8, ".1+")) result = Str(copyChars(s, 1, 7)) + chars(".2+") + Str(copyChars(s, 11));
        if (at(1, "91.")) result = chars("92.") + Str(copyChars(s, 4));
        return result;
    });
}

void leftRightRules(BomGrid& grid) {
    for (size_t r = 0; r < grid.rowCount(); ++r)
        if (grid.cell(r, FieldMirror) == "X")
            grid.setCell(r, FieldName, rightHandName(std::string(grid.cell(r, FieldName))));
}

void ChangedRecords::note(size_t line, std::string_view text) {
    if (noted_.insert(line).second) before.emplace_back(line, text);
}

namespace {

// A part number in the Taldor edition that allows no left- and right-hand variants, by its
// characters (a text of bytes or of code points).
template <class Chars>
bool allowsNoVariants(const Chars& p) {
    return (p.size() >= 10 && p[8] == '-' && p[9] == '3') || (p.size() == 6 && p[0] == '3') ||
           (!p.empty() && (p[0] == 'A' || p[0] == 'a')) || p.size() == 7;
}

template <class List>
bool taldorFixupOn(List& lines, const PartNumberRules& rules, ChangedRecords* changedRecords) {
    bool changed = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A record without a mirror flag has nothing to clear: its part number is not needed.
        if (fieldView(lines[i], FieldMirror).empty()) continue;
        std::string number = rules.GetPartNumber(fieldView(lines[i], FieldName));
        bool noVariants = isAscii(number) ? allowsNoVariants(number)
                                          : allowsNoVariants(platform::utf8ToCodePoints(number));
        if (noVariants) {
            if (changedRecords) changedRecords->note(i, lines[i]);
            setLine(lines, i, MyFunctions::SetFieldSep(lines[i], ';', FieldMirror, ""));
            changed = true;
        }
    }
    return changed;
}

template <class List>
void toggleMirrorFlagsOn(List& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
        bool mirrored = MyFunctions::GetFieldSep(lines[i], ';', FieldMirror) == "X";
        setLine(lines, i,
                MyFunctions::SetFieldSep(lines[i], ';', FieldMirror, mirrored ? "" : "X"));
    }
}

}  // namespace

bool taldorFixup(Lines& lines, const PartNumberRules& rules, ChangedRecords* changedRecords) {
    return taldorFixupOn(lines, rules, changedRecords);
}
bool taldorFixup(LineList& lines, const PartNumberRules& rules, ChangedRecords* changedRecords) {
    return taldorFixupOn(lines, rules, changedRecords);
}

void toggleMirrorFlags(Lines& lines) {
    toggleMirrorFlagsOn(lines);
}
void toggleMirrorFlags(LineList& lines) {
    toggleMirrorFlagsOn(lines);
    // Every line was written anew: the old text goes (no view of the list is held here).
    lines.compactIfWasteful();
}

std::string mirroredTitle(const std::string& title, bool topMirrored) {
    return withChars(title, [&](auto t) {
        using View = decltype(t);
        using Str = std::basic_string<typename View::value_type>;
        Str result(t);
        auto nine = copyChars(t, 9, 2);
        typename View::value_type plusFour[] = {'+', '4'}, plusFive[] = {'+', '5'};
        if (topMirrored && nine == View(plusFour, 2))
            result = Str(copyChars(t, 1, 8)) + Str(View(plusFive, 2)) + Str(copyChars(t, 11));
        else if (!topMirrored && nine == View(plusFive, 2))
            result = Str(copyChars(t, 1, 8)) + Str(View(plusFour, 2)) + Str(copyChars(t, 11));
        return result;
    });
}

void appendForCompareLine(const BomGrid& grid, size_t row, std::string& line) {
    for (int c = 0; c < kCellCount; ++c) {
        line += grid.cell(row, c);
        line += ';';
    }
}

Lines forCompareLines(const BomGrid& grid) {
    Lines lines;
    lines.reserve(grid.rowCount());
    for (size_t r = 0; r < grid.rowCount(); ++r)
        appendForCompareLine(grid, r, lines.emplace_back());
    return lines;
}

TextEncoding forCompareEncoding(const BomGrid& grid) {
    for (size_t r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < kCellCount; ++c)
            if (encodingThatHolds(grid.cell(r, c), TextEncoding::Ansi) != TextEncoding::Ansi)
                return TextEncoding::Utf8Bom;
    return TextEncoding::Ansi;
}

bool writeForCompare(const std::filesystem::path& file, const BomGrid& grid, std::string* error) {
    return writeTextLines(
        file, grid.rowCount(),
        [&](size_t row, std::string& text) { appendForCompareLine(grid, row, text); }, error,
        forCompareEncoding(grid));
}

namespace {

// Keeps the entries whose part number another entry shares. Parts without a part number are no
// versions of one another.
void keepSharedPartNumbers(VersionConflicts& conflicts, const PartNumberRules& rules) {
    std::vector<std::string> numbers;
    numbers.reserve(conflicts.names.size());
    std::unordered_map<std::string, int> count;
    for (const auto& name : conflicts.names)
        ++count[numbers.emplace_back(rules.GetPartNumber(name))];
    VersionConflicts kept;
    for (size_t i = 0; i < conflicts.names.size(); ++i) {
        if (numbers[i].empty() || count[numbers[i]] < 2) continue;
        kept.names.push_back(std::move(conflicts.names[i]));
        kept.rowKeys.push_back(std::move(conflicts.rowKeys[i]));
    }
    conflicts = std::move(kept);
}

}  // namespace

VersionConflicts findVersionConflicts(const Lines& forCompare, const PartNumberRules& rules) {
    VersionConflicts conflicts;
    for (const auto& line : forCompare) {
        if (contains(line, kProductTag)) continue;
        conflicts.rowKeys.push_back(GetRowIdTag(line));
        conflicts.names.push_back(MyFunctions::GetFieldSep(line, ';', FieldName));
    }
    keepSharedPartNumbers(conflicts, rules);
    return conflicts;
}

void refreshVersionConflicts(VersionConflicts& conflicts, const PartNumberRules& rules) {
    std::unordered_set<std::string> seen;
    VersionConflicts unique;
    for (size_t i = 0; i < conflicts.names.size(); ++i) {
        if (!seen.insert(conflicts.names[i]).second) continue;
        unique.names.push_back(std::move(conflicts.names[i]));
        unique.rowKeys.push_back(i < conflicts.rowKeys.size() ? std::move(conflicts.rowKeys[i])
                                                              : std::string());
    }
    conflicts = std::move(unique);
    keepSharedPartNumbers(conflicts, rules);
}

}  // namespace bom
