#pragma once
// The single steps of the build, each on the grid or on a record list (line 0 the BOM name).
// They throw ConversionError where a record breaks the reader's rules.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bom/grid.h"
#include "bom/part_number.h"
#include "bom/text_file.h"
#include "bom/working_rows.h"

namespace bom {

enum class View { SingleLevel, MultiLevel };

using Lines = std::vector<std::string>;

// The record lines a step changed, each with its text before the first change (what the record
// index is told).
struct ChangedRecords {
    std::vector<std::pair<size_t, std::string>> before;
    void note(size_t line, std::string_view text);

private:
    std::unordered_set<size_t> noted_;
};

struct FillResult {
    int hintCount = 0;        // rows whose hint cell is not a single blank
    std::string totalWeight;  // cell 5 of row 0, followed by " g" unless "n/a"
};

// One grid row per record line 1 to the last (`ListBox1ToStringGrid1Click`). With
// `commaToPoint` the cells read every "," of the records as "." (the build's working copy).
FillResult fillGrid(BomGrid& grid, const Lines& lines, bool commaToPoint = false);

// A weight or density as the build reads it: empty, "n/a" or a number ("," read as ".").
bool readableNumber(std::string_view text);
// A level as the build reads it: a whole number.
bool readableLevel(std::string_view text);
// The hint of a row whose weight `value` is no number and taken as missing: it begins with the
// missing-parameter hint, so that it keeps a part of weight "0" from the none-volume hint too.
std::string missingValueHint(std::string_view value);

// The deepest level a record may tell. Real product structures stay far below it; the Multi Level
// view writes a dot per level before every row's level, into the grid and forcompare.dat, so a
// deeper one would only fill memory and disk with dots.
inline constexpr long long kMaxLevel = 256;
// Throws ConversionError naming the first record line (counted from 1, the BOM name being line
// 1) whose level is a whole number above kMaxLevel. A level that is no whole number is left to the
// steps that read it.
void refuseTooDeepLevels(const LineList& records);

// Part hints, product weights from the deepest level up, and the lasting none-volume hint of
// zero-weight products in `buffer` (`DoProductWeightClick`).
void productWeights(BomGrid& grid, Lines& buffer, BuildProgress* progress = nullptr);

// Counts in parent and overall, weights times count, the list rewritten from the grid and the
// instances of one entry in one parent merged (`GetQuantityClick`). Of `lines` only line 0 is
// read: the other lines are the grid's rows.
void quantities(BomGrid& grid, Lines& lines, BuildProgress* progress = nullptr);

// Removes every record line that carries a none-volume hint ("#0>").
void removeNoneVolume(Lines& lines);

// One line per distinct part or product, products first; fills the grid from it
// (`DoQuantityBOMClick`).
void singleLevelList(BomGrid& grid, Lines& lines);

// The build's path through the steps above on its working rows, with the same results: fill them
// from the record list (WorkingRows::fill), productWeights, quantities (the rows then are the
// merged list as fillGrid reads it), removeNoneVolume when asked, then fillResult and either
// fillGrid (Multi Level) or singleLevelList with the working list's line 0 (Single Level). These
// two consume the rows, which are empty afterwards: their memory goes back while the grid grows.
void productWeights(WorkingRows& rows, Lines& buffer, BuildProgress* progress = nullptr,
                    ChangedRecords* changed = nullptr);
// The same with the record list of a session.
void productWeights(WorkingRows& rows, LineList& buffer, BuildProgress* progress = nullptr,
                    ChangedRecords* changed = nullptr);
void quantities(WorkingRows& rows, BuildProgress* progress = nullptr);
// Right after WorkingRows::fill from `records`: a weight that is no number (readableNumber) is
// taken as missing, a part weight as "n/a" and a product weight as empty, and the row of a part
// gets missingValueHint with the value as its record holds it; the record list keeps its text.
void takeUnreadableWeightsAsMissing(WorkingRows& rows, LinesView records);
void removeNoneVolume(WorkingRows& rows);
FillResult fillResult(const WorkingRows& rows);
// fillGrid writes each name and level as cleanNames leaves them in the Multi Level view, so that
// the parts cut off take no room in the grid; cleanNames is then told that they are written so.
// `exportLines`: the lines of the export the rows come from. A tree of that many lines is at most
// that deep, so a deeper level is refused (ConversionError) instead of being shown as dots.
constexpr size_t kAnyExportLines = size_t(-1);
void fillGrid(BomGrid& grid, WorkingRows& rows, size_t exportLines = kAnyExportLines);
void singleLevelList(BomGrid& grid, WorkingRows& rows, const std::string& line0);

// Plain names, level dots, top quantity, densities in one unit (`CleanNameClick`). `namesCut`:
// the names are plain and the levels dotted already, and both are left as they are.
void cleanNames(BomGrid& grid, View view, bool namesCut = false,
                size_t exportLines = kAnyExportLines);
// A density in the unit the grid shows: a value below 0.1 is read as given per cubic millimetre
// and shown times 1000.
double shownDensity(double density);
// A row's name as cleanNames leaves it: the beginning of `name`.
std::string_view shownName(std::string_view name, std::string_view tagTail, View view);

// Names of mirrored rows turned into their right-hand variants (`Tessa45erClick`).
void leftRightRules(BomGrid& grid);
// The name a mirrored row shows; `name` unchanged when no rule matches.
std::string rightHandName(const std::string& name);

// The Taldor edition's mirror-flag fix-up on the record list (`Tessa3erClick`). True when a
// record changed.
bool taldorFixup(Lines& lines, const PartNumberRules& rules,
                 ChangedRecords* changedRecords = nullptr);
bool taldorFixup(LineList& lines, const PartNumberRules& rules,
                 ChangedRecords* changedRecords = nullptr);

// Mirrors the whole product: every record's mirror flag toggled (line 0 left alone). The list's
// text is compacted afterwards when the old text has grown large: no view of it may be held.
void toggleMirrorFlags(Lines& lines);
void toggleMirrorFlags(LineList& lines);
// The BOM title after mirroring (without its leading blank): "+4" and "+5" at characters 9 and 10
// follow the mirror flag of the top product.
std::string mirroredTitle(const std::string& title, bool topMirrored);

// The lines of forcompare.dat: every cell of a row followed by ";".
Lines forCompareLines(const BomGrid& grid);
// One of them, appended to `line`.
void appendForCompareLine(const BomGrid& grid, size_t row, std::string& line);
// The encoding they are written in: Windows-1252 while every cell fits, else UTF-8 with its mark,
// so that a compare reads back the text the grid holds.
TextEncoding forCompareEncoding(const BomGrid& grid);
// Writes them to `file` as they are made, without a list of them.
bool writeForCompare(const std::filesystem::path& file, const BomGrid& grid, std::string* error);

// Rows that share a part number with another row, products left out (`DoVersionCheckClick`).
struct VersionConflicts {
    std::vector<std::string> names;    // display names
    std::vector<std::string> rowKeys;  // at the same positions
    bool empty() const { return names.empty(); }
};
VersionConflicts findVersionConflicts(const Lines& forCompare, const PartNumberRules& rules);
// The version-check window's tidy-up after an edit (`RefreshList`): repeated names removed (the
// first stays), then every entry whose part number no other entry shares, each with its row key.
void refreshVersionConflicts(VersionConflicts& conflicts, const PartNumberRules& rules);

}  // namespace bom
