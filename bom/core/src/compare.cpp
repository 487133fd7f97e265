/*
 * Compares two BOMs given as ";" separated lines and gives a marked row for each pair and each
 * unpaired line; the rest checks dates and prepares marks and part details for display.
 * compareBoms turns both sides into entries, indexes them by name and key, pairs them from the
 * bottom up, appends what stayed unpaired, spreads the variant mark and last fills the new/old
 * columns. The entries are views into the lines the result holds, so these lines must not change
 * while the comparison runs.
 */
#include "bom/compare.h"

#include <algorithm>
#include <unordered_set>

#include "bom/record.h"

namespace bom {
namespace {

namespace fs = std::filesystem;

// The cells of a compare-file line: fields 0 to 12 and the rest of the line (the tag tail).
using LineCells = std::array<std::string_view, kCellCount>;

// Cuts at the first kFieldCount separators, so a ";" within the tag tail stays there. A short line
// leaves its missing cells empty: "A;B" fills only cells 0 and 1. The cells are views and last no
// longer than the text of the line.
LineCells lineCells(std::string_view line) {
    LineCells cells{};
    for (int i = 0; i < kFieldCount; ++i) {
        size_t separator = line.find(';');
        if (separator == std::string_view::npos) {
            cells[i] = line;
            return cells;
        }
        cells[i] = line.substr(0, separator);
        line.remove_prefix(separator + 1);
    }
    cells[kTagTailCell] = line;
    return cells;
}

std::string commaToPoint(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), ',', '.');
    return result;
}

// One row of either side while pairing.
struct Entry {
    // Views into the line the entry was made from; only the keys below are strings of their own.
    std::string_view name, quantity, material, compValue;
    std::string key;
    std::string rowKey;    // new side only
    bool variant = false;  // new side: an earlier row has the same key
};

Entry entryOf(std::string_view line, const PartNumberRules& rules, bool newSide) {
    LineCells cells = lineCells(line);
    Entry entry;
    entry.name = cells[FieldName];
    entry.quantity = cells[FieldQuantity];
    entry.material = cells[FieldMaterial];
    entry.compValue = compValueTag(cells[kTagTailCell]);
    entry.key = compareKey(rules, entry.name);
    if (newSide) entry.rowKey = GetRowIdTag(cells[kTagTailCell]);
    return entry;
}

// The part of a name the "[name]" mark compares: the tail behind the part number, decimal
// commas read as points, a leading "_S" tail without its first three characters.
std::string nameTail(const PartNumberRules& rules, std::string_view name) {
    // Example: a tail "_S2-A" is compared as "-A", so names that differ only in the character
    // behind "_S" get no name mark.
    std::string tail = commaToPoint(rules.GetPartTail(name));
    if (tail.starts_with("_S")) tail.erase(0, std::min<size_t>(3, tail.size()));
    return tail;
}

std::string pairMarks(const Entry& now, const Entry& before, const PartNumberRules& rules) {
    std::string mark;
    if (now.quantity != before.quantity) mark += kMarkQuantity;
    // Only the old material has its commas turned into points; the new one is compared as it
    // stands and so has to come with points already.
    if (now.material != commaToPoint(before.material)) mark += kMarkMaterial;
    // Only an old row with compare values can show a 3D change.
    if (!before.compValue.empty() && commaToPoint(before.compValue) != now.compValue)
        mark += kMarkChanged;
    if (nameTail(rules, now.name) != nameTail(rules, before.name)) mark += kMarkName;
    return mark;
}

// Read in place of a line when a side lacks the part: field 2 gives "0", the fields around it give
// empty text.
constexpr std::string_view kMissingLine = ";;0;";

std::string_view fieldOf(const std::string* line, int field) {
    return fieldView(line ? std::string_view(*line) : kMissingLine, field);
}

}  // namespace

// A name without a part number gets its whole text as key, so it pairs only with exactly the same
// name.
std::string compareKey(const PartNumberRules& rules, std::string_view name) {
    std::string key = rules.GetPartNumber(name);
    if (!key.empty()) return key;
    // A part number never holds a line break, so this key never equals one.
    std::string whole = "\n";
    whole += name;
    return whole;
}

// The tag with both brackets, up to the first "]" behind its start. In "x[CompValue1]y" start is 1
// and end is 12, which gives the 12 characters "[CompValue1]". Without a "]" the rest of the tail
// is taken, without the tag the view is empty.
std::string_view compValueTag(std::string_view tail) {
    size_t start = tail.find("[CompValue");
    if (start == std::string_view::npos) return {};
    size_t end = tail.find(']', start);
    return end == std::string_view::npos ? tail.substr(start) : tail.substr(start, end - start + 1);
}

