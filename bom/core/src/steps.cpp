#include "bom/steps.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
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
        size_t capacity = 16;
        while (capacity < 2 * names.size())
            capacity *= 2;
        slots_.assign(capacity, 0);
        used_.assign(capacity, 0);
        for (std::string_view name : names) {
            uint64_t head = headOf(name);
            size_t i = slotOf(head);
            while (used_[i] && slots_[i] != head)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = head;
            used_[i] = 1;
        }
    }
    bool mayBegin(std::string_view key) const {
        if (slots_.empty() || key.size() < shortest_) return false;
        const uint64_t head = headOf(key);
        for (size_t i = slotOf(head); used_[i]; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i] == head) return true;
        return false;
    }

private:
    uint64_t headOf(std::string_view text) const {
        uint64_t head = 0;
        std::memcpy(&head, text.data(), width_);
        return head;
    }
    size_t slotOf(uint64_t head) const {
        return static_cast<size_t>((head * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    size_t shortest_ = 0;
    size_t width_ = 0;
    std::vector<uint64_t> slots_;
    std::vector<uint8_t> used_;
};

// Sorted text keys that answer "which rows have a key beginning with P" in O(log n + hits). Rows
// added one after another with the same key (the children of one parent, a repeated part) share
// one entry, so the sort orders far fewer keys than there are rows.
class PrefixIndex {
public:
    void reserve(size_t count) { rows_.reserve(count); }
    void add(std::string_view key, size_t row) {
        if (entries_.empty() || entries_.back().first != key) {
            // The entry's rows: from rows_[begin] to the end of rows_ (or the next entry's begin).
            entries_.emplace_back(key, rows_.size());
        }
        rows_.push_back(row);
    }
    void finish() {
        // Each entry's row span is fixed before the sort moves the entries: its end is packed
        // beside its begin (no two entries alike, as the sort wants).
        for (size_t e = 0; e < entries_.size(); ++e) {
            uint64_t end = e + 1 < entries_.size() ? entries_[e + 1].second : rows_.size();
            entries_[e].second = (static_cast<uint64_t>(entries_[e].second) << 32) | end;
        }
        parallelSort(entries_);
    }
    // Rows (ascending, without repeats) with a key that begins with `prefix`.
    std::vector<size_t> rowsWithPrefix(std::string_view prefix) const {
        std::vector<size_t> rows;
        auto it = std::lower_bound(entries_.begin(), entries_.end(),
                                   std::pair<std::string_view, uint64_t>(prefix, 0));
        for (; it != entries_.end() && it->first.substr(0, prefix.size()) == prefix; ++it)
            rows.insert(rows.end(), rows_.begin() + static_cast<long>(it->second >> 32),
                        rows_.begin() + static_cast<long>(it->second & 0xFFFFFFFFu));
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

private:
    std::vector<std::pair<std::string_view, uint64_t>> entries_;  // key, first row (then span)
    std::vector<size_t> rows_;
};

// Where each "[ROW-ID...]" tag occurs among the lines (line 0 left out), so that "the lines that
// contain this row key" needs no scan of the whole list.
class RowKeyIndex {
public:
    explicit RowKeyIndex(const Lines& lines) : lines_(lines) {
        for (size_t i = 1; i < lines.size(); ++i) {
            std::string_view line = lines[i];
            for (size_t at = line.find(kRowIdTagStart); at != std::string_view::npos;
                 at = line.find(kRowIdTagStart, at + 1)) {
                size_t end = line.find(']', at);
                if (end == std::string_view::npos) break;
                auto& list = index_[std::string(line.substr(at, end - at + 1))];
                if (list.empty() || list.back() != i) list.push_back(i);
            }
        }
    }
    // Line numbers that contain `key`, ascending.
    std::vector<size_t> linesContaining(const std::string& key) const {
        if (key.rfind(kRowIdTagStart, 0) == 0) {
            auto it = index_.find(key);
            return it == index_.end() ? std::vector<size_t>() : it->second;
        }
        std::vector<size_t> found;
        for (size_t i = 1; i < lines_.size(); ++i)
            if (contains(lines_[i], key)) found.push_back(i);
        return found;
    }

private:
    const Lines& lines_;
    std::unordered_map<std::string, std::vector<size_t>> index_;
};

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
template <class Store>
void productWeightsOn(Store& rows, Lines& buffer, BuildProgress* progress,
                      ChangedRecords* changed = nullptr) {
    using Ref = typename Store::Ref;
    const Ref noneVolume = rows.store(kNoneVolumeHint);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string_view hint = rows.get(r, FieldHint);
        if (rows.get(r, FieldPartWeight) == "0" && !contains(hint, "#2>") &&
            !contains(hint, "#5> Missing Parameter"))
            rows.set(r, FieldHint, noneVolume);
    }

    // Products from the deepest level up to level 0, in row order within a level.
    std::vector<std::pair<long long, size_t>> products;
    long long deepest = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!isProductTail(rows.get(r, kTagTailCell))) continue;
        long long level = parseInteger(rows.get(r, FieldLevel));
        deepest = std::max(deepest, level);
        products.emplace_back(level, r);
    }
    std::stable_sort(products.begin(), products.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    // Own rows: column 4 begins with P. Children: column 4 contains "*IP" + P. The names are
    // never written here, so the views stay valid. Only keys that may begin with a product's name
    // are kept.
    std::vector<std::string_view> productNames;
    productNames.reserve(products.size());
    for (const auto& [level, productRow] : products)
        if (level >= 0) productNames.push_back(ownName(rows.get(productRow, FieldName)));
    const PrefixFilter filter(productNames);
    // The two indexes only read the rows: on long lists they are made side by side.
    PrefixIndex ownIndex, childIndex;
    besideCaller(
        threadsFor(rows.size(), 0) > 1,
        [&] {
            ownIndex.reserve(rows.size());
            for (size_t r = 0; r < rows.size(); ++r) {
                std::string_view name = rows.get(r, FieldName);
                if (filter.mayBegin(name)) ownIndex.add(name, r);
            }
            ownIndex.finish();
        },
        [&] {
            childIndex.reserve(rows.size());  // most names have one parent
            for (size_t r = 0; r < rows.size(); ++r) {
                std::string_view name = rows.get(r, FieldName);
                for (size_t at = name.find(kParentMarker); at != std::string_view::npos;
                     at = name.find(kParentMarker, at + 1)) {
                    std::string_view parent = name.substr(at + kParentMarker.size());
                    if (filter.mayBegin(parent)) childIndex.add(parent, r);
                }
            }
            childIndex.finish();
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
    struct Named {
        std::vector<size_t> children, own;
        size_t pass = 0;  // 0: not computed yet
        std::string text;
        Ref ref{};             // `text` as the store keeps it
        bool zero = false;     // the hint a zero weight sets
        bool selfFed = false;  // one of its own rows is also one of its children
    };
    std::unordered_map<std::string_view, Named> named;
    std::vector<size_t> written(rows.size(), 0);
    size_t pass = 0;
    const Named* previous = nullptr;
    // What each row adds to the sum of a product it belongs to, read side by side before the sums:
    // a row whose product weight a pass wrote is read again.
    std::vector<std::optional<double>> childWeight(rows.size());
    parallelChunks(rows.size(), 0, [&](size_t begin, size_t end) {
        std::string text;
        for (size_t r = begin; r < end; ++r) {
            text.assign(rows.get(r, FieldProductWeight));
            text.append(rows.get(r, FieldPartWeight));
            childWeight[r] = tryParseNumber(text);
        }
    });
    std::string weightText;
    for (const auto& [level, productRow] : products) {
        if (level < 0) continue;
        std::string_view productName = ownName(rows.get(productRow, FieldName));
        auto [entry, fresh] = named.try_emplace(productName);
        Named& product = entry->second;
        if (fresh) {
            product.children = childIndex.rowsWithPrefix(productName);
            product.own = ownIndex.rowsWithPrefix(productName);
            std::vector<size_t> both;
            std::set_intersection(product.children.begin(), product.children.end(),
                                  product.own.begin(), product.own.end(), std::back_inserter(both));
            product.selfFed = !both.empty();
        }
        // Right after this name's own pass only that pass can have written anything.
        bool again = previous == &product;
        auto writtenSince = [&](const std::vector<size_t>& list, size_t since) {
            return std::any_of(list.begin(), list.end(),
                               [&](size_t row) { return written[row] >= since; });
        };
        bool childrenChanged =
            product.pass == 0 ||
            (again ? product.selfFed : writtenSince(product.children, product.pass));
        bool ownChanged =
            childrenChanged || (!again && writtenSince(product.own, product.pass + 1));
        if (ownChanged) {
            if (childrenChanged) {
                // The children's weights are summed exactly and rounded once to one decimal.
                long double sum = 0;
                bool failed = false;
                for (size_t child : product.children) {
                    std::optional<double> value = childWeight[child];
                    if (written[child]) {
                        weightText.assign(rows.get(child, FieldProductWeight));
                        weightText.append(rows.get(child, FieldPartWeight));
                        value = tryParseNumber(weightText);
                    }
                    if (value)
                        sum += *value;
                    else
                        failed = true;
                }
                double weight = roundToOneDecimal(sum);
                product.text = failed ? std::string(kNotAvailable) : formatGeneral(weight);
                product.ref = rows.store(product.text);
                // An unknown weight ("n/a") is not a none-volume product.
                product.zero = !failed && weight == 0;
            }
            product.pass = ++pass;
            for (size_t own : product.own) {
                rows.set(own, FieldProductWeight, product.ref);
                written[own] = pass;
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
    for (const auto& [level, productRow] : products) {
        if (rows.get(productRow, FieldProductWeight) != "0") continue;
        std::string key = GetRowIdTag(rows.get(productRow, kTagTailCell));
        // An empty key matches every line.
        if (!key.empty() && zeroKeySeen.insert(key).second) zeroKeys.push_back(std::move(key));
    }
    if (zeroKeys.empty()) return;
    RowKeyIndex keys(buffer);
    for (const auto& key : zeroKeys)
        for (size_t line : keys.linesContaining(key)) {
            if (changed) changed->note(line, buffer[line]);
            rows.keepLine(line);
            buffer[line] = MyFunctions::SetFieldSep(buffer[line], ';', FieldHint, kNoneVolumeHint);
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

    template <class KeyOf, class Hash, class PerRow>
    void make(KeyOf keyOf, Hash hash, PerRow perRow) {
        // At most two thirds of the slots are taken; the low half of the hash picks the first
        // slot to try (by multiplication, as the number of slots is no power of two).
        const uint64_t capacity = group_.size() + group_.size() / 2 + 16;
        std::vector<Slot> slots(capacity);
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
    std::vector<uint32_t> group_;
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
        entry.n = 0;  // until the result is made (a cell without a number throws)
        entry.result = make(rows, n, cell, entry.text);
        std::memcpy(entry.cell, cell.data(), cell.size());
        entry.cellSize = static_cast<uint8_t>(cell.size());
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
    besideCaller(
        threadsFor(count, 0) > 1, [&] { overall.make(overallKey, joinedHash, tick); },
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

void WorkingRows::fill(const std::vector<std::string>& records, unsigned threads) {
    const size_t count = records.empty() ? 0 : records.size() - 1;
    if (count >= kWritten) throw ConversionError("The export file is too large to be built.");
    records_ = &records;
    written_.clear();
    rows_.clear();
    rows_.reserve(count);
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
            const std::string& record = records[r + 1];
            if (record.size() >= kWritten)
                throw ConversionError("The export file is too large to be built.");
            // Positions from the record as it is: "," read as "." changes no position, but the
            // search for the tail must see the original text.
            recordCellSpans(record, spans);
            Row& row = rows_[r];
            row.line = record.data();
            // The cells a "," stands in (the tail may overlap the fields).
            uint32_t commas = 0;
            for (size_t at = record.find(','); at != std::string::npos;
                 at = record.find(',', at + 1))
                for (int c = 0; c < kCellCount; ++c)
                    if (at - spans[c].offset < spans[c].size) commas |= 1u << c;
            for (int c = 0; c < kCellCount; ++c) {
                if (commas >> c & 1) {
                    const size_t at = own.size();
                    row[c] = {static_cast<uint32_t>(at) | kWritten,
                              static_cast<uint32_t>(spans[c].size)};
                    own.append(record, spans[c].offset, spans[c].size);
                    std::replace(own.begin() + static_cast<long>(at), own.end(), ',', '.');
                } else {
                    row[c] = {static_cast<uint32_t>(spans[c].offset),
                              static_cast<uint32_t>(spans[c].size)};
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
    written_.reserve(base[parts]);
    for (const std::string& own : written)
        written_ += own;
    if (parts > 1)
        runTogether(parts - 1, [&](size_t k) {
            const size_t part = k + 1;
            for (size_t r = count * part / parts; r < count * (part + 1) / parts; ++r)
                for (Ref& ref : rows_[r].cells)
                    if (ref.offset & kWritten) ref.offset += static_cast<uint32_t>(base[part]);
        });
}

void WorkingRows::keepLine(size_t line) {
    if (!records_ || line >= records_->size()) return;
    const char* text = (*records_)[line].data();
    auto keep = [&](Row& row) {
        if (row.line != text) return;
        for (int c = 0; c < kCellCount; ++c)
            if (!(row[c].offset & kWritten)) row[c] = store(get(&row - rows_.data(), c));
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
    if (written_.size() + text.size() >= kWritten)
        throw ConversionError("The export file is too large to be built.");
    Ref ref{static_cast<uint32_t>(written_.size()) | kWritten, static_cast<uint32_t>(text.size())};
    written_.append(text.data(), text.size());
    return ref;
}

void productWeights(WorkingRows& rows, Lines& buffer, BuildProgress* progress,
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
            row[kTagTailCell] = rows.store(std::string_view(line).substr(at));
        }
        merged[i++] = row;
    });
    merged.resize(i);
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

void fillGrid(BomGrid& grid, WorkingRows& rows) {
    grid.clear();
    size_t bytes = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kCellCount; ++c)
            bytes += rows.get(r, c).size();
    grid.reserve(rows.size(), bytes);
    // The rows the grid has taken go back as it passes them (and the room of rows the steps
    // removed, at once), so that the working rows and the grid are never whole side by side.
    constexpr size_t kReleaseStep = (size_t{1} << 20) / sizeof(WorkingRows::Row);
    rows.releaseRowsBefore(0);
    CellViews cells;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < kCellCount; ++c)
            cells[c] = rows.get(r, c);
        grid.appendRow(cells);
        if ((r + 1) % kReleaseStep == 0) rows.releaseRowsBefore(r + 1);
    }
    rows = WorkingRows();
}

void singleLevelList(BomGrid& grid, WorkingRows& rows, const std::string& line0) {
    Lines lines = singleLevelLines(rows, &line0);
    rows = WorkingRows();
    fillSingleLevel(grid, lines);
}

void cleanNames(BomGrid& grid, View view) {
    // Most rows share a few densities (one per material): the last one's result is kept.
    std::string lastDensity, lastDensityResult, dotted;
    bool lastDensityChanges = false;
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        // Both names are the beginning of the text: the cell keeps a part of its own text.
        std::string_view name = grid.cell(r, FieldName);
        name = name.substr(0, ownName(name).size());
        if (view == View::MultiLevel && isProductTail(grid.cell(r, kTagTailCell)))
            name = name.substr(0, beforeLastDot(name).size());
        grid.setCell(r, FieldName, name);
        std::string_view level = grid.cell(r, FieldLevel);
        if (!level.empty()) {
            long long depth = parseInteger(level);
            dotted.assign(static_cast<size_t>(std::max(0LL, depth)), '.');
            dotted += level;
            grid.setCell(r, FieldLevel, dotted);
        }
        std::string_view density = grid.cell(r, FieldDensity);
        if (isWeight(density)) {
            if (density != lastDensity) {
                lastDensity = density;
                auto value = tryParseNumber(density);
                lastDensityChanges = value && *value < 0.1;
                if (lastDensityChanges) lastDensityResult = formatGeneral(*value * 1000);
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

void ChangedRecords::note(size_t line, const std::string& text) {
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

}  // namespace

bool taldorFixup(Lines& lines, const PartNumberRules& rules, ChangedRecords* changedRecords) {
    bool changed = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A record without a mirror flag has nothing to clear: its part number is not needed.
        if (fieldView(lines[i], FieldMirror).empty()) continue;
        std::string number = rules.GetPartNumber(fieldView(lines[i], FieldName));
        bool noVariants = isAscii(number) ? allowsNoVariants(number)
                                          : allowsNoVariants(platform::utf8ToCodePoints(number));
        if (noVariants) {
            if (changedRecords) changedRecords->note(i, lines[i]);
            lines[i] = MyFunctions::SetFieldSep(lines[i], ';', FieldMirror, "");
            changed = true;
        }
    }
    return changed;
}

void toggleMirrorFlags(Lines& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
        bool mirrored = MyFunctions::GetFieldSep(lines[i], ';', FieldMirror) == "X";
        lines[i] = MyFunctions::SetFieldSep(lines[i], ';', FieldMirror, mirrored ? "" : "X");
    }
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

bool writeForCompare(const std::filesystem::path& file, const BomGrid& grid, std::string* error) {
    return writeTextLines(
        file, grid.rowCount(),
        [&](size_t row, std::string& text) { appendForCompareLine(grid, row, text); }, error);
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
