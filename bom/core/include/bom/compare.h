#pragma once
// Comparing two BOMs: the loaded (new) BOM against an older container (old), both as the lines of
// their compare files (forcompare.dat, one single-level row per line). Rows are paired by part
// number; each pair is marked with what differs, unpaired rows as added or deleted, part numbers
// that are not unique as variants. No window: the compare windows show what this computes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bom/part_number.h"
#include "bom/steps.h"

namespace bom {

// Marks of a result row; a pair joins its change marks in this order.
inline constexpr std::string_view kMarkQuantity = "[quantity]";
inline constexpr std::string_view kMarkMaterial = "[material]";
inline constexpr std::string_view kMarkChanged = "[changed]";
inline constexpr std::string_view kMarkName = "[name]";
inline constexpr std::string_view kMarkAdded = "[added]";
inline constexpr std::string_view kMarkDeleted = "[deleted]";
inline constexpr std::string_view kMarkVariant = "[variant]";
// The row key of a row that exists only in the old BOM.
inline constexpr std::string_view kNoRowKey = "-";

// The key rows are paired by: the part number, or the whole name when the name has none (so
// that names without a part number never meet each other or a real part number).
std::string compareKey(const PartNumberRules& rules, std::string_view name);

// The CompValue tag of a tag tail: from "[CompValue" up to and including the next "]"; empty
// when the tail has none.
std::string_view compValueTag(std::string_view tail);

struct CompareRow {
    std::string name;        // the new row's name (the old one's for a deleted row)
    std::string mark;        // "" or marks as above
    std::string quantities;  // "<new>/<old>" where the mark asks for it, else empty
    std::string materials;   // likewise
    std::string rowKey;      // the new row's "[ROW-ID<n>]", "-" for a deleted row
};

class CompareResult {
public:
    CompareResult() = default;
    // Move only: the indexes point into the lines.
    CompareResult(CompareResult&&) = default;
    CompareResult& operator=(CompareResult&&) = default;
    CompareResult(const CompareResult&) = delete;
    CompareResult& operator=(const CompareResult&) = delete;

    // Every result row: pairs in the new BOM's order, then the added, then the deleted rows.
    std::vector<CompareRow> rows;
    // rows[0] is the pair of the two top products: it is not listed (it goes under the titles).
    bool topPairHidden = false;
    // The rows the window lists (without the hidden top pair).
    size_t firstListedRow() const { return topPairHidden ? 1 : 0; }

    // The compare-file lines of both sides.
    const Lines& newLines() const { return new_.lines; }
    const Lines& oldLines() const { return old_.lines; }

    // The line of a side for a result row's name: the line of that very name, else the first line
    // whose name has the same compare key; nullptr when the side has none.
    const std::string* newLine(std::string_view name) const { return find(new_, name); }
    const std::string* oldLine(std::string_view name) const { return find(old_, name); }

private:
    friend CompareResult compareBoms(Lines oldLines, Lines newLines, const PartNumberRules& rules);
    // One side: its lines, their compare keys, and the first line of each name and of each key
    // (views into `lines` and `keys`, whose elements never move).
    struct Side {
        Lines lines;
        std::vector<std::string> keys;
        std::unordered_map<std::string_view, uint32_t> byName, byKey;
    };
    const std::string* find(const Side& side, std::string_view name) const;
    Side new_, old_;
    PartNumberRules rules_;
};

// The whole comparison of the old compare-file lines against the new ones.
CompareResult compareBoms(Lines oldLines, Lines newLines, const PartNumberRules& rules);

// ---- date rule ----

// A creation date "dd.mm.yyyy hh:nn:ss" (day and month with one or two digits, seconds or the
// whole time optional), blanks and line breaks around it ignored. nullopt when it does not parse.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto operator<=>(const DateTime&) const = default;
};
std::optional<DateTime> parseDateTime(std::string_view text);

// The text of date.vzk as the windows show it: without blanks and line breaks at its end.
std::string dateText(std::string_view text);

enum class DateCheck { Ok, OldIsNewer, Unreadable };
struct DateRuleResult {
    DateCheck check = DateCheck::Ok;
    std::string message;  // for Unreadable: which text did not parse
};
// The old BOM may not be newer than the loaded one; an equal date passes.
DateRuleResult checkCompareDates(std::string_view oldDate, std::string_view newDate);

// ---- what the windows show of a mark ----

// The icon of a grid row: "io" unchanged, the mark text without brackets for changes, added and
// deleted, "variant" for any mark holding "[variant]".
std::string markIcon(std::string_view mark);

// The eight marks of the details window in their order, with their icon names and hints.
struct MarkLegend {
    std::string_view icon, hint;
};
extern const std::array<MarkLegend, 8> kDetailsMarks;
// Which of the eight are lit for a mark text ("io" when it holds no "[").
std::array<bool, 8> litMarks(std::string_view mark);

// ---- one side of the details window ----

enum class Viewer3D { None, Mesh, Stl };
struct Files3D {
    Viewer3D kind = Viewer3D::None;
    std::filesystem::path file;
};
// The 3D file of a stem: "<stem>.vzk3d" or "<stem>_M.vzk3d", and an STL file the same way wins
// over the mesh.
Files3D files3D(const std::filesystem::path& stem);

struct DetailsSide {
    bool present = false;
    std::string name, quantity, weight, material;  // the edits' texts
    std::filesystem::path stem;                    // "<folder>/<image key>"
    std::filesystem::path picture;                 // the picture to show; empty when neither exists
    bool drawing = false, data3D = false, comment = false;
};
// The side of a compare-file line (nullptr: the side does not exist) in its BOM folder. The
// picture is "<stem>_M.jpg" for a mirrored row and "<stem>.jpg" otherwise, each falling back to
// the other when missing.
DetailsSide detailsSide(const std::string* line, const std::filesystem::path& folder);

}  // namespace bom