// The exact name goes first because several lines may share a part number. By key the first such
// line of the file is found, as the index keeps the first. Null when the side has neither;
// otherwise the pointer leads into the lines of this result.
const std::string* CompareResult::find(const Side& side, std::string_view name) const {
    auto exact = side.byName.find(name);
    if (exact != side.byName.end()) return &side.lines[exact->second];
    auto sameKey = side.byKey.find(compareKey(rules_, name));
    return sameKey == side.byKey.end() ? nullptr : &side.lines[sameKey->second];
}

CompareResult compareBoms(Lines oldLines, Lines newLines, const PartNumberRules& rules) {
    CompareResult result;
    // Kept in the result because find() makes compare keys from names after the comparison too.
    result.rules_ = rules;
    auto& oldSide = result.old_;
    auto& newSide = result.new_;
    // The lines move in before the entries are made, so that the views point at the text the
    // result keeps.
    oldSide.lines = std::move(oldLines);
    newSide.lines = std::move(newLines);

    std::vector<Entry> olds, news;
    olds.reserve(oldSide.lines.size());
    news.reserve(newSide.lines.size());
    for (const auto& line : oldSide.lines)
        olds.push_back(entryOf(line, rules, false));
    for (const auto& line : newSide.lines)
        news.push_back(entryOf(line, rules, true));
    // The keys move into the sides once, so that the indexes can point at them.
    auto index = [](CompareResult::Side& side, std::vector<Entry>& entries) {
        // This room must be reserved first: a growing vector would move the key strings, and views
        // taken of the earlier ones would no longer hold.
        side.keys.reserve(entries.size());
        side.byName.reserve(entries.size());
        side.byKey.reserve(entries.size());
        for (uint32_t i = 0; i < entries.size(); ++i) {
            side.keys.push_back(std::move(entries[i].key));
            // try_emplace leaves an existing entry alone, so a repeated name or key keeps its
            // first row. The variant test of the new rows below relies on this.
            side.byName.try_emplace(entries[i].name, i);
            side.byKey.try_emplace(side.keys.back(), i);
        }
    };
    index(oldSide, olds);
    index(newSide, news);

    // The old rows still unpaired, per key as a stack in file order: the last one on top, each
    // pointing at the one before it.
    constexpr uint32_t kNone = UINT32_MAX;
    // Example: old keys A, B, A give before = {none, none, 0}, with row 2 on top for A and row 1
    // for B.
    std::vector<uint32_t> before(olds.size(), kNone);
    std::unordered_map<std::string_view, uint32_t> top;
    top.reserve(olds.size());
    for (uint32_t i = 0; i < olds.size(); ++i) {
        auto [it, fresh] = top.try_emplace(oldSide.keys[i], i);
        if (!fresh) {
            before[i] = it->second;
            it->second = i;
        }
    }
    // A new row whose key an earlier new row has is a variant itself.
    for (uint32_t c = 0; c < news.size(); ++c)
        news[c].variant = newSide.byKey.at(newSide.keys[c]) != c;

    // Pairing from the last new row up: each takes the last old row of its key still unpaired;
    // a second unpaired old row of that key makes the pair a variant.
    std::vector<bool> oldPaired(olds.size(), false), newPaired(news.size(), false);
    std::vector<CompareRow> rows;
    std::vector<std::string_view> rowKeys;  // the compare key of each result row
    rows.reserve(news.size() + olds.size() / 16);
    rowKeys.reserve(rows.capacity());
    bool firstPairIsTop = false;
    // Example: old rows 0 and 2 and new row 0 share a key. The new row takes old row 2, and as row
    // 0 still lies beneath it the pair is a variant. Old row 0 stays unpaired and is first listed
    // as deleted, until the variant mark is spread below.
    for (size_t c = news.size(); c-- > 0;) {
        const Entry& now = news[c];
        auto hit = top.find(newSide.keys[c]);
        // A key whose old rows are used up stays in the map with kNone, which means the same as a
        // key the old side never had.
        if (hit == top.end() || hit->second == kNone) continue;
        const uint32_t partner = hit->second;
        CompareRow row;
        row.name = now.name;
        // A variant pair carries that mark alone; its quantity, material and name are not
        // compared.
        row.mark = before[partner] != kNone || now.variant ? std::string(kMarkVariant)
                                                           : pairMarks(now, olds[partner], rules);
        row.rowKey = now.rowKey;
        rows.push_back(std::move(row));
        rowKeys.push_back(newSide.keys[c]);
        // Takes the partner off its stack. This must come after the mark, which looks at the row
        // beneath the partner.
        hit->second = before[partner];
        oldPaired[partner] = true;
        newPaired[c] = true;
        // Row 0 is the last turn of the loop, so its pair becomes the first result row after the
        // reversal.
        if (c == 0) firstPairIsTop = partner == 0;
    }
    // Back into the order of the new BOM, before the added and deleted rows go behind the pairs.
    // Both lists are always changed together, as rowKeys[r] must belong to rows[r].
    std::reverse(rows.begin(), rows.end());
    std::reverse(rowKeys.begin(), rowKeys.end());
    result.topPairHidden = firstPairIsTop;

    for (size_t c = 0; c < news.size(); ++c) {
        if (newPaired[c]) continue;
        rows.push_back(
            {std::string(news[c].name), std::string(kMarkAdded), {}, {}, news[c].rowKey});
        rowKeys.push_back(newSide.keys[c]);
    }
    for (size_t i = 0; i < olds.size(); ++i) {
        if (oldPaired[i]) continue;
        rows.push_back(
            {std::string(olds[i].name), std::string(kMarkDeleted), {}, {}, std::string(kNoRowKey)});
        rowKeys.push_back(oldSide.keys[i]);
    }

    // A variant marks every row of its part number.
    std::unordered_set<std::string_view> variantKeys;
    // The keys are gathered in full before a mark is changed, as a variant pair may stand behind
    // other rows of its key. Added and deleted rows of the key are reached too.
    for (size_t r = 0; r < rows.size(); ++r)
        if (contains(rows[r].mark, kMarkVariant)) variantKeys.insert(rowKeys[r]);
    if (!variantKeys.empty())
        for (size_t r = 0; r < rows.size(); ++r)
            if (variantKeys.count(rowKeys[r])) rows[r].mark = kMarkVariant;

    // The new/old columns from the lines of both sides.
    for (auto& row : rows) {
        bool material = contains(row.mark, kMarkMaterial);
        // An added or deleted row that is still marked so has no line of its key on the other
        // side, else the key would have become a variant. The lookup there gives null, and
        // kMissingLine supplies the other half of the column.
        bool quantity = contains(row.mark, kMarkQuantity) || contains(row.mark, kMarkDeleted) ||
                        contains(row.mark, kMarkAdded);
        if (!material && !quantity) continue;
        // The lookup goes by the row's name, which for a pair is the new one; the old line is then
        // found by key when the name has changed.
        const std::string* now = result.newLine(row.name);
        const std::string* earlier = result.oldLine(row.name);
        auto column = [&](int field) {
            std::string text(fieldOf(now, field));
            text += '/';
            text += fieldOf(earlier, field);
            return text;
        };
        if (material) row.materials = column(FieldMaterial);
        if (quantity) row.quantities = column(FieldQuantity);
    }
    result.rows = std::move(rows);
    return result;
}

