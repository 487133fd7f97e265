/*
 * Builds a matrix that compares the parts of several BOMs: a first BOM fills the rows and one
 * quantity column, and each further member adds a column, with a total behind the last. The
 * compare lines run beside the matrix rows, with the top product ahead of them, so line k + 1
 * describes row k, and matching, saving and loading rely on that offset. Members are read from
 * their containers into a FamilyMember and checked before the family changes. Saving writes the
 * lists and the five tables into a temporary folder and packs it; loading fills a separate family
 * and takes it over when its parts agree.
 */
#include "bom/family.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "bom/compare.h"
#include "bom/grid_rules.h"
#include "bom/numbers.h"
#include "bom/record.h"
#include "bom/text_file.h"
#include "bom/thumbnails.h"
#include "myfunctions/fields.h"
#include "platform/failure.h"

namespace bom {
namespace fs = std::filesystem;
namespace {

using platform::fail;

FamilyOutcome failed(FamilyMessage message) {
    FamilyOutcome outcome;
    outcome.messages.push_back(std::move(message));
    return outcome;
}

FamilyOutcome succeeded() {
    FamilyOutcome outcome;
    outcome.ok = true;
    return outcome;
}

// A quantity as the totals read it: empty, or a decimal integer (sign and leading blanks
// allowed) within the range of a 32-bit integer, so that no sum over the members overflows.
bool validQuantity(std::string_view text, long long* value = nullptr) {
    // An empty quantity counts as 0, so a part that a member lacks adds nothing to its row's
    // total. On a refusal value keeps what it held.
    if (text.empty()) {
        if (value) *value = 0;
        return true;
    }
    try {
        long long parsed = parseInteger(text);
        if (parsed < INT_MIN || parsed > INT_MAX) return false;
        if (value) *value = parsed;
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// A grid file's count: a non-negative decimal integer, nothing else.
// Far wider than any screen, and far from where adding members' columns could overflow.
constexpr int kMaxGridWidth = 1 << 24;

bool parseCount(std::string_view text, int& value) {
    if (text.empty()) return false;
    // from_chars takes neither leading blanks nor a plus sign and stops at the first foreign
    // character, so "12a" is refused by the end check, "-5" by the sign check and a number too
    // large for int by ec. value may have been overwritten even when the answer is false.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Cells of a ";" line (GetFieldSep for every index).
void splitCells(std::string_view line, std::vector<std::string>& cells, size_t count) {
    // All cells are set up empty first, so a short line leaves its last cells blank and surplus
    // cells are dropped: "a;b" with a count of 3 gives "a", "b" and "".
    cells.assign(count, std::string());
    for (size_t c = 0; c < count; ++c) {
        size_t end = line.find(';');
        cells[c].assign(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
}

std::string firstLine(const TextLines& text) {
    return text.lines.empty() ? std::string() : text.lines.front();
}

}  // namespace

// ---- grid tables and files ----

std::string family_files::gridFile(int table) {
    return "StringGrid" + std::to_string(table) + ".txt";
}

// columnCount and the length of each row must change together, since setRowCount sizes new rows by
// columnCount. Cells left of the cut keep their text and added cells are empty.
void GridTable::setColumnCount(int count) {
    columnCount = count;
    for (auto& row : rows)
        row.resize(static_cast<size_t>(count));
}

void GridTable::setRowCount(size_t count) {
    rows.resize(count, std::vector<std::string>(static_cast<size_t>(columnCount)));
}

void GridTable::clearCells() {
    for (auto& row : rows)
        for (auto& cell : row)
            cell.clear();
}

// Writes one header line "columns;rows;width" and then one line per row, the layout
// loadGridFromText expects. The format has no escape, so a cell must not hold a ';' of its own.
bool SaveGridToFile(const GridTable& table, const fs::path& file, std::string* error) {
    std::vector<std::string> lines;
    lines.reserve(table.rows.size() + 1);
    lines.push_back(std::to_string(table.columnCount) + ";" + std::to_string(table.rows.size()) +
                    ";" + std::to_string(table.width));
    for (const auto& row : table.rows) {
        std::string& line = lines.emplace_back();
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) line += ';';
            line += row[c];
        }
    }
    return writeTextLines(file, lines, error, encodingThatHolds(lines, TextEncoding::Ansi));
}

// Parses into a local table and moves it out at the end, so a refused text leaves the caller's
// table as it was. The header's counts are tested one after the other against the lines present,
// the widest line and the cells present, and only then are rows allocated.
bool loadGridFromText(GridTable& table, std::string_view text, std::string* error) {
    const std::vector<std::string> lines = splitLines(text);
    auto corrupted = [&](const std::string& why) { return fail(error, "Grid file: " + why); };
    if (lines.empty()) return corrupted("it is empty.");
    int columns = 0, rows = 0, width = 0;
    const std::string& head = lines.front();
    if (MyFunctions::CountChar(';', head) != 2 ||
        !parseCount(MyFunctions::GetFieldSep(head, ';', 0), columns) ||
        !parseCount(MyFunctions::GetFieldSep(head, ';', 1), rows) ||
        !parseCount(MyFunctions::GetFieldSep(head, ';', 2), width))
        return corrupted("line 0 is not \"<columns>;<rows>;<width>\".");
    // The counts are checked against what the file holds before anything is allocated for them.
    if (static_cast<size_t>(rows) > lines.size() - 1)
        return corrupted("it names " + std::to_string(rows) + " rows and has " +
                         std::to_string(lines.size() - 1) + " lines.");
    // The header takes part in this search with its 3 cells, so a table of 3 columns and no rows
    // passes.
    size_t widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, static_cast<size_t>(MyFunctions::CountChar(';', line)) + 1);
    if (static_cast<size_t>(columns) > widest)
        return corrupted("it names " + std::to_string(columns) +
                         " columns and its widest line has " + std::to_string(widest) + " cells.");
    // Every row gets all columns: a table far larger than the cells its rows hold (one wide line
    // and many short ones) is no saved table, and would allocate without bound.
    uint64_t present = 0;
    for (int r = 1; r <= rows; ++r)
        present += static_cast<uint64_t>(MyFunctions::CountChar(';', lines[size_t(r)])) + 1;
    const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
    // The factor and the 64 leave room for short lines in small tables. A header of 100 rows and
    // 100 columns over one line of 100 cells and 99 lines of one cell names 10000 cells but holds
    // 199; the limit is 2 * 199 + 64 = 462, so it is refused.
    if (cells > 2 * present + 64)
        return corrupted("it names " + std::to_string(rows) + " rows of " +
                         std::to_string(columns) + " columns and holds " + std::to_string(present) +
                         " cells.");
    // The loaded width is later added to in addColumn and in the window width, so it is bounded
    // here to keep those int sums in range.
    if (width > kMaxGridWidth)
        return corrupted("its width " + std::to_string(width) + " is no width.");
    GridTable loaded;
    loaded.columnCount = columns;
    loaded.width = width;
    loaded.rows.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        splitCells(lines[static_cast<size_t>(r) + 1], loaded.rows[static_cast<size_t>(r)],
                   static_cast<size_t>(columns));
    table = std::move(loaded);
    return true;
}

bool LoadGridFromFile(GridTable& table, const fs::path& file, std::string* error) {
    std::string text;
    if (!readTextFile(file, text, error)) return false;
    // The parser knows nothing of the file, so its message gets the file name here; a read error
    // is passed on as the reader worded it.
    if (!loadGridFromText(table, text, error)) {
        if (error) *error = "\"" + file.filename().string() + "\": " + *error;
        return false;
    }
    return true;
}

// ---- messages ----

FamilyMessage versionMismatchOfLoadedBom() {
    return {"This BOM contains version mismatch issues. Please fix this issues first!", "Strukton",
            MessageIcon::Error};
}

FamilyMessage versionMismatchOfMember() {
    return {
        "Selected BOM contains version mismatch issues. Please open the BOM single and fix "
        "this issues first!",
        "Strukton", MessageIcon::Error};
}

FamilyMessage memberImportError() {
    return {kOpenFailedMessage, "Strukton - Import Error!", MessageIcon::Warning};
}

FamilyMessage familyOpenError() {
    return {kOpenFailedMessage, "Strukton - Open Error!", MessageIcon::Warning};
}

FamilyMessage missingCustomerId() {
    return {
        "FOM container does not contain customer ID information.\n\r\n\rUnable to separate "
        "part number, name and version while transfer data to MS Excel!!",
        "Strukton - Open Failure!", MessageIcon::Warning};
}

FamilyMessage topWeightsNotAvailable() {
    return {"Top product weights are not available in this Family BOM.", "Strukton",
            MessageIcon::Warning};
}

FamilyMessage platformError(std::string text) {
    return {std::move(text), "", MessageIcon::Error};
}

namespace {

// A container refused for its size says why, under the caption of its open error.
FamilyMessage refusedOr(OpenFailure why, const std::string& reason, FamilyMessage damaged) {
    // Only the text is exchanged; caption and icon stay those of the message for a damaged
    // container.
    if (why == OpenFailure::TooLarge) damaged.text = reason;
    return damaged;
}

}  // namespace

FamilyIo FamilyIo::standard() {
    return {bom::userFolder(), containerPassword(), {}};
}

// ---- rules ----

std::string memberKey(const PartNumberRules& rules, std::string_view compareLine) {
    // The mirror flag and the part number are kept apart by a line break, which neither holds,
    // so that "X" + "12" never meets "" + "X12".
    std::string key(fieldView(compareLine, FieldMirror));
    key += '\n';
    std::string_view name = fieldView(compareLine, FieldName);
    // A product without a part number stands in the matrix by its whole name and the marker:
    // it is keyed by that name, as a part without a part number is.
    if (const std::string_view whole = withoutProductMarker(name);
        whole.size() < name.size() && isProductTail(tagTailOf(compareLine)) &&
        rules.GetPartNumber(whole).empty())
        name = whole;
    key += compareKey(rules, name);
    return key;
}

// Returns a view into the caller's characters, which must outlive it. A marker in the middle of a
// name stays, as in the form "number+version+name", marker, variant when the variant is not empty.
std::string_view withoutProductMarker(std::string_view name) {
    const std::string_view marker = kProductMarker;
    return name.ends_with(marker) ? name.substr(0, name.size() - marker.size()) : name;
}

// The variant goes behind the marker, so a name built here ends with the marker either when it had
// no part number or when its variant is empty. memberKey therefore tests for a part number as well
// before it cuts the marker off.
std::string matrixProductName(const PartNumberRules& rules, std::string_view name) {
    // Without a part number the rules would cut up the name into pieces that look alike for
    // many products ("Asm11" and "Asm18" both give "+sm1+"): such a product keeps its name.
    if (rules.GetPartNumber(name).empty()) return std::string(name) + kProductMarker;
    return rules.GetPartNumber(name) + "+" + rules.GetPartVersion(name) + "+" +
           rules.GetPartName(name) + kProductMarker + rules.GetPartVariant(name);
}

void toMatrixForm(std::vector<std::string>& compareLines, const PartNumberRules& rules) {
    for (size_t i = 1; i < compareLines.size(); ++i) {
        std::string& line = compareLines[i];
        if (!isProductTail(tagTailOf(line))) continue;
        line = MyFunctions::SetFieldSep(line, ';', FieldName,
                                        matrixProductName(rules, fieldView(line, FieldName)));
    }
}

// ---- the family ----

FamilyBom::FamilyBom() {
    reset();
}

// Leaves an empty family with tables of 3 columns and one blank row. The customer ID is not
// touched here; start sets it right after, and a successful load replaces the whole object.
void FamilyBom::reset() {
    ListBoxAktuell.clear();
    ListBoxImagePosAktuell.clear();
    ImageListAktuell.clear();
    ListBoxFamilyMember.clear();
    TopProdList.clear();
    TopProdWeights = true;
    SuchWort.clear();
    for (GridTable* table :
         {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5}) {
        // Resizing keeps the cells that survive it, so the text has to be cleared before the
        // tables shrink.
        table->clearCells();
        table->setColumnCount(3);
        table->setRowCount(1);
        table->width = kFamilyTableWidth;
    }
    windowWidth = kFamilyWindowWidth;
    // The counters say how far the lists have been indexed, so they must go back to 0 together
    // with the index contents; otherwise updateIndexes would skip the first rows of the next
    // family.
    rowsByKey_.clear();
    indexedRows_ = 0;
    pictureNameSet_.clear();
    indexedPictures_ = 0;
}

// Catches up with what was appended since the last call instead of building anew, which holds only
// as long as rows and names are appended and never moved. A loaded family arrives with empty
// indexes and gets them at its next call, keyed with the customer ID it then has. Row numbers
// under one key are in ascending order.
void FamilyBom::updateIndexes() {
    const PartNumberRules rules(customerId);
    // Line k + 1 of the compare lines belongs to matrix row k.
    const size_t rows =
        std::min(StringGrid1.rowCount(), ListBoxAktuell.empty() ? 0 : ListBoxAktuell.size() - 1);
    for (; indexedRows_ < rows; ++indexedRows_)
        rowsByKey_[memberKey(rules, ListBoxAktuell[indexedRows_ + 1])].rows.push_back(indexedRows_);
    for (; indexedPictures_ < ListBoxImagePosAktuell.size(); ++indexedPictures_)
        pictureNameSet_.insert(ListBoxImagePosAktuell[indexedPictures_]);
}

void FamilyBom::mergePictures(const std::vector<std::string>& names,
                              std::vector<Image>& thumbnails) {
    // The names already listed must be in the set first, or a picture from before would be taken a
    // second time.
    updateIndexes();
    // A name without its thumbnail (a list shorter than its names) is not taken.
    const size_t count = std::min(names.size(), thumbnails.size());
    for (size_t i = 0; i < count; ++i) {
        // For a repeated name the first thumbnail stays and the later one is dropped, so names and
        // thumbnails remain paired by position.
        if (!pictureNameSet_.insert(names[i]).second) continue;
        ListBoxImagePosAktuell.push_back(names[i]);
        ImageListAktuell.push_back(std::move(thumbnails[i]));
    }
    // The new names went into the set in the loop, so the counter jumps past them and
    // updateIndexes does not visit them again.
    indexedPictures_ = ListBoxImagePosAktuell.size();
}

// The marker file is required here and must not be empty, whereas readMember accepts a member
// without one. Exactly "true" means a mismatch; another non-empty value passes.
FamilyOutcome FamilyBom::checkLoadedBom(const fs::path& folder) {
    TextLines marker;
    std::string error;
    const fs::path file = folder / files::kVersionMismatch;
    if (!readTextLines(file, marker, &error)) return failed(platformError(error));
    const std::string value = firstLine(marker);
    if (value.empty()) return failed(platformError("\"" + file.string() + "\" is empty."));
    if (value == "true") {
        FamilyOutcome outcome = failed(versionMismatchOfLoadedBom());
        outcome.runVersionCheck = true;
        return outcome;
    }
    return succeeded();
}

namespace {

// The compare lines of a BOM, read and checked before the family changes.
bool readCompareLines(const fs::path& folder, std::vector<std::string>& lines, std::string* error) {
    TextLines text;
    const fs::path file = folder / files::kForCompare;
    if (!readTextLines(file, text, error)) return false;
    // At least one line is guaranteed to the callers, so they may take front() as the top product
    // and compute size() - 1 without wrapping below zero.
    if (text.lines.empty()) return fail(error, "\"" + file.string() + "\" is empty.");
    lines = std::move(text.lines);
    return true;
}

// Every quantity a whole number (or empty), so that the totals can be made.
bool checkQuantities(const std::vector<std::string>& lines, std::string* error) {
    // Begins at 1 because the top product's own quantity never reaches the matrix.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view quantity = fieldView(lines[i], FieldQuantity);
        if (!validQuantity(quantity))
            return fail(error, "The quantity \"" + std::string(quantity) + "\" of \"" +
                                   std::string(fieldView(lines[i], FieldName)) +
                                   "\" is not a whole number.");
    }
    return true;
}

}  // namespace

FamilyOutcome FamilyBom::start(const LoadedBom& bom) {
    std::vector<std::string> lines;
    std::string error;
    if (!readCompareLines(bom.folder, lines, &error) || !checkQuantities(lines, &error))
        return failed(platformError(error));

    // Reading and checking are done before this point, so a BOM that cannot be used leaves the
    // present family standing.
    reset();
    // The ID must be in place before any index is built, because the row keys are made by the
    // rules of this customer.
    customerId = bom.customerId;
    const PartNumberRules rules(customerId);
    toMatrixForm(lines, rules);
    ListBoxAktuell = std::move(lines);

    if (bom.pictureNames && bom.thumbnails) {
        // mergePictures moves the thumbnails out of the list it is given, so the loaded BOM's own
        // list is copied first.
        std::vector<Image> thumbnails = *bom.thumbnails;
        mergePictures(*bom.pictureNames, thumbnails);
    }

    // The top product gets no row of its own: five compare lines make four rows, and a BOM with
    // nothing but its top line makes none.
    StringGrid1.setRowCount(ListBoxAktuell.size() - 1);
    for (size_t k = 1; k < ListBoxAktuell.size(); ++k) {
        const std::string& line = ListBoxAktuell[k];
        auto& row = StringGrid1.rows[k - 1];
        row[0] = fieldView(line, FieldImage);
        if (fieldView(line, FieldMirror) == "X") row[0] += kMirroredKeySuffix;
        row[1] = fieldView(line, FieldName);
        row[2] = fieldView(line, FieldQuantity);
    }
    const std::string& top = ListBoxAktuell.front();
    StringGrid2.cell(0, 0) = kPartImageTitle;
    StringGrid2.cell(1, 0) = kPartNumberTitle;
    // Quantities begin at column 2 in each table, so the header, image, part number and amount of
    // member 1 stand in column 2 of their one-row tables. There is no total column until a second
    // member comes.
    StringGrid2.cell(2, 0) = std::string(kMemberTitle) + "1";
    StringGrid3.cell(2, 0) = fieldView(top, FieldImage);
    StringGrid4.cell(2, 0) = rules.GetPartNumber(fieldView(top, FieldName));
    StringGrid5.cell(0, 0) = kAmountTitle;
    StringGrid5.cell(2, 0) = "1";

    std::string_view title = bom.title;
    if (title.starts_with(' ')) title.remove_prefix(1);
    ListBoxFamilyMember.push_back(std::string(title) + " - " + bom.creationDate);
    TopProdList.push_back(top);
    TopProdWeights = true;
    updateIndexes();
    return succeeded();
}

// Collects into a local member and hands it over at the end, which also empties the picture lists
// of the target; readMemberThumbnails therefore has to run afterwards.
FamilyOutcome FamilyBom::readMember(const fs::path& folder, const std::string& containerName,
                                    FamilyMember& member) {
    std::string error;
    const fs::path markerFile = folder / files::kVersionMismatch;
    std::error_code ec;
    if (fs::exists(markerFile, ec)) {
        TextLines marker;
        if (!readTextLines(markerFile, marker, &error)) return failed(platformError(error));
        if (firstLine(marker) == "true") return failed(versionMismatchOfMember());
    }
    FamilyMember read;
    TextLines date;
    if (!readCompareLines(folder, read.compareLines, &error) ||
        !readTextLines(folder / files::kDate, date, &error))
        return failed(platformError(error));
    read.memberLine = containerName + " - " + firstLine(date);
    member = std::move(read);
    return succeeded();
}

FamilyOutcome FamilyBom::readMemberThumbnails(const fs::path& folder, FamilyMember& member) {
    // The cache as saved; when it is missing or cannot be read, the thumbnails are made again
    // from the member's pictures as the BOM itself would make them.
    TextLines names;
    std::vector<Image> thumbnails;
    if (readTextLines(folder / files::kImageNames, names, nullptr) &&
        readThumbnailCache(folder / files::kImageCache, thumbnails, nullptr) &&
        thumbnails.size() == names.lines.size()) {
        member.pictureNames = std::move(names.lines);
        member.thumbnails = std::move(thumbnails);
        return succeeded();
    }
    ThumbnailList list;
    std::string error;
    if (!list.make(folder, nullptr, &error)) return failed(platformError(error));
    member.pictureNames = list.names();
    member.thumbnails = list.thumbnails();
    return succeeded();
}

// Makes room for one more member. For the second, StringGrid1 grows from 3 to 4 columns and the
// others to 5, titled member 2 at index 3 and total at index 4. For the third, StringGrid1 already
// has 5 columns, so its total column becomes the new member's, and the others grow to 6 with the
// title at index 4 overwritten. In StringGrid1 the new total column is still missing afterwards;
// addMember appends it.
void FamilyBom::addColumn() {
    const int n = StringGrid1.columnCount;
    if (n < 4) StringGrid1.setColumnCount(n + 1);
    const int count = StringGrid1.columnCount + 1;
    for (GridTable* table : {&StringGrid3, &StringGrid4, &StringGrid5, &StringGrid2})
        table->setColumnCount(count);
    StringGrid2.cell(count - 2, 0) = kMemberTitle + std::to_string(count - 3);
    StringGrid2.cell(count - 1, 0) = kTotalTitle;
    // StringGrid1 has 4 columns here for the second member and 5 or more for later ones, which
    // tells the two widths apart.
    const int growth = StringGrid1.columnCount > 4 ? kFurtherMemberWidth : kSecondMemberWidth;
    for (GridTable* table : {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4, &StringGrid5})
        table->width += growth;
    windowWidth = StringGrid1.width + kFamilyWindowMargin;
}

// Matches the member's lines to rows by key, appends rows for the unmatched ones and makes all
// totals anew. On false the family is unchanged; on success the member has been emptied into it.
bool FamilyBom::addMember(FamilyMember&& member, std::string* error) {
    if (ListBoxAktuell.empty() || StringGrid1.columnCount < 3)
        return fail(error, "There is no family BOM to add the member to.");
    std::vector<std::string>& lines = member.compareLines;
    if (lines.empty()) return fail(error, "The member has no compare lines.");
    if (!checkQuantities(lines, error)) return false;

    // Everything that can fail is behind: from here on the family changes.
    const PartNumberRules rules(customerId);
    toMatrixForm(lines, rules);
    // Existing rows must be indexed before matching starts, or their parts would all be appended
    // as new rows.
    updateIndexes();
    addColumn();
    const int column = StringGrid1.columnCount - 1;
    // From the third member on this column held the totals. Left in place, they would stand as
    // this member's quantities for parts it does not have, and would be summed again.
    for (auto& row : StringGrid1.rows)
        row[static_cast<size_t>(column)].clear();
    mergePictures(member.pictureNames, member.thumbnails);

    // A member line fills the first row of its key that this member has not filled yet, else a
    // new row: no quantity lands twice in a total.
    const size_t memberNumber = memberCount() + 1;
    for (size_t g = 1; g < lines.size(); ++g) {
        KeyRows& entry = rowsByKey_[memberKey(rules, lines[g])];
        // The first touch of a key by this member starts its count again, so what the previous
        // member used need not be wiped from the whole index.
        if (entry.member != memberNumber) {
            entry.member = memberNumber;
            entry.used = 0;
        }
        std::string_view quantity = fieldView(lines[g], FieldQuantity);
        // With one row under a key and two member lines of that key, the first line fills the row
        // and sets used to 1; the second finds 1 < 1 false and appends a row, after which used is
        // 2. A later member with two such lines fills both rows.
        if (entry.used < entry.rows.size()) {
            StringGrid1.cell(column, entry.rows[entry.used++]) = quantity;
            continue;
        }
        const size_t row = StringGrid1.rowCount();
        StringGrid1.setRowCount(row + 1);
        StringGrid1.cell(0, row) = fieldView(lines[g], FieldImage);
        StringGrid1.cell(1, row) = fieldView(lines[g], FieldName);
        StringGrid1.cell(column, row) = quantity;
        // The compare line is appended in the same step as its row to keep line k + 1 with row k.
        // It is moved away here, so the fields above must be read before.
        ListBoxAktuell.push_back(std::move(lines[g]));
        entry.rows.push_back(row);
        ++entry.used;
        // The row was entered under its key by hand, so updateIndexes must not enter it again.
        indexedRows_ = row + 1;
    }

    const std::string& top = lines.front();
    StringGrid3.cell(column, 0) = fieldView(top, FieldImage);
    StringGrid4.cell(column, 0) = rules.GetPartNumber(fieldView(top, FieldName));
    TopProdList.push_back(top);

    // Adds the total column only after matching, so column was the last one while rows were
    // appended. The second member brings StringGrid1 from 4 to 5 columns, level with the other
    // tables.
    StringGrid1.setColumnCount(column + 2);
    const int total = column + 1;
    StringGrid5.cell(StringGrid5.columnCount - 2, 0) = "1";
    for (auto& row : StringGrid1.rows) {
        long long sum = 0;
        // Sums the member columns from 2 up to the one before the total: "2", "" and "3" give "5".
        // The amounts in StringGrid5 do not enter this sum.
        for (int c = 2; c < total; ++c) {
            long long value = 0;
            // Every quantity was checked when it came in (start, member, load).
            if (validQuantity(row[static_cast<size_t>(c)], &value)) sum += value;
        }
        row[static_cast<size_t>(total)] = std::to_string(sum);
    }
    ListBoxFamilyMember.push_back(std::move(member.memberLine));
    return true;
}

// Unpacks the container into a temporary folder and gathers the whole member before addMember is
// called, so a failure at any stage leaves the family as it was.
FamilyOutcome FamilyBom::addMemberContainer(const fs::path& container, const FamilyIo& io) {
    std::string error;
    auto folder = TempBomFolder::create(io.userFolder, &error, kBomTempPrefix);
    if (!folder) return failed(platformError(error));
    // The steps run inside a lambda so that each early return still comes past the removal of the
    // folder below.
    FamilyOutcome outcome = [&] {
        OpenFailure why = OpenFailure::None;
        if (!openContainer(container, folder->path(), io.password, io.progress, &error, &why))
            return failed(refusedOr(why, error, memberImportError()));
        FamilyMember member;
        FamilyOutcome read = readMember(folder->path(), container.filename().string(), member);
        if (!read.ok) return read;
        read = readMemberThumbnails(folder->path(), member);
        if (!read.ok) return read;
        if (!addMember(std::move(member), &error)) return failed(platformError(error));
        return succeeded();
    }();
    folder->remove();
    return outcome;
}

FamilySearch FamilyBom::search(std::string_view text, size_t currentRow) {
    if (text.empty()) return {SearchResult::EmptyText, 0};
    auto found = searchNames(
        StringGrid1.rowCount(),
        [&](size_t row) -> std::string_view { return StringGrid1.cell(1, row); }, text, SuchWort,
        currentRow);
    if (!found) return {SearchResult::NotFound, 0};
    // The word is kept only after a hit; a miss leaves the previous word, which searchNames is
    // given next time together with the current row.
    SuchWort = text;
    return {SearchResult::Found, *found};
}

std::string FamilyBom::proposedFileName() const {
    if (ListBoxFamilyMember.empty()) return {};
    const std::string& line = ListBoxFamilyMember.front();
    // Two blanks are sought behind the dash, while start joins title and date with one, so the
    // match comes from a date that itself begins with a blank. Without a match no name is
    // proposed.
    const size_t end = line.find(" -  ");
    if (end == std::string::npos) return {};
    return std::string(beforeLastDot(std::string_view(line).substr(0, end)));
}

// Stores the customer ID passed in, not the family's own member, and leaves the family unchanged.
FamilyOutcome FamilyBom::save(const fs::path& file, const std::string& customerIdNow,
                              const FamilyIo& io) const {
    std::string error;
    auto folder = TempBomFolder::create(io.userFolder, &error, kFomTempPrefix);
    if (!folder) return failed(platformError(error));
    const fs::path& at = folder->path();
    namespace ff = family_files;
    // Names, materials and file names keep every character: a list that the code page cannot
    // hold goes as UTF-8 with its mark.
    auto writeLines = [&](const char* name, const std::vector<std::string>& lines) {
        return writeTextLines(at / name, lines, &error,
                              encodingThatHolds(lines, TextEncoding::Ansi));
    };
    // The chain stops at the first list that fails, so error still holds that cause when it is
    // reported; the tables and the packing below are then skipped too.
    bool written = writeLines(ff::kCustomerId, {customerIdNow}) &&
                   writeLines(ff::kCompareLines, ListBoxAktuell) &&
                   writeLines(ff::kPictureNames, ListBoxImagePosAktuell) &&
                   writeLines(ff::kMembers, ListBoxFamilyMember) &&
                   writeThumbnailCache(at / ff::kThumbnails, ImageListAktuell, &error) &&
                   writeLines(ff::kTopProducts, TopProdList);
    const GridTable* tables[] = {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4,
                                 &StringGrid5};
    for (int t = 0; written && t < 5; ++t)
        written = SaveGridToFile(*tables[t], at / ff::gridFile(t + 1), &error);
    // The target file is touched only after every part has been written to the folder.
    if (written) written = packContainer(at, file, io.password, io.progress, &error);
    folder->remove();
    return written ? succeeded() : failed(platformError(error));
}

namespace {

// A loaded family whose parts do not fit together would mislead the matching or the window: the
// matrix and the compare lines row for row, the thumbnails one per name, whole-number quantities.
bool fitsTogether(const FamilyBom& family) {
    const GridTable& matrix = family.StringGrid1;
    if (matrix.columnCount < 3) return false;
    for (const GridTable* table :
         {&family.StringGrid2, &family.StringGrid3, &family.StringGrid4, &family.StringGrid5})
        if (table->rowCount() != 1 || table->columnCount < 3) return false;
    if (family.ListBoxImagePosAktuell.size() != family.ImageListAktuell.size()) return false;
    // A family that was never started has no compare lines but still the one blank row that reset
    // leaves, so one row is accepted here.
    if (family.ListBoxAktuell.empty()) return matrix.rowCount() <= 1;
    // The offset between lines and rows: 4 rows need 5 lines. updateIndexes and addMember would
    // otherwise key rows by the wrong parts.
    if (family.ListBoxAktuell.size() != matrix.rowCount() + 1) return false;
    for (const auto& row : matrix.rows)
        for (size_t c = 2; c < row.size(); ++c)
            if (!validQuantity(row[c])) return false;
    return true;
}

}  // namespace

FamilyOutcome FamilyBom::load(const fs::path& file, const std::string& customerIdNow,
                              const FamilyIo& io) {
    // The present family is given up before anything is read, so a failed load leaves an empty one
    // rather than the old one.
    reset();
    std::string error;
    auto folder = TempBomFolder::create(io.userFolder, &error, kFomTempPrefix);
    if (!folder) return failed(platformError(error));
    const fs::path& at = folder->path();
    namespace ff = family_files;
    // Everything is read into this separate family, so a container that breaks off halfway never
    // shows partly filled tables.
    FamilyBom loaded;
    FamilyOutcome outcome = [&] {
        OpenFailure why = OpenFailure::None;
        if (!openContainer(file, at, io.password, io.progress, &error, &why, ContainerKind::Family))
            return failed(refusedOr(why, error, familyOpenError()));
        TextLines compareLines, pictureNames, members;
        if (!readTextLines(at / ff::kCompareLines, compareLines, &error) ||
            !readTextLines(at / ff::kPictureNames, pictureNames, &error) ||
            !readTextLines(at / ff::kMembers, members, &error))
            return failed(platformError(error));
        if (!fs::exists(at / ff::kThumbnails))
            return failed(
                platformError("Cannot open file \"" + (at / ff::kThumbnails).string() + "\"."));
        if (!readThumbnailCache(at / ff::kThumbnails, loaded.ImageListAktuell, &error))
            return failed(familyOpenError());
        loaded.ListBoxAktuell = std::move(compareLines.lines);
        loaded.ListBoxImagePosAktuell = std::move(pictureNames.lines);
        loaded.ListBoxFamilyMember = std::move(members.lines);
        GridTable* tables[] = {&loaded.StringGrid1, &loaded.StringGrid2, &loaded.StringGrid3,
                               &loaded.StringGrid4, &loaded.StringGrid5};
        for (int t = 0; t < 5; ++t) {
            const fs::path grid = at / ff::gridFile(t + 1);
            std::string text;
            if (!readTextFile(grid, text, &error)) return failed(platformError(error));
            // The parser's detailed reason is not shown; a damaged table is reported with the
            // general open error.
            if (!loadGridFromText(*tables[t], text, &error)) return failed(familyOpenError());
            // Set anew for each table, so the last one, StringGrid5, decides the window width.
            loaded.windowWidth = tables[t]->width + kFamilyWindowMargin;
        }
        if (!fitsTogether(loaded)) return failed(familyOpenError());

        // The outcome stays successful while messages are added below: a missing customer ID or
        // missing top weights is a warning, and the family opens all the same.
        FamilyOutcome done = succeeded();
        TextLines id;
        std::error_code ec;
        // A file that is absent, unreadable or blank in its first line is handled alike: the
        // caller's current ID is used and the user is told. The outcome's own customerId is filled
        // only when the container supplied one.
        if (fs::exists(at / ff::kCustomerId, ec) &&
            readTextLines(at / ff::kCustomerId, id, nullptr) && !firstLine(id).empty()) {
            loaded.customerId = firstLine(id);
            done.customerId = loaded.customerId;
        } else {
            loaded.customerId = customerIdNow;
            done.messages.push_back(missingCustomerId());
        }
        TextLines topProducts;
        // Assumed missing until the list has been read, so a container without the file still
        // loads.
        loaded.TopProdWeights = false;
        if (fs::exists(at / ff::kTopProducts, ec)) {
            if (!readTextLines(at / ff::kTopProducts, topProducts, &error))
                return failed(platformError(error));
            loaded.TopProdList = std::move(topProducts.lines);
            loaded.TopProdWeights = true;
        }
        // Besides one column per member the table has two leading columns and a total: two members
        // give 5 columns, and 2 + 3 = 5. Another count means the list does not belong to these
        // columns, so the weights are switched off.
        if (static_cast<size_t>(loaded.StringGrid4.columnCount) != loaded.TopProdList.size() + 3)
            loaded.TopProdWeights = false;
        if (!loaded.TopProdWeights) done.messages.push_back(topWeightsNotAvailable());
        return done;
    }();
    folder->remove();
    // Taken over only on success; the indexes come along empty, and the next addMember fills them.
    if (outcome.ok) *this = std::move(loaded);
    return outcome;
}

}  // namespace bom
