#include "bom/steps.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "bom/chars.h"
#include "bom/numbers.h"
#include "myfunctions/fields.h"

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

bool isWeight(const std::string& cell) {
    return !cell.empty() && cell != kNotAvailable;
}

// Sorted text keys that answer "which rows have a key beginning with P" in O(log n + hits).
class PrefixIndex {
public:
    void add(std::string_view key, size_t row) { entries_.emplace_back(key, row); }
    void finish() { std::sort(entries_.begin(), entries_.end()); }
    // Rows (ascending, without repeats) with a key that begins with `prefix`.
    std::vector<size_t> rowsWithPrefix(std::string_view prefix) const {
        std::vector<size_t> rows;
        auto it = std::lower_bound(entries_.begin(), entries_.end(),
                                   std::pair<std::string_view, size_t>(prefix, 0));
        for (; it != entries_.end() && it->first.substr(0, prefix.size()) == prefix; ++it)
            rows.push_back(it->second);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

private:
    std::vector<std::pair<std::string_view, size_t>> entries_;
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

FillResult fillGrid(BomGrid& grid, const Lines& lines, bool commaToPoint) {
    FillResult result;
    // Rows are reused from the previous fill, so their cells keep their storage.
    grid.rows.resize(lines.empty() ? 0 : lines.size() - 1);
    for (size_t i = 1; i < lines.size(); ++i) {
        Cells& row = grid.rows[i - 1];
        splitRecordInto(lines[i], row, commaToPoint);
        if (row[FieldHint] != kNoHint) ++result.hintCount;
    }
    if (!grid.rows.empty()) {
        const std::string& weight = grid.rows[0][FieldProductWeight];
        result.totalWeight = weight == kNotAvailable ? weight : weight + " g";
    }
    return result;
}

void productWeights(BomGrid& grid, Lines& buffer, BuildProgress* progress) {
    auto& rows = grid.rows;
    for (auto& row : rows) {
        if (row[FieldPartWeight] == "0" && !contains(row[FieldHint], "#2>") &&
            !contains(row[FieldHint], "#5> Missing Parameter"))
            row[FieldHint] = kNoneVolumeHint;
    }

    // Products from the deepest level up to level 0, in row order within a level.
    std::vector<std::pair<long long, size_t>> products;
    long long deepest = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!isProductTail(rows[r][kTagTailCell])) continue;
        long long level = parseInteger(rows[r][FieldLevel]);
        deepest = std::max(deepest, level);
        products.emplace_back(level, r);
    }
    std::stable_sort(products.begin(), products.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    // Own rows: column 4 begins with P. Children: column 4 contains "*IP" + P.
    PrefixIndex ownIndex, childIndex;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string_view name = rows[r][FieldName];
        ownIndex.add(name, r);
        for (size_t at = name.find(kParentMarker); at != std::string_view::npos;
             at = name.find(kParentMarker, at + 1))
            childIndex.add(name.substr(at + kParentMarker.size()), r);
    }
    ownIndex.finish();
    childIndex.finish();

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
        bool zero = false;     // the hint a zero weight sets
        bool selfFed = false;  // one of its own rows is also one of its children
    };
    std::unordered_map<std::string_view, Named> named;
    std::vector<size_t> written(rows.size(), 0);
    size_t pass = 0;
    const Named* previous = nullptr;
    for (const auto& [level, productRow] : products) {
        if (level < 0) continue;
        std::string_view productName = ownName(rows[productRow][FieldName]);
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
                    auto value = tryParseNumber(rows[child][FieldProductWeight] +
                                                rows[child][FieldPartWeight]);
                    if (value)
                        sum += *value;
                    else
                        failed = true;
                }
                double weight = roundToOneDecimal(sum);
                product.text = failed ? std::string(kNotAvailable) : formatGeneral(weight);
                // An unknown weight ("n/a") is not a none-volume product.
                product.zero = !failed && weight == 0;
            }
            product.pass = ++pass;
            for (size_t own : product.own) {
                rows[own][FieldProductWeight] = product.text;
                written[own] = pass;
                if (product.zero) rows[own][FieldHint] = kNoneVolumeHint;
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
        if (rows[productRow][FieldProductWeight] != "0") continue;
        std::string key = GetRowIdTag(rows[productRow][kTagTailCell]);
        // An empty key matches every line.
        if (!key.empty() && zeroKeySeen.insert(key).second) zeroKeys.push_back(std::move(key));
    }
    if (zeroKeys.empty()) return;
    RowKeyIndex keys(buffer);
    for (const auto& key : zeroKeys)
        for (size_t line : keys.linesContaining(key))
            buffer[line] = MyFunctions::SetFieldSep(buffer[line], ';', FieldHint, kNoneVolumeHint);
}