// ---- date rule ----

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads 1 to `maxDigits` digits.
bool readNumber(std::string_view& text, int maxDigits, int& value, int minDigits = 1) {
    // Digits are taken off the text as they are read, also when there are too few, so the caller
    // has to give up on failure. A longer number leaves its rest behind: from "123.4" with two
    // digits 12 is read, and the "." expected next meets "3".
    int digits = 0;
    value = 0;
    while (digits < maxDigits && !text.empty() && text.front() >= '0' && text.front() <= '9') {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
        ++digits;
    }
    return digits >= minDigits;
}

bool expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// The month must be 1 to 12, as it indexes the table. Of the full centuries only those divisible
// by 400 are leap years: February has 28 days in 1900 and 29 in 2000.
int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Reads day.month.year with an optional hour:minute or hour:minute:second behind blanks. Blanks
// around the text do not matter, so the leading space of a creation stamp is accepted. The year
// needs four digits, day and month may have one.
std::optional<DateTime> parseDateTime(std::string_view text) {
    text = trimmed(text);
    DateTime when;
    if (!readNumber(text, 2, when.day) || !expect(text, '.') || !readNumber(text, 2, when.month) ||
        !expect(text, '.') || !readNumber(text, 4, when.year, 4))
        return std::nullopt;
    // The month is checked before daysInMonth is called with it.
    if (when.month < 1 || when.month > 12 || when.year < 1 || when.day < 1 ||
        when.day > daysInMonth(when.year, when.month))
        return std::nullopt;
    // A date alone is complete; its time stays as DateTime starts out.
    if (text.empty()) return when;
    if (!isBlank(text.front())) return std::nullopt;
    text = trimmed(text);
    if (!readNumber(text, 2, when.hour) || !expect(text, ':') || !readNumber(text, 2, when.minute))
        return std::nullopt;
    if (!text.empty() && (!expect(text, ':') || !readNumber(text, 2, when.second)))
        return std::nullopt;
    // Text left behind the time makes the whole value unreadable.
    if (!text.empty() || when.hour > 23 || when.minute > 59 || when.second > 59)
        return std::nullopt;
    return when;
}

