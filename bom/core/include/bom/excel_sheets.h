#pragma once
// The BOM as spreadsheets: the BOM sheet, the comment list, the assembly flowchart, the compare
// report and the part matrix, each written call by call into a workbook of the spreadsheet layer.
// The callers create the application object, show the dialogs and report the layer's
// AutomationError; everything here throws it on to them.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bom/family.h"
#include "bom/grid.h"
#include "bom/steps.h"
#include "platform/excel.h"

namespace bom {

inline constexpr const char* kExcelError = "Errors occurred while transfer data to Excel!";
// When no program opens the workbook that was written to `file`.
std::string notOpenedMessage(const std::string& file);
// The file the data run leaves for the flowchart, in the temporary folder.
inline constexpr const char* kFlowchartData = "tmp.xlsx";

// The thumbnails of the BOM by their picture names, encoded once each when first placed.
class SheetPictures {
public:
    // names: the picture names ("<image key>.jpg", "<image key>_M.jpg") in thumbnail order;
    // encode: the picture file bytes of thumbnail `index`; noPicture: the bytes of the picture of
    // a row without one.
    SheetPictures(std::vector<std::string> names, std::function<std::string(int index)> encode,
                  std::string noPicture);

    // The row's picture: "<key>.jpg" ("<key>_M.jpg" for a mirrored row), else "<key>_M.jpg",
    // else the no-picture picture. A mirrored row never takes the plain picture.
    const platform::excel::EncodedPicture& forRow(const std::string& imageKey,
                                                  const std::string& mirrorFlag);
    // The picture of exactly that name, else the no-picture picture.
    const platform::excel::EncodedPicture& named(const std::string& name);
    // Encoded pictures kept so far (the no-picture one not counted).
    size_t encodedCount() const { return encoded_.size(); }

private:
    std::map<std::string, int> index_;
    std::function<std::string(int)> encode_;
    std::map<int, platform::excel::EncodedPicture> encoded_;
    platform::excel::EncodedPicture noPicture_;
};

// The BOM sheet: the interactive run (tool button, menu, Struktonview) formats the sheet for the
// user; the data run writes it plain into "<temp folder>/tmp.xlsx" for the flowchart and quits.
enum class BomSheetRun { Interactive, Data };

struct BomSheetInput {
    const BomGrid* grid = nullptr;
    View view = View::MultiLevel;
    std::string modelName;     // the BOM title, begins with a blank
    std::string creationDate;  // the header's creation date text
    std::string creator;
    std::string customerId;  // the edition word
    std::filesystem::path bomFolder;
    bool struktonview = false;
    SheetPictures* pictures = nullptr;
};

struct SheetFeedback {
    BuildProgress* progress = nullptr;
    // A message for the user that does not end the export ("Missing Logo -> ...").
    std::function<void(const std::string&)> message;
};

// Steps 4 to 15 of the export into a new workbook of `excel` (made visible for an interactive
// run when `showWhileWriting`). The data run saves and quits; the interactive one leaves the
// workbook to the caller, who shows it.
void writeBomSheet(platform::excel::Application& excel, const BomSheetInput& input, BomSheetRun run,
                   bool showWhileWriting, const SheetFeedback& feedback);

// The labels of a part comment file that the comment list shows, in their columns 2 to 5.
extern const std::vector<std::string> kCommentLabels;
// The values of the labelled lines of a comment file's lines: a later line with the same label
// wins; the blank after a label is skipped, any other character is kept.
std::vector<std::string> commentListValues(const std::vector<std::string>& lines);

// The comment list: one row per grid row with its display name and the labelled comment lines
// of "<BOM folder>/<image key>.txt".
void writeCommentList(platform::excel::Application& excel, const BomGrid& grid,
                      const std::filesystem::path& bomFolder);

// The flowchart of the assembly that the data run left in the temporary folder, drawn into a new
// visible workbook.
void writeAssemblyFlowchart(platform::excel::Application& excel);

// ---- the compare report ----

struct CompareReportRow {
    std::string name, quantity, material;
    std::string marks;  // the row's entry of the status list ("[quantity][name]", ...)
};

struct CompareReportInput {
    std::string bomTitle, creationDate;      // the main window's BOM
    std::string comparedName, comparedDate;  // the BOM it was compared with
    std::vector<CompareReportRow> rows;      // as the compare grid shows them (filter applied)
};

// The phrases of the marks in the fixed order, joined by ", ".
std::string compareDescription(const std::string& marks);
void writeCompareReport(platform::excel::Application& excel, const CompareReportInput& input);

// ---- the part matrix ----

struct PartMatrixInput {
    // The header tables of the family BOM, one entry per table column.
    std::vector<std::string> titles;       // " Family Member <k>", ..., " Total Amount"
    std::vector<std::string> topPictures;  // image keys of the members' top products
    std::vector<std::string> partNumbers;  // the members' top-product part numbers
    std::vector<std::string> amounts;
    std::vector<std::string> topProducts;  // one record per member: field 5 is its weight
    bool topProductWeights = true;
    // The matrix rows: column 0 the image key, column 1 the name, then the quantities.
    std::vector<std::vector<std::string>> rows;
    // The compare lines of the current BOM: row k's own line is line k + 1.
    std::vector<std::string> compareLines;
    std::vector<std::string> members;  // the member lines for the heading
    std::string customerId;
    SheetPictures* pictures = nullptr;
};

void writePartMatrix(platform::excel::Application& excel, const PartMatrixInput& input);

// The part matrix of a family BOM; the caller sets `pictures` (from its ImageListAktuell).
PartMatrixInput partMatrixInput(const FamilyBom& family);

}  // namespace bom
