#include "bom/edits.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "bom/numbers.h"
#include "bom/steps.h"
#include "myfunctions/fields.h"

namespace bom {
namespace fs = std::filesystem;

namespace {

std::string setField(std::string_view record, int field, std::string_view value) {
    return MyFunctions::SetFieldSep(record, ';', field, value);
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would be found at every position and the loop would
// not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The grid rows whose tag tail holds one of the keys, in row order.
std::vector<size_t> rowsHoldingKeys(const BomGrid& grid, const std::vector<std::string>& keys) {
    // The set holds views into the caller's keys, which outlive this call, so no key is copied.
    std::unordered_set<std::string_view> wanted(keys.begin(), keys.end());
    std::vector<size_t> rows;
    for (size_t row = 0; row < grid.rowCount(); ++row) {
        // A row may hold several keys. One wanted key is enough, and the row is listed once
        // however many of them match.
        bool holds = false;
        forEachRowKey(grid.cell(row, kTagTailCell),
                      [&](std::string_view key) { holds = holds || wanted.count(key) > 0; });
        if (holds) rows.push_back(row);
    }
    return rows;
}

void appendTag(std::string& tail, std::string_view tag) {
    // The test keeps the tail from growing when the same row is edited again and again.
    if (!contains(tail, tag)) tail += tag;
}

void appendTagToCell(BomGrid& grid, size_t row, std::string_view tag) {
    std::string tail(grid.cell(row, kTagTailCell));
    appendTag(tail, tag);
    grid.setCell(row, kTagTailCell, tail);
}

// The in-parent count of a quantity cell: the text before the first "/", or the whole cell.
std::string inParentCount(std::string_view quantity) {
    // "2/6" gives "2" here and "6" in overallCount; "4" gives "4" in both.
    return std::string(quantity.substr(0, quantity.find('/')));
}
// The overall count: the text after the "/", or the whole cell.
std::string overallCount(std::string_view quantity) {
    size_t slash = quantity.find('/');
    return std::string(slash == std::string_view::npos ? quantity : quantity.substr(slash + 1));
}

// "<total> (<single>)" gives the single value; any other text stays.
std::string singleValue(std::string_view cell) {
    size_t open = cell.find('(');
    if (open == std::string_view::npos) return std::string(cell);
    // "12 (3)" gives "3". When the closing bracket is missing, everything behind the opening one
    // is taken.
    size_t close = cell.find(')', open);
    return std::string(cell.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

// The common road of the part edits: every record of the row's part gets `editRecord`, the
// hint "#10> Modified" when `modified`, and its grid rows `editRow` (and the hint and
// "[NeedRefresh]" when `modified`).
EditResult editPart(BomSession& session, size_t row,
                    const std::function<std::string(const std::string&)>& editRecord,
                    const std::function<void(Cells&)>& editRow, bool modified) {
    EditResult result;
    const size_t anchor = recordLineOfRow(session, row);
    // Returns before found is set, which is how the caller learns that the row has no record.
    if (anchor == 0) return result;
    result.found = true;
    // The list of lines is complete before the first record changes. A rename could otherwise
    // alter which records still belong to the part halfway through. Replacing keeps the number of
    // lines, so the indexes stay right.
    for (size_t line : recordsOfPart(session.records.lines, anchor)) {
        std::string record = editRecord(std::string(session.records.lines[line]));
        // In the record the hint replaces the one that was there.
        if (modified) record = setField(record, FieldHint, kModifiedHint);
        std::string key = GetRowIdTag(record);
        // The row keys are the bridge to the grid: rowsHoldingKeys finds the rows to change
        // through them. A record whose key lacks the tag's start is still changed, but it leads to
        // no grid row.
        if (key.rfind(kRowIdTagStart, 0) == 0) result.rowKeys.push_back(std::move(key));
        session.replaceRecord(line, std::move(record));
    }
    result.gridRows = rowsHoldingKeys(session.grid, result.rowKeys);
    for (size_t gridRow : result.gridRows) {
        Cells cells = session.grid.row(gridRow);
        editRow(cells);
        if (modified) {
            cells[FieldHint] = kModifiedHint;
            // The refresh tag goes into the grid row and not into the record.
            appendTag(cells[kTagTailCell], kNeedRefreshTag);
        }
        session.grid.setRow(gridRow, cells);
    }
    return result;
}

// Writes the same text into the records and the grid cells of the part. The value goes in as given
// and must already be free of ";", as recordText leaves it.
EditResult setPartField(BomSession& session, size_t row, Field field, const std::string& value,
                        bool modified) {
    return editPart(
        session, row, [&](const std::string& record) { return setField(record, field, value); },
        [&](Cells& cells) { cells[field] = value; }, modified);
}

// Deletes record lines, each once, from the last to the first; returns their row keys.
std::vector<std::string> deleteLines(BomSession& session, std::vector<size_t> lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::vector<std::string> keys;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (*line == 0 || *line >= session.records.lines.size()) continue;
        // The key has to be read before the record is gone.
        std::string key = GetRowIdTag(session.records.lines[*line]);
        if (key.rfind(kRowIdTagStart, 0) == 0) keys.push_back(std::move(key));
        session.removeRecord(*line);
    }
    return keys;
}

// "[Removed]" for the rows holding the keys, and for the clicked row.
void markRemoved(BomSession& session, EditResult& result, std::optional<size_t> clicked) {
    // result.rowKeys must be filled before this call, since the rows are found through them.
    result.gridRows = rowsHoldingKeys(session.grid, result.rowKeys);
    // The clicked row is added even when it holds none of the keys, and just once. It goes to the
    // end, so the list need not be in row order.
    if (clicked && *clicked < session.grid.rowCount() &&
        std::find(result.gridRows.begin(), result.gridRows.end(), *clicked) ==
            result.gridRows.end())
        result.gridRows.push_back(*clicked);
    for (size_t gridRow : result.gridRows)
        appendTagToCell(session.grid, gridRow, kRemovedTag);
}

std::string hintOf(std::string_view record) {
    return std::string(fieldView(record, FieldHint));
}

}  // namespace

std::vector<size_t> recordsOfPart(LinesView records, size_t anchorLine) {
    if (anchorLine == 0 || anchorLine >= records.size()) return {};
    const std::string_view anchorName = fieldView(records[anchorLine], FieldName);
    // A name without the parent marker stands for this one record. With the marker, all records
    // with the same own name are the same part, whatever parent they are used in, so an edit
    // reaches each use.
    if (!contains(anchorName, kParentMarker)) return {anchorLine};
    const std::string_view own = ownName(anchorName);
    std::vector<size_t> lines;
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view name = fieldView(records[line], FieldName);
        if (contains(name, kParentMarker) && ownName(name) == own) lines.push_back(line);
    }
    return lines;
}

size_t recordLineOfRow(const BomSession& session, size_t row) {
    if (row >= session.grid.rowCount()) return 0;
    return recordLineOfRowKey(session.records.lines, session.grid.rowKey(row));
}

std::string recordText(std::string_view typed) {
    std::string text(typed);
    // ";" separates the fields of a record, so a typed one would push every later field one place
    // on. "a;b" becomes "a_b".
    std::replace(text.begin(), text.end(), ';', '_');
    return text;
}

std::string partNameText(std::string_view typed) {
    std::string text = recordText(typed);
    replaceAll(text, "+5+", "+4+");
    return text;
}

// The record keeps the text from the parent marker on behind the new name, while the grid cell
// gets the bare name. newName goes in as given and must already be fit for a record, as
// partNameText makes it.
EditResult renamePart(BomSession& session, size_t row, const std::string& newName) {
    return editPart(
        session, row,
        [&](const std::string& record) {
            // Each use keeps its own parent.
            const std::string_view name = fieldView(record, FieldName);
            const size_t marker = name.find(kParentMarker);
            const std::string_view parent =
                marker == std::string_view::npos ? std::string_view() : name.substr(marker);
            return setField(record, FieldName, newName + std::string(parent));
        },
        [&](Cells& cells) { cells[FieldName] = newName; }, true);
}

EditResult setPartMaterial(BomSession& session, size_t row, const std::string& material) {
    return setPartField(session, row, FieldMaterial, material, true);
}

EditResult setPartMirrorFlag(BomSession& session, size_t row, const std::string& flag) {
    return setPartField(session, row, FieldMirror, flag, true);
}

// An invalid pair returns an untouched result before any record is changed, so found does not tell
// it apart from a row without a record.
EditResult setPartWeightDensity(BomSession& session, size_t row, const std::string& weight,
                                const std::string& density) {
    // A value the build cannot read never goes into the records.
    if (!weightDensityValid(weight, density)) return {};
    return editPart(
        session, row,
        [&](const std::string& record) {
            std::string changed =
                setField(setField(record, FieldPartWeight, weight), FieldDensity, density);
            // A part has no product weight: one that is no number goes with the correction.
            if (!readableNumber(fieldView(changed, FieldProductWeight)))
                changed = setField(changed, FieldProductWeight, "");
            return changed;
        },
        [&](Cells& cells) {
            cells[FieldPartWeight] = weight;
            cells[FieldDensity] = density;
        },
        true);
}

MirrorPlan planMirrorToggle(const BomGrid& grid, size_t row, View view) {
    MirrorPlan plan;
    if (row >= grid.rowCount()) return plan;
    // Just an exact "X" is cleared; any other content, an empty cell included, turns into "X".
    plan.newFlag = grid.cell(row, FieldMirror) == "X" ? "" : "X";
    plan.count = inParentCount(grid.cell(row, FieldQuantity));
    // A part used more than once in its parent cannot be switched without a word: the Single Level
    // view refuses, the other view asks. "1/4" has the count 1 in its parent and leaves step at
    // its initial value.
    if (plan.count != "1")
        plan.step = view == View::SingleLevel ? MirrorPlan::Refuse : MirrorPlan::Ask;
    return plan;
}

WeightDialogValues weightDialogStart(std::string_view weightCell, std::string_view densityCell) {
    WeightDialogValues values;
    // The weight cell may read "12 (3)"; the dialog works with the single value, here 3.
    const std::string weight = singleValue(weightCell);
    values.noWeight = weight == kNotAvailable;
    values.weight = weight;
    values.density = std::string(densityCell);
    // Without a weight no volume can be worked out, so the dialog starts with the marker text and
    // the density as they are.
    if (values.noWeight) return values;
    if (auto volume = volumeFor(weight, densityCell)) {
        values.volume = *volume;
    } else {
        // When no volume can be worked out, because a value is no number or the density is 0, the
        // dialog starts from zeros instead of from text it cannot calculate with.
        values.weight = values.density = "0";
    }
    return values;
}

std::optional<std::string> volumeFor(std::string_view weight, std::string_view density) {
    auto w = tryParseNumber(weight), d = tryParseNumber(density);
    // A density of 0 is refused because it is the divisor. A weight of 10 and a density of 4 give
    // 2.5.
    if (!w || !d || *d == 0) return std::nullopt;
    return formatGeneral(*w / *d);
}

std::optional<std::string> weightFor(std::string_view density, std::string_view volume) {
    auto d = tryParseNumber(density), v = tryParseNumber(volume);
    if (!d || !v) return std::nullopt;
    // Rounds to two places by rounding the hundredfold: 2.7 * 1.234 is 3.3318, times 100 is
    // 333.18, rounded 333, which gives 3.33.
    return formatGeneral(roundHalfEven(*d * *v * 100) / 100);
}

bool weightDensityValid(std::string_view weight, std::string_view density) {
    // The weight may be the "not available" text, but the density has to be a number in any case.
    return (weight == kNotAvailable || tryParseNumber(weight)) && tryParseNumber(density);
}

// The key comes from a BOM cell and must name a file directly in the folder. A key with a slash,
// "." or ".." could lead elsewhere and gives an empty path, which the callers test for. The key
// "bolt" with the suffix "_M.stl" gives "bolt_M.stl" in the folder.
fs::path partFile(const fs::path& folder, std::string_view imageKey, std::string_view suffix) {
    if (imageKey.empty() || contains(imageKey, "/") || imageKey == "." || imageKey == "..")
        return {};
    return folder / (std::string(imageKey) + std::string(suffix));
}

bool replacePartFile(const fs::path& folder, std::string_view imageKey, std::string_view suffix,
                     const fs::path& source, std::string* error) {
    const fs::path target = partFile(folder, imageKey, suffix);
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (target.empty()) return fail("The part has no valid image name.");
    std::error_code ec;
    // When the chosen file is already the one in the folder there is nothing to do, and copy_file
    // would report copying a file onto itself as an error.
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) || ec)
        return fail("Cannot copy \"" + source.string() + "\" to \"" + target.string() +
                    "\": " + ec.message());
    return true;
}