// Only blanks at the end go; unlike trimmed(), those in front stay.
std::string dateText(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The old date is read first, so it is the one reported when neither can be read. Equal dates
// pass.
DateRuleResult checkCompareDates(std::string_view oldDate, std::string_view newDate) {
    auto unreadable = [](std::string_view text) {
        return DateRuleResult{DateCheck::Unreadable,
                              "'" + std::string(trimmed(text)) + "' is not a valid date and time"};
    };
    auto before = parseDateTime(oldDate);
    if (!before) return unreadable(oldDate);
    auto now = parseDateTime(newDate);
    if (!now) return unreadable(newDate);
    if (*before > *now) return {DateCheck::OldIsNewer, {}};
    return {};
}

// ---- marks on screen ----

std::string markIcon(std::string_view mark) {
    if (contains(mark, kMarkVariant)) return "variant";
    // The shortest bracketed mark, "[name]", has 6 characters, so a shorter text holds none and
    // counts as unchanged.
    if (mark.size() <= 5) return "io";
    // Several marks run together into one icon name: "[quantity][material]" gives
    // "quantitymaterial".
    std::string icon;
    for (char c : mark)
        if (c != '[' && c != ']') icon += c;
    return icon;
}

// The order is that of the array litMarks returns. Entry 0 must stay "io", and the other icon
// texts must equal the marks without their brackets.
const std::array<MarkLegend, 8> kDetailsMarks = {{
    {"io", "No Changes Detected"},
    {"changed", "3D Changes Detected"},
    {"quantity", "Different Quantity"},
    {"deleted", "Part Removed"},
    {"material", "Material Change"},
    {"added", "New Part"},
    {"name", "Version/Name Change"},
    {"variant", "Version Missmatch"},
}};

std::array<bool, 8> litMarks(std::string_view mark) {
    std::array<bool, 8> lit{};
    // "io" is lit when no bracket is found, thus when none of the other marks is set.
    lit[0] = !contains(mark, "[");
    for (size_t i = 1; i < kDetailsMarks.size(); ++i)
        lit[i] = contains(mark, "[" + std::string(kDetailsMarks[i].icon) + "]");
    return lit;
}

// ---- details ----

Files3D files3D(const fs::path& stem) {
    auto exists = [](const std::string& file) {
        std::error_code ec;
        return fs::is_regular_file(file, ec);
    };
    std::string s = stem.string();
    Files3D found;
    if (exists(s + ".vzk3d")) {
        found.kind = Viewer3D::Mesh;
    } else if (exists(s + "_M.vzk3d")) {
        s += "_M";
        found.kind = Viewer3D::Mesh;
    }
    // Looked for even when a mesh was found: an STL file takes its place.
    if (exists(s + ".stl")) {
        found.kind = Viewer3D::Stl;
    } else if (exists(s + "_M.stl")) {
        s += "_M";
        found.kind = Viewer3D::Stl;
    }
    if (found.kind != Viewer3D::None)
        found.file = s + (found.kind == Viewer3D::Stl ? ".stl" : ".vzk3d");
    return found;
}

// A null line gives a side that is not present, with the other members as they start out.
DetailsSide detailsSide(const std::string* line, const fs::path& folder) {
    DetailsSide side;
    if (!line) return side;
    LineCells cells = lineCells(*line);
    side.present = true;
    side.name = " " + std::string(cells[FieldName]);
    side.quantity = " " + std::string(cells[FieldQuantity]);
    side.material = " " + std::string(cells[FieldMaterial]);
    // A "<total> (<single>)" weight shows the single weight.
    std::string weight = " " + std::string(cells[FieldPartWeight]);
    // Example: " 12.5 (2.5)" has its "(" at 6; erasing 7 characters leaves "2.5)", and pop_back
    // takes the bracket that is expected to end the text.
    size_t open = weight.find('(');
    if (open != std::string::npos) {
        weight.erase(0, open + 1);
        if (!weight.empty()) weight.pop_back();
    }
    side.weight = " " + weight;
    side.stem = folder / std::string(cells[FieldImage]);
    std::error_code ec;
    const std::string stem = side.stem.string();
    const bool mirrored = cells[FieldMirror] == "X";
    // A mirrored row prefers the "_M" picture and others the plain one; each falls back to the
    // other's. With neither file the picture stays unset.
    for (const char* suffix : mirrored ? std::array{"_M", ""} : std::array{"", "_M"}) {
        fs::path candidate = stem + suffix + ".jpg";
        if (fs::is_regular_file(candidate, ec)) {
            side.picture = candidate;
            break;
        }
    }
    side.drawing = cells[Field2D] == "X";
    side.data3D = cells[Field3D] == "X";
    side.comment = cells[FieldComment] == "X";
    return side;
}

}  // namespace bom
