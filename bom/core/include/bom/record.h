#pragma once
// The bill-of-materials record (`BomRecord`): 13 ";"-separated fields and a tag tail, and the
// files of the BOM folder.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bom/text_file.h"

namespace bom {

constexpr int kFieldCount = 13;   // fields 0 to 12
constexpr int kCellCount = 14;    // the fields and the tag tail
constexpr int kTagTailCell = 13;  // hidden column of the grid

// Field numbers.
enum Field : int {
    FieldImage = 0,
    FieldLevel = 1,
    FieldQuantity = 2,
    FieldMirror = 3,
    FieldName = 4,
    FieldProductWeight = 5,
    FieldPartWeight = 6,
    FieldMaterial = 7,
    FieldDensity = 8,
    Field2D = 9,
    Field3D = 10,
    FieldComment = 11,
    FieldHint = 12,
};

inline constexpr std::string_view kProductTag = "[*P]";
inline constexpr std::string_view kRowIdTagStart = "[ROW-ID";
inline constexpr std::string_view kHiddenTag = "[~Hidden]";
inline constexpr std::string_view kRemovedTag = "[Removed]";
inline constexpr std::string_view kNeedRefreshTag = "[NeedRefresh]";
inline constexpr std::string_view kParentMarker = "*IP";
inline constexpr std::string_view kProductIdMarker = "[ZID";
inline constexpr std::string_view kNotAvailable = "n/a";
inline constexpr std::string_view kNoHint = " ";
inline constexpr std::string_view kNoneVolumeHint = "#0> None volume part";
inline constexpr std::string_view kMissingParameterHint = "#5> Missing Parameter";

// The 13 grid headers of the fields.
extern const std::array<std::string_view, kFieldCount> kHeaders;

using Cells = std::array<std::string, kCellCount>;

// Fields 0 to 12 (`GetFieldSep`) and the tag tail (`TailFromField13`) of a record.
Cells splitRecord(std::string_view record);
// The same into existing cells (their storage is reused); with `commaToPoint` every "," of the
// record is read as ".".
void splitRecordInto(std::string_view record, Cells& cells, bool commaToPoint = false);
// Where the cells of a record lie in its text (the rule of splitRecord, as positions).
struct CellSpan {
    size_t offset = 0, size = 0;
};
using CellSpans = std::array<CellSpan, kCellCount>;
void recordCellSpans(std::string_view record, CellSpans& spans);
// Cells joined by ";" (the record form).
std::string joinCells(const Cells& cells);

// The row key: from "[ROW-ID" up to and including the next "]"; without "[ROW-ID" the search
// runs from the first character; empty when no "]" follows.
std::string GetRowIdTag(std::string_view text);

// Calls fn with every "[ROW-ID...]" tag of a text (each up to and including its "]").
template <class Fn>
void forEachRowKey(std::string_view text, Fn fn) {
    for (size_t at = text.find(kRowIdTagStart); at != std::string_view::npos;
         at = text.find(kRowIdTagStart, at + 1)) {
        size_t end = text.find(']', at);
        if (end == std::string_view::npos) break;
        fn(text.substr(at, end - at + 1));
    }
}

// The record of a row key: the last record line (from 1 on; line 0 is the BOM name) that
// contains it; 0 when none does, and for a key that is no "[ROW-ID<n>]" tag. Every record
// operation finds its record here (RecordIndex::lineOfRowKey gives the same answer from its index).
size_t recordLineOfRowKey(LinesView records, std::string_view rowKey);

// The tag tail as the record's text after the ";" that ends field 12; empty when the record has
// fewer fields.
std::string_view tagTailOf(std::string_view record);

// Field `index` of a ";" record as GetFieldSep gives it (empty when the record has fewer
// fields), without copying.
std::string_view fieldView(std::string_view record, int index);

// The own name: the text of a name before "*IP"; empty when it has none.
std::string_view ownName(std::string_view name);
// The text before the last "." (the whole text when it has none).
std::string_view beforeLastDot(std::string_view text);

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
inline bool isProductTail(std::string_view tagTail) {
    return contains(tagTail, kProductTag);
}

// File names of the BOM folder.
namespace files {
inline constexpr const char* kExport = "Strukton.dat";
inline constexpr const char* kDate = "date.vzk";
inline constexpr const char* kCreator = "creator.vzk";
inline constexpr const char* kCustomerId = "customerid.vzk";
inline constexpr const char* kNotLocked = "BOMNotLocked.vzk";
inline constexpr const char* kVersionMismatch = "versionmissmatch.vzk";
inline constexpr const char* kForCompare = "forcompare.dat";
inline constexpr const char* kImageNames = "ImageListe.txt";
inline constexpr const char* kImageCache = "ImageListe.img";
}  // namespace files

// Reads an export file. Fails only when the file cannot be read; an empty file gives an empty
// list (the build reports it). Lines after the BOM name that hold nothing but blanks are no
// records and are left out.
bool readExportFile(const std::filesystem::path& file, TextLineList& lines, std::string* error);
bool writeExportFile(const std::filesystem::path& file, const TextLineList& lines,
                     std::string* error);
// The same lines as strings.
bool readExportFile(const std::filesystem::path& file, TextLines& lines, std::string* error);
bool writeExportFile(const std::filesystem::path& file, const TextLines& lines, std::string* error);

// A marker file's value is its whole text as read, without trimming. False when absent.
bool readMarker(const std::filesystem::path& file, std::string& value);

}  // namespace bom