void quantities(BomGrid& grid, Lines& lines, BuildProgress* progress) {
    auto& rows = grid.rows;
    auto tick = [&] {
        if (progress) {
            progress->advance();
            progress->processEvents();
        }
    };
    if (progress) progress->setPosition(0);

    // A key is the mirror flag and a name, joined by "~". Without a "~" in any mirror flag the
    // pair of the two texts tells the keys apart exactly, so no joined text is built; otherwise
    // the joined texts are kept in `joined`.
    bool tildeInFlag = false;
    for (const auto& row : rows)
        tildeInFlag = tildeInFlag || contains(row[FieldMirror], "~");
    std::vector<std::string> joined(tildeInFlag ? 2 * rows.size() : 0);
    auto makeKey = [&](size_t r, std::string_view name, size_t slot) -> PairKey {
        if (!tildeInFlag) return {rows[r][FieldMirror], name};
        joined[slot] = concat(rows[r][FieldMirror], "~", name);
        return {{}, joined[slot]};
    };
    std::vector<PairKey> overallKeys(rows.size()), inParentKeys(rows.size());
    std::unordered_map<PairKey, int, PairKeyHash> overallCount, inParentCount;
    overallCount.reserve(rows.size());
    inParentCount.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string_view name = ownName(rows[r][FieldName]);
        if (isProductTail(rows[r][kTagTailCell])) name = beforeLastDot(name);
        overallKeys[r] = makeKey(r, name, r);
        ++overallCount[overallKeys[r]];
        tick();
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        inParentKeys[r] = makeKey(r, rows[r][FieldName], rows.size() + r);
        ++inParentCount[inParentKeys[r]];
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        int n = inParentCount[inParentKeys[r]];
        rows[r][FieldQuantity] =
            std::to_string(n) + "/" + std::to_string(overallCount[overallKeys[r]]);
        for (int column : {FieldPartWeight, FieldProductWeight}) {
            std::string& cell = rows[r][column];
            if (!isWeight(cell)) continue;
            double weight = parseNumber(commaToPoint(cell));
            if (n > 1) cell = formatGeneral(n * weight) + " (" + cell + ")";
        }
        tick();
    }

    // The list rewritten from the grid, then one record per entry and parent: the first row of
    // each mirror flag and name (the in-parent key tells these pairs apart when no flag holds a
    // "~"; else they are compared as texts joined by ";").
    std::vector<std::string> mergeTexts(tildeInFlag ? rows.size() : 0);
    std::vector<PairKey> mergeKeys = inParentKeys;
    if (tildeInFlag)
        for (size_t r = 0; r < rows.size(); ++r) {
            mergeTexts[r] = concat(rows[r][FieldMirror], ";", rows[r][FieldName]);
            mergeKeys[r] = {{}, mergeTexts[r]};
        }
    Lines merged;
    merged.reserve(lines.size());
    if (!lines.empty()) merged.push_back(std::move(lines[0]));
    std::unordered_set<PairKey, PairKeyHash> seen;
    seen.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (seen.insert(mergeKeys[r]).second) merged.push_back(joinCells(rows[r]));
        tick();
    }
    lines = std::move(merged);
    if (progress) progress->setPosition(0);
}

