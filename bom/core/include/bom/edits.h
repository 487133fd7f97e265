#pragma once
// Edits of the open BOM between builds: a part's values on every use of the part, per-part file
// flags, removing, hiding and merging records, and the record value editor. Each works on the
// record list and the grid of the last build; the next "Update BOM" carries the changes into
// quantities, weights and names, the next save into the container.
//
// A row finds its record through `recordLineOfRowKey`. A part's records are those whose own name
// (field 4 before "*IP") equals the part's, under any parent and in both mirror states. Grid rows
// follow through the row keys of the records that changed.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bom/build.h"
#include "bom/companions.h"

namespace bom {

inline constexpr std::string_view kModifiedHint = "#10> Modified";
inline constexpr const char* kRecordNotFound = "Bauteil wurde nicht gefunden - Interner Fehler!";

// What an edit changed.
struct EditResult {
    bool found = false;                // the row's record exists
    std::vector<std::string> rowKeys;  // of the records changed or deleted
    std::vector<size_t> gridRows;      // the grid rows that were marked
};

// The lines of the records of the part whose record is `anchorLine`. A record without "*IP" in
// its name is a part of its own.
std::vector<size_t> recordsOfPart(LinesView records, size_t anchorLine);

// The record of a grid row (0 when none).
size_t recordLineOfRow(const BomSession& session, size_t row);

// ---- part values ("Modify Values") ----

// Text typed into a field of a record: every ";" becomes "_".
std::string recordText(std::string_view typed);
// A new part name: as recordText, and every "+5+" becomes "+4+".
std::string partNameText(std::string_view typed);

// Each sets the value(s) in every record of the row's part and "#10> Modified" as its hint; the
// grid rows of those records get the same cells, the hint and "[NeedRefresh]".
EditResult renamePart(BomSession& session, size_t row, const std::string& newName);
EditResult setPartMaterial(BomSession& session, size_t row, const std::string& material);
EditResult setPartMirrorFlag(BomSession& session, size_t row, const std::string& flag);
EditResult setPartWeightDensity(BomSession& session, size_t row, const std::string& weight,
                                const std::string& density);

// The mirror toggle of a row: the new flag and whether to ask first or refuse.
struct MirrorPlan {
    enum Step { Change, Ask, Refuse } step = Change;
    std::string newFlag;  // "X" or empty
    std::string count;    // the in-parent quantity named in the question
};
MirrorPlan planMirrorToggle(const BomGrid& grid, size_t row, View view);

// The weight dialog: its start values, and the two computations between weight and density.
struct WeightDialogValues {
    std::string weight, density, volume = "0";
    bool noWeight = false;
};
WeightDialogValues weightDialogStart(std::string_view weightCell, std::string_view densityCell);
// weight / density; nothing when either is no number or the density is 0.
std::optional<std::string> volumeFor(std::string_view weight, std::string_view density);
// Round(density x volume x 100) / 100; nothing when either is no number.
std::optional<std::string> weightFor(std::string_view density, std::string_view volume);
// Apply's check: the weight ("n/a" allowed) and the density read as numbers. The dialog's Apply
// is refused otherwise, and so is the edit.
bool weightDensityValid(std::string_view weight, std::string_view density);

// ---- per-part files and their flags ----

// "<folder>/<image key><suffix>"; empty for an image key that would lead out of the folder.
std::filesystem::path partFile(const std::filesystem::path& folder, std::string_view imageKey,
                               std::string_view suffix);
// Copies `source` over the part's file.
bool replacePartFile(const std::filesystem::path& folder, std::string_view imageKey,
                     std::string_view suffix, const std::filesystem::path& source,
                     std::string* error);
// Deletes the part's file (a link or an empty folder of that name too); a missing file is no
// failure.
bool deletePartFile(const std::filesystem::path& folder, std::string_view imageKey,
                    std::string_view suffix, std::string* error);

// Field 9 (2D), 10 (3D) or 11 (C) := value in every record of the row's part and in their grid
// rows.
EditResult setPartFileFlag(BomSession& session, size_t row, Field field, const std::string& value);

// ---- removing and hiding ----

struct RemovePlan {
    enum Step { NotFound, AskOne, RefuseSingleLevel, ChooseOneOrAll } step = NotFound;
    std::string shortName;  // the name before "*IP"
    std::string count;      // the overall count
};
RemovePlan planRemovePart(const BomSession& session, size_t row);
// Deletes the row's record.
EditResult removeRecordOfRow(BomSession& session, size_t row);
// Deletes every record whose whole name equals the row's record's ("<name>*IP<parent>").
EditResult removeAllOfName(BomSession& session, size_t row);

// Adds "[~Hidden]" to the row's record, or removes every "[~Hidden]" (any letter case) when it
// holds one; the grid row's tag tail follows.
EditResult toggleHidden(BomSession& session, size_t row);

// Records without volume: hint "#0>", or a part of weight exactly "0" whose hint is neither
// "#2>" nor "#5> Missing Parameter".
struct NoneVolumeEntry {
    std::string name;  // the own name, a product's instance number cut off
    std::string rowKey;
};
std::vector<NoneVolumeEntry> noneVolumeEntries(LinesView records);
// Deletes every record holding one of the row keys; their grid rows get "[Removed]".
EditResult deleteRecordsWithKeys(BomSession& session, const std::vector<std::string>& rowKeys);

// ---- the record value editor ----

struct ValueList {
    long gridPos = -1;
    long listPos = -1;  // -1: no record holds the row key
    std::array<std::string, kFieldCount> fields;
    std::string tail;  // everything after the ";" that ends field 12
};
// Reads the record of the grid row (the last line holding its row key).
ValueList readValues(const BomSession& session, size_t gridRow);
// The message about the first box whose text the build cannot read as it must: the level a
// whole number, the weights and the density a number, "n/a" or empty. None when all can be read.
std::optional<std::string> unreadableValue(const ValueList& values);
// Writes the boxes back over line `listPos`: fields 0 to 12 with every ";" made "_", each
// followed by ";", then the tail as it stands. False when listPos names no record, or (with the
// message in *refused) when a box holds what the build cannot read.
bool writeValues(BomSession& session, const ValueList& values, std::string* refused = nullptr);

// ---- values a build cannot read ----

// A weight in a record that the build cannot read as a number: the record's part weight, or the
// product weight of a part record (a product's is the sum the build makes).
struct UnreadableValue {
    size_t line = 0;
    std::string rowKey, name;  // the record's row key and own name
    Field field = FieldPartWeight;
    std::string value;  // as the record holds it
};
std::vector<UnreadableValue> unreadableValues(LinesView records);
// The message at open: each record named, with its value, and what happens with them.
std::string unreadableValuesMessage(const std::vector<UnreadableValue>& values);

// ---- merging a product into one part ----

struct MergePlan {
    enum Step { NotFound, AskViewSwitch, SubProduct, Offer } step = NotFound;
    std::vector<std::string> names;      // the child parts, each once
    std::vector<std::string> rowKeys;    // of the child records, in record order
    std::vector<std::string> densities;  // of the child records
    std::string productName, newName, newMaterial, newWeight, newDensity;
};
MergePlan planMerge(const BomSession& session, size_t row);

struct MergeValues {
    std::string name, material, weight, density;  // as typed
};
// Continue's check: the weight ("n/a" allowed) and the density read as numbers.
bool mergeValuesValid(const MergeValues& typed);
// The product's record becomes a part with the new values; the child records are deleted and
// their grid rows marked "[Removed]". Nothing changes (found false) when the values are not
// valid.
EditResult applyMerge(BomSession& session, size_t row, const MergeValues& values,
                      const std::vector<std::string>& childKeys);

// The name without its extension: the text from its last "." on, unless a "\" or ":" follows it.
std::string withoutExtension(std::string_view name);

// ---- 3D data of a row ----

struct ViewerStart {
    enum Kind { Program, Open, Message } kind = Program;
    std::filesystem::path target;  // the program, or the file to open
    std::vector<std::string> arguments;
    std::string text, title;  // of a message
    bool warning = false;     // a message's icon: warning, else information
};
// What "Show 3D data" starts for the row, in order. `associated` tells whether a program is
// associated with an extension ("stl", "3dxml", ...).
std::vector<ViewerStart> plan3DView(const std::filesystem::path& folder, const ViewerPaths& viewers,
                                    const Cells& row, const ValueList& values,
                                    const std::function<bool(std::string_view)>& associated);

}  // namespace bom