bool deletePartFile(const fs::path& folder, std::string_view imageKey, std::string_view suffix,
                    std::string* error) {
    const fs::path target = partFile(folder, imageKey, suffix);
    if (target.empty()) return true;  // no such file can exist in the folder
    std::error_code ec;
    // A file that is not there is no error for fs::remove, so deleting it counts as done.
    fs::remove(target, ec);
    if (ec) {
        if (error) *error = "Cannot delete \"" + target.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

// Passes false for modified: the flag changes in records and grid, but the hint stays and the rows
// are not tagged for a refresh.
EditResult setPartFileFlag(BomSession& session, size_t row, Field field, const std::string& value) {
    return setPartField(session, row, field, value, false);
}

RemovePlan planRemovePart(const BomSession& session, size_t row) {
    RemovePlan plan;
    const size_t line = recordLineOfRow(session, row);
    if (line == 0) return plan;
    plan.shortName = std::string(ownName(fieldView(session.records.lines[line], FieldName)));
    // The overall count decides here, not the count in the parent as in planMirrorToggle. "1/3"
    // gives 3, so the user has to choose between one use and all of them.
    plan.count = overallCount(session.grid.cell(row, FieldQuantity));
    if (plan.count == "1")
        plan.step = RemovePlan::AskOne;
    else if (session.view == View::SingleLevel)
        plan.step = RemovePlan::RefuseSingleLevel;
    else
        plan.step = RemovePlan::ChooseOneOrAll;
    return plan;
}

namespace {

// Deletes the lines `select` picks for the row's record; the row and the rows of the deleted
// records get "[Removed]".
EditResult removeRecords(BomSession& session, size_t row,
                         const std::function<std::vector<size_t>(size_t anchor)>& select) {
    // `select` gets the record line of the row and returns the lines to delete. It runs before the
    // first deletion, so the line numbers it sees are still right.
    EditResult result;
    const size_t anchor = recordLineOfRow(session, row);
    if (anchor == 0) return result;
    result.found = true;
    result.rowKeys = deleteLines(session, select(anchor));
    // Passing the row makes sure that the clicked row is tagged even when its key is not among
    // those of the deleted records.
    markRemoved(session, result, row);
    return result;
}

}  // namespace

EditResult removeRecordOfRow(BomSession& session, size_t row) {
    return removeRecords(session, row, [](size_t anchor) { return std::vector<size_t>{anchor}; });
}

EditResult removeAllOfName(BomSession& session, size_t row) {
    // Compares the whole name field, including the parent text behind the marker. Uses of the part
    // under another parent therefore stay, unlike in recordsOfPart, which looks at the own name
    // alone.
    return removeRecords(session, row, [&](size_t anchor) {
        const std::string fullName(fieldView(session.records.lines[anchor], FieldName));
        std::vector<size_t> lines;
        for (size_t line = 1; line < session.records.lines.size(); ++line)
            if (fieldView(session.records.lines[line], FieldName) == fullName)
                lines.push_back(line);
        return lines;
    });
}

EditResult toggleHidden(BomSession& session, size_t row) {
    EditResult result;
    const size_t line = recordLineOfRow(session, row);
    if (line == 0) return result;
    result.found = true;
    const std::string_view record = session.records.lines[line];
    // record and oldTail are views into the session's line and end with replaceRecord below, so
    // head, tail and the key are copied out before it.
    const std::string_view oldTail = tagTailOf(record);
    std::string head(record.substr(0, record.size() - oldTail.size()));
    // A record with too few separators is filled up to kFieldCount of them. Without this a tag
    // added to a short record would land in one of its fields instead of behind them.
    for (auto n = std::count(head.begin(), head.end(), ';'); n < kFieldCount; ++n)
        head += ';';
    std::string tail(oldTail);
    if (!contains(tail, kHiddenTag)) {
        tail += kHiddenTag;
    } else {
        // Removed in any letter case, though only the exact tag counts as hidden.
        std::string lower = tail;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string tag = "[~hidden]";
        // Lower-casing byte by byte keeps the length, so a position found in lower fits tail as
        // long as both are cut alike. The search goes on at the same position because the rest has
        // moved up to it.
        for (size_t at = lower.find(tag); at != std::string::npos; at = lower.find(tag, at)) {
            lower.erase(at, tag.size());
            tail.erase(at, tag.size());
        }
    }
    result.rowKeys.push_back(GetRowIdTag(record));
    session.replaceRecord(line, head + tail);
    session.grid.setCell(row, kTagTailCell, tail);
    // Hiding concerns this one record and row; other uses of the part keep their state.
    result.gridRows.push_back(row);
    return result;
}

std::vector<NoneVolumeEntry> noneVolumeEntries(LinesView records) {
    std::vector<NoneVolumeEntry> entries;
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view record = records[line];
        const std::string hint = hintOf(record);
        // Two kinds of record are listed: those with the "#0>" hint, and those whose part weight
        // is exactly the text "0", unless their hint already holds "#2>" or the missing parameter
        // text.
        const bool noneVolumeHint = contains(hint, "#0>");
        const bool zeroWeightPart = fieldView(record, FieldPartWeight) == "0" &&
                                    !contains(hint, "#2>") &&
                                    !contains(hint, "#5> Missing Parameter");
        if (!noneVolumeHint && !zeroWeightPart) continue;
        std::string key = GetRowIdTag(record);
        if (key.rfind(kRowIdTagStart, 0) != 0) continue;  // no record of its own to delete
        std::string name(ownName(fieldView(record, FieldName)));
        if (contains(name, kProductIdMarker)) name = std::string(beforeLastDot(name));
        entries.push_back({std::move(name), std::move(key)});
    }
    return entries;
}

EditResult deleteRecordsWithKeys(BomSession& session, const std::vector<std::string>& rowKeys) {
    EditResult result;
    // found is set without a search, so it says nothing about whether a record was still there.
    result.found = true;
    std::vector<size_t> lines;
    for (const std::string& key : rowKeys) {
        // Without this test an empty or malformed key could match lines that have nothing to do
        // with the request.
        if (key.rfind(kRowIdTagStart, 0) != 0) continue;
        // The key is looked for anywhere in the record. A line that holds two of the keys is
        // listed twice; deleteLines drops the repeat.
        for (size_t line = 1; line < session.records.lines.size(); ++line)
            if (contains(session.records.lines[line], key)) lines.push_back(line);
    }
    deleteLines(session, lines);
    // The requested keys are reported, not those of the deleted lines, so grid rows are tagged
    // even if their record had already gone.
    result.rowKeys = rowKeys;
    markRemoved(session, result, std::nullopt);
    return result;
}

ValueList readValues(const BomSession& session, size_t gridRow) {
    ValueList values;
    values.gridPos = static_cast<long>(gridRow);
    const size_t line = recordLineOfRow(session, gridRow);
    // Without a record just gridPos is set and listPos keeps its initial value, which applyMerge
    // and writeValues test for.
    if (line == 0) return values;
    values.listPos = static_cast<long>(line);
    std::string_view record = session.records.lines[line];
    // Cuts off the first kFieldCount fields. What is left, with any further ";" in it, is the
    // tail, so writeValues can put the record together again.
    for (int i = 0; i < kFieldCount; ++i) {
        const size_t end = record.find(';');
        values.fields[i] = std::string(record.substr(0, end));
        if (end == std::string_view::npos) {
            // A record that ends early leaves the remaining fields and the tail empty.
            record = {};
        } else {
            record.remove_prefix(end + 1);
        }
    }
    values.tail = std::string(record);
    return values;
}

namespace {

// The captions of the value list's boxes, for a message about one of them.
constexpr const char* kValueCaptions[kFieldCount] = {
    "Image Name",  "Level",    "Qty.",     "M",       "Part/Product Name",
    "Wt. Product", "Wt. Part", "Material", "Density", "2D",
    "3D",          "C",        "Hint"};

}  // namespace

// Checks the fields the build reads as numbers, in the order listed, and reports the first bad
// one. The level must be a whole number, the others any readable number.
std::optional<std::string> unreadableValue(const ValueList& values) {
    for (int field :
         {int(FieldLevel), int(FieldProductWeight), int(FieldPartWeight), int(FieldDensity)}) {
        const std::string& text = values.fields[field];
        const bool readable = field == FieldLevel ? readableLevel(text) : readableNumber(text);
        if (!readable)
            return "\"" + text + "\" in \"" + kValueCaptions[field] + "\" is " +
                   (field == FieldLevel ? "no whole number." : "no number.");
    }
    return std::nullopt;
}

bool writeValues(BomSession& session, const ValueList& values, std::string* refused) {
    // Valid positions run from 1 to the last record. A position outside returns false and leaves
    // refused as it was, so an untouched refused tells this case from a bad value.
    if (values.listPos < 1 || static_cast<size_t>(values.listPos) >= session.records.lines.size())
        return false;
    // What the build reads as a number must be one before it goes into the records.
    if (auto reason = unreadableValue(values)) {
        if (refused) *refused = *reason;
        return false;
    }
    std::string record;
    for (const std::string& field : values.fields) {
        // Each field is cleaned of ";" and gets one behind it, so the number of fields stays right
        // whatever was typed. The tail is appended unchanged because its tags are not typed text.
        record += recordText(field);
        record += ';';
    }
    record += values.tail;
    session.replaceRecord(static_cast<size_t>(values.listPos), std::move(record));
    return true;
}

std::vector<UnreadableValue> unreadableValues(LinesView records) {
    std::vector<UnreadableValue> found;
    for (size_t line = 1; line < records.size(); ++line) {
        const std::string_view record = records[line];
        const bool product = isProductTail(tagTailOf(record));
        for (Field field : {FieldPartWeight, FieldProductWeight}) {
            const std::string_view value = fieldView(record, field);
            // The product weight of a product is left out of the check. The part weight comes
            // first in the loop, so when both are bad it is the one reported.
            if (readableNumber(value) || (product && field == FieldProductWeight)) continue;
            found.push_back({line, GetRowIdTag(record),
                             std::string(ownName(fieldView(record, FieldName))), field,
                             std::string(value)});
            break;  // one per record: its row shows one hint
        }
    }
    return found;
}

std::string unreadableValuesMessage(const std::vector<UnreadableValue>& values) {
    // Keeps the message short: with 12 values, ten are named and the last line says "... and 2
    // more".
    constexpr size_t kNamed = 10;
    std::string text = "This BOM holds weights that are no number:\n";
    for (size_t i = 0; i < values.size() && i < kNamed; ++i) {
        const UnreadableValue& v = values[i];
        text += "\n" + v.name + (v.rowKey.empty() ? "" : " " + v.rowKey) + ": " +
                (v.field == FieldPartWeight ? "part weight" : "product weight") + " \"" + v.value +
                "\"";
    }
    if (values.size() > kNamed)
        text += "\n... and " + std::to_string(values.size() - kNamed) + " more";
    return text + "\n\nThey are taken as missing (hint \"" + std::string(kMissingParameterHint) +
           "\") until they are corrected with \"Modify Values\".";
}

std::string withoutExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(name);
    // A dot with a "\" or ":" behind it belongs to a folder name, not to an extension: "v1.2\part"
    // stays whole, while "frame.CATProduct" becomes "frame".
    if (name.find_first_of("\\:", dot) != std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

// Collects what the merge dialog proposes for turning a product and its children into one part.
// Nothing is changed; applyMerge does that later with the typed values and the child keys.
MergePlan planMerge(const BomSession& session, size_t row) {
    MergePlan plan;
    const size_t line = recordLineOfRow(session, row);
    if (line == 0) return plan;
    if (inParentCount(session.grid.cell(row, FieldQuantity)) != "1") {
        plan.step = MergePlan::AskViewSwitch;
        return plan;
    }
    const LineList& records = session.records.lines;
    // A child names its parent behind the marker, so the marker followed by this product's own
    // name is what to look for in the other records.
    const std::string childKey =
        std::string(kParentMarker) + std::string(ownName(fieldView(records[line], FieldName)));
    for (size_t child = 1; child < records.size(); ++child) {
        const std::string_view record = records[child];
        if (!contains(record, childKey)) continue;
        // One child that is itself a product ends the planning at once; step then tells the
        // caller, and no values are proposed.
        if (contains(record, kProductTag)) {
            plan.step = MergePlan::SubProduct;
            return plan;
        }
        std::string name(ownName(fieldView(record, FieldName)));
        // Names are listed once each, but keys and densities are kept per record. A child used
        // twice therefore weighs twice in the mean density below.
        if (std::find(plan.names.begin(), plan.names.end(), name) == plan.names.end())
            plan.names.push_back(std::move(name));
        plan.rowKeys.push_back(GetRowIdTag(record));
        std::string density(fieldView(record, FieldDensity));
        // Records may hold a decimal comma; the dialog's list gets a point.
        if (size_t comma = density.find(','); comma != std::string::npos) density[comma] = '.';
        plan.densities.push_back(std::move(density));
    }
    plan.step = MergePlan::Offer;
    plan.productName = session.grid.cell(row, FieldName);
    plan.newName = withoutExtension(plan.productName);
    plan.newMaterial = "Material Combination";
    plan.newWeight = singleValue(session.grid.cell(row, FieldProductWeight));
    // The mean density in the unit the grid shows (a record's 0.00785 is the 7.85 the user
    // sees), "n/a" (and any other text that is no number) counted as 1; without children there is
    // nothing to average and the proposal is 1.
    double sum = 0;
    for (const std::string& density : plan.densities) {
        const auto value = tryParseNumber(density);
        sum += value ? shownDensity(*value) : 1.0;
    }
    const double mean =
        plan.densities.empty() ? 1.0 : sum / static_cast<double>(plan.densities.size());
    // Shown densities of 7.85, 7.85 and 1 add up to 16.7; the mean of 5.5667 is proposed as 5.57.
    plan.newDensity = formatGeneral(roundHalfEven(mean * 100) / 100);
    return plan;
}

bool mergeValuesValid(const MergeValues& typed) {
    return weightDensityValid(typed.weight, typed.density);
}

// Turns the product's record into a part, then deletes the child records, then brings the grid in
// line. The product's record is rewritten through its line number before any line is deleted,
// because a deletion above it would make that number wrong.
EditResult applyMerge(BomSession& session, size_t row, const MergeValues& typed,
                      const std::vector<std::string>& childKeys) {
    EditResult result;
    // The merge dialog checks them; nothing the build cannot read goes into the records.
    if (!mergeValuesValid(typed)) return result;
    const std::string name = recordText(typed.name), material = recordText(typed.material);
    // The records get a decimal comma and the grid keeps the typed text: "7.85" becomes "7,85" in
    // the record and stays "7.85" on the screen.
    auto decimalComma = [](std::string text) {
        std::replace(text.begin(), text.end(), '.', ',');
        return text;
    };
    ValueList values = readValues(session, row);
    if (values.listPos < 0) return result;
    result.found = true;
    std::string& recordName = values.fields[FieldName];
    const size_t marker = recordName.find(kParentMarker);
    // Keeps the text from the parent marker on, so the merged part stays where the product was in
    // the structure.
    recordName = name + (marker == std::string::npos ? std::string() : recordName.substr(marker));
    values.fields[FieldMaterial] = material;
    values.fields[FieldDensity] = decimalComma(typed.density);
    values.fields[FieldPartWeight] = decimalComma(typed.weight);
    // The weight now stands in the part weight field, as a merged product is a single part.
    values.fields[FieldProductWeight].clear();
    values.fields[FieldHint] = kModifiedHint;
    // Without this tag planMerge no longer takes the record for a subproduct, so the product above
    // it can be merged later.
    replaceAll(values.tail, kProductTag, "");
    writeValues(session, values);

    // Each child key deletes one record line, the last that holds it.
    std::vector<std::string> keys = childKeys;
    std::vector<size_t> lines;
    // Goes from the last line up, and a matched key is used up, so a key held by several lines
    // costs just one of them. The loop ends early once no key is left. Lines are only collected
    // here; deleting at once would shift the indexes.
    for (size_t line = session.records.lines.size(); line-- > 1 && !keys.empty();) {
        // Runs backwards so that erasing a key does not move the ones still to be tested.
        for (size_t k = keys.size(); k-- > 0;)
            if (contains(session.records.lines[line], keys[k])) {
                lines.push_back(line);
                keys.erase(keys.begin() + static_cast<long>(k));
            }
    }
    deleteLines(session, lines);

    Cells product = session.grid.row(row);
    product[FieldProductWeight].clear();
    product[FieldName] = name;
    product[FieldPartWeight] = typed.weight;
    product[FieldMaterial] = material;
    product[FieldDensity] = typed.density;
    product[FieldHint] += kModifiedHint;
    if (size_t tag = product[kTagTailCell].find(kProductTag); tag != std::string::npos)
        product[kTagTailCell].erase(tag, kProductTag.size());
    session.grid.setRow(row, product);
    result.gridRows.push_back(row);

    // Each child key marks one grid row.
    keys = childKeys;
    // Goes from the top down, unlike the search in the records: the first row that holds a key is
    // tagged and uses the key up. The rows stay in the grid with the removed tag.
    for (size_t gridRow = 0; gridRow < session.grid.rowCount() && !keys.empty(); ++gridRow) {
        std::string tail(session.grid.cell(gridRow, kTagTailCell));
        bool marked = false;
        for (size_t k = keys.size(); k-- > 0;)
            if (contains(tail, keys[k])) {
                appendTag(tail, kRemovedTag);
                marked = true;
                result.gridRows.push_back(gridRow);
                keys.erase(keys.begin() + static_cast<long>(k));
            }
        // The cell is written once after all keys were tried, and just for a row that matched.
        if (marked) session.grid.setCell(gridRow, kTagTailCell, tail);
    }
    result.rowKeys = childKeys;
    return result;
}

// Works out what to start or to say for a 3D view of the row. Nothing is started here; the caller
// gets the list in the order in which the files were looked for. Whether a file type has a viewer
// is asked through `associated`, which keeps the function free of system calls for that.
std::vector<ViewerStart> plan3DView(const fs::path& folder, const ViewerPaths& viewers,
                                    const Cells& row, const ValueList& values,
                                    const std::function<bool(std::string_view)>& associated) {
    std::vector<ViewerStart> starts;
    const std::string imageKey = row[FieldImage];
    // Gives an empty path both for a key that partFile refuses and for a file that is not there,
    // so the callers need a single test.
    auto existing = [&](std::string_view suffix) -> fs::path {
        fs::path file = partFile(folder, imageKey, suffix);
        std::error_code ec;
        return !file.empty() && fs::exists(file, ec) ? file : fs::path();
    };
    const bool product = isProductTail(row[kTagTailCell]);
    const std::string name(ownName(values.fields[FieldName]));
    const std::string& material = values.fields[FieldMaterial];
    // A product carries its weight in another field than a part, so the field is chosen by the
    // kind of row.
    const std::string& weight = values.fields[product ? FieldProductWeight : FieldPartWeight];
    auto message = [&](std::string text, std::string title, bool warning) {
        ViewerStart start;
        start.kind = ViewerStart::Message;
        start.text = std::move(text);
        start.title = std::move(title);
        start.warning = warning;
        starts.push_back(std::move(start));
    };
    auto solidscope = [&](const fs::path& mesh) {
        ViewerStart start;
        start.target = viewers.solidscope;
        // The viewer gets its arguments by position: mesh file, name, material, weight. An empty
        // value still takes its place.
        start.arguments = {mesh.string(), name, material, weight};
        starts.push_back(std::move(start));
    };
    // Adds either the file to open or the message that no viewer is known for it. The result tells
    // the caller which, so it can stop after the message.
    auto openOrSay = [&](const fs::path& file, std::string_view extension, std::string text,
                         bool warning) {
        const bool known = associated(extension);
        if (known) {
            ViewerStart start;
            start.kind = ViewerStart::Open;
            start.target = file;
            starts.push_back(std::move(start));
        } else {
            message(std::move(text), "Strukton", warning);
        }
        return known;
    };
    const std::string lineBreak = "\n\r";

    if (fs::path mesh = existing(".vzk3d"); !mesh.empty()) solidscope(mesh);
    // A part can have this second mesh besides the first, and then both are started.
    if (!product)
        if (fs::path mesh = existing("_M.vzk3d"); !mesh.empty()) solidscope(mesh);
    if (fs::path file = existing(".3dxml"); !file.empty()) {
        // Without a viewer for this type the list ends here with its message, after any meshes
        // already added; the native files below are then not tried.
        if (!openOrSay(file, "3dxml",
                       "3dxml files are not associated with a suitably viewer." + lineBreak +
                           "Please install a 3dxml-viewer like \"3D XML Player\" from Dassault.",
                       false))
            return starts;
    }
    if (product) {
        if (fs::path file = existing(".CATProduct"); !file.empty())
            openOrSay(file, "CATProduct",
                      "CATProduct files are not associated with a suitably viewer." + lineBreak +
                          "Please install a viewer for CATProduct files.",
                      true);
    } else {
        if (fs::path file = existing(".CATPart"); !file.empty()) {
            if (!openOrSay(file, "CATPart",
                           "CATPart files are not associated with a suitably viewer." + lineBreak +
                               "Please install a viewer like \"3D-Viewer\" from Kisters.",
                           false))
                return starts;
        }
        fs::path stl = existing("_M.stl");
        // The plain file is the fallback; just one of the two STL files is opened.
        if (stl.empty()) stl = existing(".stl");
        if (!stl.empty())
            openOrSay(stl, "stl",
                      "STL files are not associated with a suitably viewer." + lineBreak +
                          "Please install a STL-viewer like \"Freeviewer\" from 3D-Tool.",
                      false);
    }
    // Makes sure the list is not empty, so the user gets an answer even when no file was found.
    if (starts.empty()) message("There is no 3D data to display.", "Sorry :-/", false);
    return starts;
}

}  // namespace bom