void removeNoneVolume(Lines& lines) {
    if (lines.empty()) return;
    auto first = lines.begin() + 1;
    lines.erase(std::remove_if(first, lines.end(),
                               [](const std::string& line) { return contains(line, "#0>"); }),
                lines.end());
}

void singleLevelList(BomGrid& grid, Lines& lines) {
    auto& rows = grid.rows;
    Lines products, parts;
    std::unordered_set<std::string> seen;
    if (!lines.empty()) {
        seen.insert(MyFunctions::GetFieldSep(lines[0], ';', FieldMirror) + ";" +
                    MyFunctions::GetFieldSep(lines[0], ';', FieldName));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const Cells& row = rows[r];
        const std::string& name = row[FieldName];
        std::string singleName;
        if (isProductTail(row[kTagTailCell])) {
            size_t id = name.find(kProductIdMarker);
            std::string_view head =
                id == std::string::npos ? std::string_view() : std::string_view(name).substr(0, id);
            singleName = concat(beforeLastDot(head), kParentMarker, "");
        } else {
            singleName = concat(ownName(name), kParentMarker, "");
        }
        if (seen.count(concat(row[FieldMirror], ";", singleName))) continue;

        Cells cells = row;
        cells[FieldLevel].clear();
        const std::string& quantity = row[FieldQuantity];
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
    if (!lines.empty()) result.push_back(std::move(lines[0]));
    for (auto& line : products)
        result.push_back(std::move(line));
    for (auto& line : parts)
        result.push_back(std::move(line));
    lines = std::move(result);

    fillGrid(grid, lines);
    for (auto& row : rows) {
        std::string& weight = row[FieldPartWeight];
        if (!isWeight(weight) || row[FieldQuantity] == "1") continue;
        double count = parseNumber(row[FieldQuantity]);
        weight = formatGeneral(count * parseNumber(weight)) + " (" + weight + ")";
    }
}

void cleanNames(BomGrid& grid, View view) {
    auto& rows = grid.rows;
    for (auto& row : rows) {
        row[FieldName] = std::string(ownName(row[FieldName]));
        if (view == View::MultiLevel && isProductTail(row[kTagTailCell]))
            row[FieldName] = std::string(beforeLastDot(row[FieldName]));
        std::string& level = row[FieldLevel];
        if (!level.empty()) {
            long long depth = parseInteger(level);
            level = std::string(static_cast<size_t>(std::max(0LL, depth)), '.') + level;
        }
        const std::string& density = row[FieldDensity];
        if (isWeight(density)) {
            auto value = tryParseNumber(density);
            if (value && *value < 0.1) row[FieldDensity] = formatGeneral(*value * 1000);
        }
    }
    if (!rows.empty()) rows[0][FieldQuantity].clear();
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
    for (auto& row : grid.rows)
        if (row[FieldMirror] == "X") row[FieldName] = rightHandName(row[FieldName]);
}

bool taldorFixup(Lines& lines, const PartNumberRules& rules) {
    bool changed = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string number = rules.GetPartNumber(fieldView(lines[i], FieldName));
        std::u32string p = isAscii(number) ? std::u32string(number.begin(), number.end())
                                           : platform::utf8ToCodePoints(number);
        bool noVariants = (p.size() >= 10 && p[8] == '-' && p[9] == '3') ||
                          (p.size() == 6 && p[0] == '3') ||
                          (!p.empty() && (p[0] == 'A' || p[0] == 'a')) || p.size() == 7;
        if (noVariants && !fieldView(lines[i], FieldMirror).empty()) {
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

Lines forCompareLines(const BomGrid& grid) {
    Lines lines;
    lines.reserve(grid.rows.size());
    for (const auto& row : grid.rows) {
        std::string line;
        for (const auto& cell : row) {
            line += cell;
            line += ';';
        }
        lines.push_back(std::move(line));
    }
    return lines;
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
