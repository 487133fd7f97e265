/*
 * Derives a second version of an export folder with a known set of differences and reports which
 * part numbers were affected. Suitable parts are shuffled by the seed, and each kind of change
 * takes its parts from the front of that list, so no part gets two of them; additions only use
 * existing parts as neighbours. Edits go straight into the cells, while removals and insertions
 * are noted by record index and applied when the lines are written, which keeps the indexes valid
 * until then. The other regular files are copied along.
 */
#include <algorithm>
#include <random>

#include "bom/generator.h"
#include "bom/record.h"
#include "bom/text_file.h"

namespace bom {
namespace {

namespace fs = std::filesystem;

// "4001-234+A02+Bolt+X" gives "4001-234"; a name without "+" is returned whole.
std::string numberOf(std::string_view ownName) {
    return std::string(ownName.substr(0, ownName.find('+')));
}

// The tail must contain a row id tag, otherwise replace() throws. Text before and after the tag is
// kept.
std::string withRowId(std::string tail, size_t id) {
    size_t start = tail.find(kRowIdTagStart);
    size_t end = tail.find(']', start);
    return tail.replace(start, end - start + 1, "[ROW-ID" + std::to_string(id) + "]");
}

}  // namespace

bool generateSecondVersion(const fs::path& from, const fs::path& to,
                           const SecondVersionOptions& options, SecondVersionChanges* changes,
                           std::string* error) {
    TextLines source;
    if (!readTextLines(from / files::kExport, source, error)) return false;
    std::vector<Cells> records;
    // The heading is left out, so record `i` is line i + 1 of the source.
    for (size_t i = 1; i < source.lines.size(); ++i)
        records.push_back(splitRecord(source.lines[i]));

    // The parts by own name; those with mirrored instances or a shared number are not touched.
    std::map<std::string, std::vector<size_t>> parts;
    // The reported changes are keyed by number alone, so a number with several own names would
    // make them ambiguous.
    std::map<std::string, std::set<std::string>> namesOfNumber;
    std::set<std::string> untouchable;
    for (size_t i = 0; i < records.size(); ++i) {
        const Cells& r = records[i];
        if (isProductTail(r[kTagTailCell])) continue;
        std::string own(ownName(r[FieldName]));
        parts[own].push_back(i);
        namesOfNumber[numberOf(own)].insert(own);
        if (r[FieldMirror] == "X") untouchable.insert(own);
    }
    std::vector<std::string> candidates;
    for (const auto& [own, rows] : parts)
        if (!untouchable.count(own) && namesOfNumber[numberOf(own)].size() == 1 &&
            own.find('+') != std::string::npos)
            candidates.push_back(own);
    std::mt19937 random(options.seed);
    // The candidates come out of a sorted map, so their order before the shuffle, and with it the
    // outcome for a seed, does not depend on the order of the records.
    std::shuffle(candidates.begin(), candidates.end(), random);
    size_t next = 0;
    // Entries before `next` are used up. If `next` is 2 and the first match is at 5, the two swap
    // places and `next` becomes 3, so the one passed over stays available to later kinds of
    // change. An empty result means that nothing suitable is left.
    auto take = [&](auto accept) -> std::string {
        for (size_t i = next; i < candidates.size(); ++i)
            if (accept(candidates[i])) {
                std::swap(candidates[next], candidates[i]);
                return candidates[next++];
            }
        return {};
    };
    auto any = [](const std::string&) { return true; };
    // Starts well beyond the line count, to stay clear of ids that follow the line numbers.
    size_t nextId = source.lines.size() + 1000;
    std::vector<std::pair<size_t, Cells>> inserts;  // after record index
    std::set<size_t> dropped;
    SecondVersionChanges made;

    for (size_t k = 0; k < options.quantity; ++k) {
        std::string own = take(any);
        if (own.empty()) break;
        size_t first = parts[own].front();
        // One more row of the same part raises its quantity by one; the new row id keeps the two
        // rows distinct.
        Cells copy = records[first];
        copy[kTagTailCell] = withRowId(copy[kTagTailCell], nextId++);
        inserts.emplace_back(first, copy);
        made.marks[numberOf(own)] = "[quantity]";
    }
    for (size_t k = 0; k < options.material; ++k) {
        std::string own = take(any);
        // With too few candidates fewer changes are made than requested, and `made` lists only
        // those that happened.
        if (own.empty()) break;
        // All rows of the part are edited, so that it does not contradict itself within the new
        // version.
        for (size_t i : parts[own])
            records[i][FieldMaterial] = "Stainless " + records[i][FieldMaterial];
        made.marks[numberOf(own)] = "[material]";
    }
    for (size_t k = 0; k < options.compValue; ++k) {
        // Every row of the part needs the tag, because the replacement below looks it up in each
        // of them without checking.
        std::string own = take([&](const std::string& name) {
            return std::all_of(parts[name].begin(), parts[name].end(), [&](size_t i) {
                return contains(records[i][kTagTailCell], "[CompValue");
            });
        });
        if (own.empty()) break;
        for (size_t i : parts[own]) {
            std::string& tail = records[i][kTagTailCell];
            size_t start = tail.find("[CompValue");
            tail.replace(start, tail.find(']', start) - start + 1, "[CompValue9.75;8;7;6]");
        }
        made.marks[numberOf(own)] = "[changed]";
    }
    // Only the leading own name is replaced; the parent reference behind it stays. `parts` remains
    // keyed by the old name, so lookups must go on using that.
    auto rename = [&](size_t i, const std::string& own, const std::string& renamed) {
        std::string& name = records[i][FieldName];
        name.replace(0, own.size(), renamed);
    };
    for (size_t k = 0; k < options.version; ++k) {
        std::string own = take(any);
        if (own.empty()) break;
        std::string number = numberOf(own);
        // The search starts behind the first "+", finding the end of the version:
        // "4001-234+A02+Bolt+X" becomes "4001-234+V99+Bolt+X".
        std::string renamed = number + "+V99" + own.substr(own.find('+', number.size() + 1));
        for (size_t i : parts[own])
            rename(i, own, renamed);
        made.marks[number] = "[name]";
    }
    for (size_t k = 0; k < options.removed; ++k) {
        std::string own = take(any);
        if (own.empty()) break;
        // The records stay in the vector, as erasing them would shift the indexes held in `parts`
        // and `inserts`.
        for (size_t i : parts[own])
            dropped.insert(i);
        made.removed.insert(numberOf(own));
    }
    for (size_t k = 0; k < options.doubled; ++k) {
        std::string own = take(any);
        if (own.empty()) break;
        std::string number = numberOf(own);
        size_t first = parts[own].front();
        // The original row stays as it is, so the number now occurs in two versions.
        Cells copy = records[first];
        copy[FieldName].replace(0, own.size(),
                                number + "+Z99" + own.substr(own.find('+', number.size() + 1)));
        copy[kTagTailCell] = withRowId(copy[kTagTailCell], nextId++);
        inserts.emplace_back(first, copy);
        made.doubled.insert(number);
    }
    for (size_t k = 0; k < options.added && !candidates.empty(); ++k) {
        // A new part beside an instance of an existing one.
        size_t beside = parts[candidates[k % candidates.size()]].front();
        Cells copy = records[beside];
        // Read from the cells rather than taken from the candidate, whose name may have been
        // changed by a rename above.
        std::string own(ownName(copy[FieldName]));
        std::string number = "9999-" + std::to_string(100 + k);
        copy[FieldName].replace(0, own.size(), number + "+A01+Added part+X");
        copy[kTagTailCell] = withRowId(copy[kTagTailCell], nextId++);
        inserts.emplace_back(beside, copy);
        made.added.insert(number);
    }
    if (options.decimalCommas)
        for (auto& r : records)
            for (int field : {FieldPartWeight, FieldDensity})
                std::replace(r[field].begin(), r[field].end(), '.', ',');

    std::vector<std::string> lines = {source.lines[0]};
    for (size_t i = 0; i < records.size(); ++i) {
        // Insertions are handled apart from this test, so a row placed beside a removed part is
        // still written.
        if (!dropped.count(i)) lines.push_back(joinCells(records[i]));
        for (const auto& [after, cells] : inserts)
            if (after == i) lines.push_back(joinCells(cells));
    }

    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& item : fs::directory_iterator(from, ec)) {
        const std::string name = item.path().filename().string();
        // The export and the date are written separately below, and subfolders are not copied.
        if (name == files::kExport || name == files::kDate || !item.is_regular_file()) continue;
        fs::copy_file(item.path(), to / name, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) {
        if (error) *error = "Cannot copy \"" + from.string() + "\": " + ec.message();
        return false;
    }
    // The list keeps the encoding the source was read with.
    if (!writeTextLines(to / files::kExport, lines, error, source.encoding) ||
        !writeTextLines(to / files::kDate, {options.date}, error))
        return false;
    // Filled in only after everything is written, so a failed call leaves the caller's object
    // untouched.
    if (changes) *changes = std::move(made);
    return true;
}

}  // namespace bom
