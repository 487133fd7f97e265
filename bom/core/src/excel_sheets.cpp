// The BOM sheet, the comment list and the flowchart, in the order of calls that the spreadsheet
// expects from us (each call may fail and end the export with what was written so far).

#include "bom/excel_sheets.h"

#include <algorithm>
#include <cstdlib>

#include "bom/part_number.h"
#include "bom/record.h"
#include "bom/text_file.h"
#include "platform/temp_folder.h"

namespace bom {

namespace x = platform::excel;

std::string notOpenedMessage(const std::string& file) {
    return "No program opens Excel workbooks on this computer. The workbook was written to:\n\n" +
           file;
}

// Each file name is stored with its position in the list, and that position is what encode_ later
// receives. The encoder is only kept here; no picture is encoded until a sheet first asks for it.
SheetPictures::SheetPictures(std::vector<std::string> names,
                             std::function<std::string(int index)> encode, std::string noPicture)
    : encode_(std::move(encode)), noPicture_{std::move(noPicture)} {
    // The first of equal names wins, as a search of the list from its top does.
    for (size_t i = 0; i < names.size(); ++i)
        index_.emplace(std::move(names[i]), static_cast<int>(i));
}

const x::EncodedPicture& SheetPictures::forRow(const std::string& imageKey,
                                               const std::string& mirrorFlag) {
    // The row's own picture comes first, with "_M.jpg" as the fallback. For the key "12" and the
    // flag "X" only "12_M.jpg" is looked up; for another flag "12.jpg" is tried, then "12_M.jpg".
    // If neither is listed, named() hands out the placeholder picture.
    const std::string own = imageKey + (mirrorFlag == "X" ? "_M.jpg" : ".jpg");
    return named(index_.count(own) ? own : imageKey + "_M.jpg");
}

const x::EncodedPicture& SheetPictures::named(const std::string& name) {
    const auto it = index_.find(name);
    if (it == index_.end() || !encode_) return noPicture_;
    // The cache is keyed by list position, so a picture that several rows share is encoded once
    // and the same object is handed out again. Names outside the list never reach this point.
    auto [picture, added] = encoded_.try_emplace(it->second);
    if (added) picture->second.bytes = encode_(it->second);
    return picture->second;
}

namespace {

// The sheet is filled with these 17 columns, and sheet column c has the title kTitles[c - 1]. The
// fixed column numbers in writeBomSheet refer to this full layout until columns are deleted near
// its end.
constexpr int kColumns = 17;
constexpr int kGrey = 16;

const char* const kTitles[kColumns] = {
    "Image",     "Level",       "Qty.",    "Qty. tot.", "M",         "Design #",
    "Revision",  "Design Name", "SA",      "Variant",   "Wt. assy.", "Wt. part",
    "total Wt.", "Material",    "Density", "Comment",   "Hint"};

void thinGrey(x::Borders edge) {
    edge.setWeight(x::xlThin);
    edge.setColorIndex(kGrey);
    edge.setLineStyle(x::xlContinuous);
}

// Gives the whole text when the separator does not occur: "120 (40)" cut at " (" gives "120", and
// "120" stays "120".
std::string before(const std::string& text, const std::string& separator) {
    const size_t at = text.find(separator);
    return at == std::string::npos ? text : text.substr(0, at);
}

// The text between the first "(" and the next ")", or the whole text.
std::string inParentheses(const std::string& text) {
    const size_t open = text.find('(');
    if (open == std::string::npos) return text;
    const size_t close = text.find(')', open + 1);
    if (close == std::string::npos) return text;
    return text.substr(open + 1, close - open - 1);
}

// The comment file's lines without the empty ones, one cell of several lines; empty when the
// row has no comment or its file is missing.
std::string commentText(const std::filesystem::path& bomFolder, const Cells& row) {
    std::string flag = row[FieldComment];
    // The flag is compared in upper case, so "x" counts as "X" here. The mirror flag in
    // SheetPictures::forRow is compared as it stands.
    std::transform(flag.begin(), flag.end(), flag.begin(), ::toupper);
    if (flag != "X") return {};
    const auto file = bomFolder / (row[FieldImage] + ".txt");
    std::error_code ec;
    // The error_code form keeps a missing file or folder from throwing; it simply counts as no
    // comment.
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    CommentLines lines;
    std::string error;
    // A comment file that exists but cannot be read is treated differently from a missing one: the
    // exception ends the export.
    if (!readCommentLines(file, lines, &error)) throw x::AutomationError(error);
    std::string text;
    for (const std::string& line : lines.lines) {
        if (line.empty()) continue;
        // The line break goes between lines only, so the cell does not end in an empty line.
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

void step(const SheetFeedback& feedback) {
    if (feedback.progress) feedback.progress->advance();
}

// Identifiers (part numbers, names, variants, materials) are written as text: "0815" stays
// "0815", "1.4300" stays "1.4300", where a value typed into a cell would become a number. The
// leading "'" keeps a typed value as text, as in Excel.
void setText(x::Range cell, const std::string& text) {
    // An empty text is written without the apostrophe, so the cell gets no text prefix.
    cell.setValue(text.empty() ? text : "'" + text);
}

// A name cut up for the sheets by the part-number rules. A name without a part number is shown
// whole as the name: the rules would leave it no name and take a version from its letters.
struct SheetName {
    // sheetName fills these by position, and all four are strings, so a changed order here would
    // still compile but put values into the wrong columns.
    std::string number, version, name, variant;
};
SheetName sheetName(const PartNumberRules& rules, std::string_view name) {
    std::string number = rules.GetPartNumber(name);
    if (number.empty()) return {{}, {}, std::string(name), {}};
    return {std::move(number), rules.GetPartVersion(name), rules.GetPartName(name),
            rules.GetPartVariant(name)};
}

}  // namespace

// Builds the sheet in stages that depend on their order: title row, one row for each grid row,
// formatting, three rows inserted on top, column deletions, logos, filter. An interactive run
// formats the sheet and leaves the workbook open; a data run skips most formatting, saves the
// workbook to the temporary folder and quits Excel.
void writeBomSheet(x::Application& excel, const BomSheetInput& input, BomSheetRun run,
                   bool showWhileWriting, const SheetFeedback& feedback) {
    const bool interactive = run == BomSheetRun::Interactive;
    const bool singleLevel = input.view == View::SingleLevel;
    const BomGrid& grid = *input.grid;
    const PartNumberRules rules(input.customerId);
    BuildProgress* progress = feedback.progress;
    if (progress)
        progress->show(" Writing Excel sheet. Please wait...", static_cast<int>(grid.rowCount()));

    excel.setVisible(interactive && showWhileWriting);
    // With alerts off Excel takes the default answer to its own questions, so the saveAs at the
    // end replaces an existing file without a dialog.
    excel.setDisplayAlerts(false);
    excel.workbooks().add();
    // Workbooks and sheets are counted from 1. The first workbook is the one just added only if
    // this Excel instance had none open before.
    x::Worksheet& sheet = excel.workbook(1).worksheet(1);

    for (int c = 1; c <= kColumns; ++c)
        sheet.cells(1, c).setValue(kTitles[c - 1]);
    // A single-level list later loses the columns "Level", "Qty." and "M", so the total quantity
    // in column 4 is the one that stays and takes over the plain title.
    if (singleLevel) sheet.cells(1, 4).setValue("Qty.");
    step(feedback);
    sheet.rows(1).setRowHeight(36);
    sheet.columns(1).setColumnWidth(18.5);

    if (interactive) {
        for (int c = 1; c <= kColumns; ++c)
            thinGrey(sheet.cells(1, c).borders(x::xlEdgeRight));
        sheet.rows(1).font().setBold(true);
        for (int c = 1; c <= kColumns; ++c) {
            sheet.columns(c).setVerticalAlignment(x::xlCenter);
            sheet.columns(c).setHorizontalAlignment(x::xlCenter);
        }
        // These are columns with longer texts: design number, name, material, comment and hint.
        // They are set after the loop above, which would otherwise centre them again.
        for (int c : {6, 8, 14, 16, 17})
            sheet.columns(c).setHorizontalAlignment(x::xlLeft);
    }

    step(feedback);
    for (size_t i = 0; i < grid.rowCount(); ++i) {
        const Cells row = grid.row(i);
        // Grid row 0 goes to sheet row 2, below the titles. The three rows inserted later move it
        // to row 5, so this number holds only until then.
        const int r = static_cast<int>(i) + 2;
        if (interactive && row[kTagTailCell].find(kProductTag) != std::string::npos)
            sheet.rows(r).font().setBold(true);
        sheet.rows(r).setRowHeight(75);

        if (input.pictures) {
            // The top follows from the row heights of 36 and 75 points. Row i starts at 36 + 75 *
            // i, and the formula gives 5 points more: for i = 0 the picture starts at 41 and,
            // being 66 high, ends at 107, before the next row at 111. A changed row height needs a
            // changed formula.
            x::Shape shape =
                sheet.addPicture(input.pictures->forRow(row[FieldImage], row[FieldMirror]), false,
                                 true, 5, 75.0 * (static_cast<double>(i) + 1) - 34, 82, 66);
            // The picture must move with its cells, since three rows are still to be inserted
            // above it.
            shape.setPlacement(x::xlMoveAndSize);
        }

        if (i >= 1) sheet.cells(r, 2).setNumberFormat(".1");
        // A quantity "2/6" is split into 2 for column 3 and 6 for column 4. Without a slash, "4"
        // goes to column 4 and column 3 stays empty. The first row gets no total quantity in
        // either case.
        const std::string& quantity = row[FieldQuantity];
        const size_t slash = quantity.find('/');
        const std::string& name = row[FieldName];
        sheet.cells(r, 2).setValue(row[FieldLevel]);
        sheet.cells(r, 3).setValue(slash == std::string::npos ? std::string()
                                                              : quantity.substr(0, slash));
        sheet.cells(r, 4).setValue(i == 0                       ? std::string()
                                   : slash == std::string::npos ? quantity
                                                                : quantity.substr(slash + 1));
        sheet.cells(r, 5).setValue(row[FieldMirror]);
        SheetName parts = sheetName(rules, name);
        setText(sheet.cells(r, 6), parts.number);
        // Underscores become spaces in the name only; the number, the variant and the version are
        // written as the rules return them.
        std::replace(parts.name.begin(), parts.name.end(), '_', ' ');
        setText(sheet.cells(r, 8), parts.name);
        setText(sheet.cells(r, 10), parts.variant);
        sheet.cells(r, 11).setValue(row[FieldProductWeight]);
        // The weight field can hold two values: "120 (40)" gives 40 in column 12 and 120 in column
        // 13. Without parentheses both columns show the whole text.
        sheet.cells(r, 12).setValue(inParentheses(row[FieldPartWeight]));
        sheet.cells(r, 13).setValue(before(row[FieldPartWeight], " ("));
        setText(sheet.cells(r, 14), row[FieldMaterial]);
        sheet.cells(r, 15).setValue(row[FieldDensity]);
        sheet.cells(r, 17).setValue(row[FieldHint]);

        const std::string& version = parts.version;
        // The revision is shown by edition. Two editions enter it as a typed value and pad it by
        // number format, so 3 appears as 03 with "00" and as 003 with "000". Zephorn keeps it as
        // text, so it appears just as the part-number rules return it.
        switch (rules.edition()) {
            case Edition::Velmora:
                sheet.columns(7).setNumberFormat("00");
                sheet.cells(r, 7).setValue(version);
                break;
            case Edition::Zephorn:
                sheet.cells(r, 7).setValue("'" + version);
                break;
            case Edition::Default:
                sheet.cells(r, 7).setNumberFormat("000");
                sheet.cells(r, 7).setValue(version);
                break;
        }
        setText(sheet.cells(r, 16), commentText(input.bomFolder, row));

        if (interactive) {
            // For sheet row 5 the frame is "B5:P5". It leaves out the first and last columns,
            // which get their top and bottom edges from the loop below.
            const std::string rowText = std::to_string(r);
            sheet.range("B" + rowText + ":P" + rowText)
                .borderAround(x::xlContinuous, x::xlThin, kGrey);
            for (int c = 1; c <= kColumns; ++c)
                thinGrey(sheet.cells(r, c).borders(x::xlEdgeRight));
            for (int c : {1, kColumns}) {
                thinGrey(sheet.cells(r, c).borders(x::xlEdgeTop));
                thinGrey(sheet.cells(r, c).borders(x::xlEdgeBottom));
            }
        }
        step(feedback);
        if (progress) progress->processEvents();
    }

    if (interactive) {
        // The progress display starts again with the column count, as the row count it was given
        // first is used up by now.
        if (progress) progress->show(" Formating table. Please wait...", kColumns);
        // Column 1 is left out because it holds pictures and has its width set above. Fitting
        // comes before the creator line is written to column 14, so that line does not widen the
        // material or density column.
        for (int c = 2; c <= kColumns; ++c) {
            sheet.columns(c).entireColumn().autoFit();
            step(feedback);
        }
        // Column 9, "SA", gets a title but no values, and it is removed here. Columns 10 to 17
        // move to 9 to 16, so this has to follow all the writing and fitting that uses the full
        // layout. A data run keeps the column.
        sheet.columns(9).select();
        excel.selection().deleteCells();
        // Excel freezes what lies above the selection, so selecting row 2 keeps the title row in
        // view.
        sheet.rows(2).select();
        excel.setFreezePanes(true);
    }

    sheet.cells(1, 1).select();
    // Each insertion pushes the table down by one: the titles go from row 1 to row 4 and the first
    // part from row 2 to row 5. Code below this point must use the new row numbers.
    for (int n = 0; n < 3; ++n)
        excel.selection().entireRow().insert();
    sheet.cells(2, 1).setValue(
        x::CellValue::ofText("Source: " + input.modelName + " -" + input.creationDate));
    sheet.cells(1, 14).setValue(x::CellValue::ofText("Creator: " + input.creator));

    if (interactive) {
        step(feedback);
        sheet.cells(1, 1).setValue(input.struktonview ? "Struktonview" : "Strukton");
        sheet.cells(1, 1).font().setBold(true);
        sheet.cells(1, 1).font().setSize(16);
        sheet.cells(1, 1).setHorizontalAlignment(x::xlLeft);
        sheet.cells(2, 1).setHorizontalAlignment(x::xlLeft);
        sheet.cells(2, 1).font().setBold(true);
        sheet.cells(1, 14).setHorizontalAlignment(x::xlLeft);
    }

    if (singleLevel) {
        // Each deletion moves the rest to the left, hence the repeated 2. "Level" goes first, then
        // "Qty.", which has moved to column 2. The total quantity is then column 2 and "M" is
        // column 3, which goes last.
        sheet.columns(2).deleteCells();
        sheet.columns(2).deleteCells();
        sheet.columns(3).deleteCells();
        sheet.cells(1, 1).select();
    }

    // The logos go in once the columns are final: a picture sizes with its cells, and the
    // columns deleted under it would shrink it.
    if (interactive && editionFor(input.customerId) == Edition::Velmora && !input.struktonview) {
        // The logos take the place of the title text written to this cell above.
        sheet.cells(1, 1).setValue(x::CellValue());
        const struct {
            const char* file;
            double left;
        } logos[] = {{"logo1.bmp", 5}, {"logo2.bmp", 280}};
        for (const auto& logo : logos) {
            const auto file = input.bomFolder / logo.file;
            std::error_code ec;
            if (!std::filesystem::exists(file, ec) && feedback.message)
                feedback.message("Missing Logo -> " + file.string());
            // The row must hold a logo that starts 5 points down and is 32 high, so it needs at
            // least 37 points.
            sheet.rows(1).setRowHeight(40);
            // A missing logo fails here and ends the export.
            sheet.addPicture(file, false, true, logo.left, 5, 190, 32);
        }
    }
    // Row 4 is the title row after the three insertions; the filter needs a cell in it.
    sheet.cells(4, 1).autoFilter();
    step(feedback);

    // The data run hands its result on as a file, under the fixed name kFlowchartData. After
    // quit() the caller can no longer use this Excel instance.
    if (run == BomSheetRun::Data) {
        std::string error;
        const auto temp = platform::tempFolder(&error);
        if (temp.empty()) throw x::AutomationError("no temporary folder: " + error);
        x::Workbook& book = excel.workbook(1);
        // Passing the workbook's own format keeps the type Excel gave the new workbook.
        book.saveAs(temp / kFlowchartData, book.fileFormat());
        excel.quit();
    }
}

// The position of a label decides its column in writeCommentList: label k fills column k + 2. A
// label added or moved here needs the same change in the titles and column loops there.
const std::vector<std::string> kCommentLabels = {
    "Revision:", "Definition:", "Nomenclature:", "Description:"};

// Gives one value for each label, empty when no line holds it. "Revision: 04" gives "04". The
// label may stand anywhere in a line, and when several lines hold the same label the last one
// wins.
std::vector<std::string> commentListValues(const std::vector<std::string>& lines) {
    std::vector<std::string> values(kCommentLabels.size());
    for (const std::string& line : lines)
        for (size_t k = 0; k < kCommentLabels.size(); ++k) {
            const size_t at = line.find(kCommentLabels[k]);
            if (at == std::string::npos) continue;
            size_t from = at + kCommentLabels[k].size();
            // One blank after the label is dropped and further blanks stay. The size check covers
            // a label that ends its line, which gives an empty value.
            if (from < line.size() && line[from] == ' ') ++from;
            values[k] = line.substr(from);
        }
    return values;
}

// Writes one row for each grid row, with or without a comment file. The comment flag that
// commentText asks for plays no part here; the file alone decides.
void writeCommentList(x::Application& excel, const BomGrid& grid,
                      const std::filesystem::path& bomFolder) {
    excel.setVisible(true);
    excel.setDisplayAlerts(false);
    excel.workbooks().add();
    x::Worksheet& sheet = excel.workbook(1).worksheet(1);
    const char* const titles[] = {"Benennung", "Revision", "Definition", "Nomenclature",
                                  "Description"};
    for (int c = 1; c <= 5; ++c)
        sheet.cells(1, c).setValue(titles[c - 1]);
    sheet.rows(1).font().setBold(true);
    // The comment values are texts as written: a revision "04" is not the number 4.
    for (int c = 2; c <= 5; ++c)
        sheet.columns(c).setNumberFormat("@");
    for (size_t i = 0; i < grid.rowCount(); ++i) {
        const Cells row = grid.row(i);
        const int r = static_cast<int>(i) + 2;
        setText(sheet.cells(r, 1), row[FieldName]);
        const auto file = bomFolder / (row[FieldImage] + ".txt");
        std::error_code ec;
        // A row without a comment file keeps its name in column 1 and stays otherwise empty. An
        // unreadable file still ends the list with an exception.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        CommentLines lines;
        std::string error;
        if (!readCommentLines(file, lines, &error)) throw x::AutomationError(error);
        const auto values = commentListValues(lines.lines);
        for (size_t k = 0; k < values.size(); ++k)
            if (!values[k].empty()) sheet.cells(r, static_cast<int>(k) + 2).setValue(values[k]);
    }
    for (int c = 1; c <= 5; ++c)
        sheet.columns(c).entireColumn().autoFit();
}

void writeAssemblyFlowchart(x::Application& excel) {
    excel.setVisible(true);
    excel.setDisplayAlerts(false);
    excel.workbooks().add();
    // Runs a macro by its name. Nothing here opens a workbook that contains it, so it must already
    // be available in this Excel instance.
    excel.run("Flowchart");
}

// ---- the compare report ----

std::string compareDescription(const std::string& marks) {
    // The order of this table sets the order of the phrases, whatever the order of the marks:
    // "[name][quantity]" gives "Different Quantity, Version/Name Change". Marks that are not
    // listed add nothing. Each phrase needs its final ", ", since only the last one is cut off.
    static const std::pair<const char*, const char*> phrases[] = {
        {"[quantity]", "Different Quantity, "},
        {"[material]", "Material Change, "},
        {"[changed]", "3D Change, "},
        {"[name]", "Version/Name Change, "},
        {"[added]", "New Part, "},
        {"[deleted]", "Part Removed, "},
        {"[variant]", "Version Missmatch, "}};
    std::string text;
    for (const auto& [mark, phrase] : phrases)
        if (marks.find(mark) != std::string::npos) text += phrase;
    if (text.ends_with(", ")) text.resize(text.size() - 2);
    return text;
}

// The layout is fixed: report title in row 1, the two compared lists in rows 3 and 4, column
// titles in row 6 and the results from row 7 on.
void writeCompareReport(x::Application& excel, const CompareReportInput& input) {
    excel.setVisible(true);
    excel.setDisplayAlerts(false);
    excel.workbooks().add();
    x::Worksheet& sheet = excel.workbook(1).worksheet(1);

    sheet.cells(1, 1).setValue("Tessa - Compare BOM Report");
    sheet.cells(1, 1).font().setBold(true);
    sheet.cells(1, 1).font().setSize(16);
    sheet.cells(3, 1).setValue("Compare:");
    sheet.cells(3, 1).font().setBold(true);
    sheet.cells(3, 2).setValue(x::CellValue::ofText(input.bomTitle + " -" + input.creationDate));
    sheet.cells(4, 1).setValue("With:");
    sheet.cells(4, 1).font().setBold(true);
    sheet.cells(4, 2).setValue(
        x::CellValue::ofText(input.comparedName + " -" + input.comparedDate));
    const char* const titles[] = {"Result", "Part/Product", "New/Old Quantity", "New/Old Material",
                                  "Result Description"};
    for (int c = 1; c <= 5; ++c) {
        x::Range title = sheet.cells(6, c);
        title.setValue(titles[c - 1]);
        title.font().setItalic(true);
        title.font().setBold(true);
        title.interior().setColorIndex(15);
    }

    for (size_t r = 0; r < input.rows.size(); ++r) {
        const CompareReportRow& row = input.rows[r];
        const int line = static_cast<int>(r) + 7;
        setText(sheet.cells(line, 2), row.name);
        // The quantity "new/old" stays text ("3/2" is no date).
        sheet.cells(line, 3).setNumberFormat("@");
        sheet.cells(line, 3).setHorizontalAlignment(x::xlCenter);
        sheet.cells(line, 3).setValue(row.quantity);
        setText(sheet.cells(line, 4), row.material);
        x::Range result = sheet.cells(line, 1);
        result.font().setBold(true);
        result.setHorizontalAlignment(x::xlCenter);
        // A single "[" is enough to count as a difference, so a row with only an unknown mark
        // shows "<>" and an empty description.
        if (row.marks.find('[') != std::string::npos) {
            sheet.cells(line, 5).setValue(compareDescription(row.marks));
            // The variant mark outranks the others: a row marked "[quantity][variant]" shows "!",
            // while its description still names both differences.
            const bool variant = row.marks.find("[variant]") != std::string::npos;
            result.setValue(variant ? "!" : "<>");
            result.font().setColorIndex(variant ? 3 : 5);
        } else {
            result.setValue("=");
            result.font().setColorIndex(4);
        }
    }
    // Column 1 is left out, as fitting it would stretch it to the long report title in its first
    // cell.
    for (int c = 2; c <= 5; ++c)
        sheet.columns().columns(c).entireColumn().autoFit();
}

// ---- the part matrix ----

void writePartMatrix(x::Application& excel, const PartMatrixInput& input) {
    // The table is first built from row 1: product titles in row 1, pictures in 2, column titles
    // in 3, weights in 4, amounts in 5 and parts from 6 on. The heading and member rows are
    // inserted above it at the very end, so the row numbers until then are those of this layout.
    const PartNumberRules rules(input.customerId);
    excel.setVisible(true);
    excel.setDisplayAlerts(false);
    excel.workbooks().add();
    const std::string version = excel.version();
    // The main version is compared as a number, since "9" would come after "10" as text. "11.0"
    // gives 11 and the offset 63; "9.0" gives 9 and 56. A version that does not start with digits
    // counts as 0.
    const double pictureOffset = std::atoi(before(version, ".").c_str()) >= 10 ? 63 : 56;
    x::Worksheet& sheet = excel.workbook(1).worksheet(1);

    const int titleColumns = static_cast<int>(input.titles.size());
    for (int c = 1; c <= titleColumns + 5; ++c)
        sheet.columns(c).setColumnWidth(18.5);
    const char* const titles[] = {"Part Image", "Part Number", "Rev.",  "Name",
                                  "Vari.",      "Material",    "Weight"};
    for (int c = 1; c <= 7; ++c) {
        sheet.cells(3, c).setValue(titles[c - 1]);
        sheet.cells(3, c).font().setBold(true);
    }
    sheet.cells(4, 1).setValue("Product Weight:");
    sheet.cells(5, 1).setValue("Amount:");
    // The matrix has seven fixed columns, and its product columns begin at the third entry of each
    // input list. Entry 3 therefore goes to column 8, entry 4 to column 9; the first two entries
    // are not used here. The part numbers and amounts below are placed by the same c + 5.
    for (int c = 3; c <= titleColumns; ++c) {
        sheet.cells(1, c + 5).setValue(input.titles[static_cast<size_t>(c - 1)]);
        sheet.cells(1, c + 5).font().setBold(true);
    }
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= titleColumns + 5; ++c)
            thinGrey(sheet.cells(r, c).borders(x::xlEdgeRight));

    for (size_t c = 1; c <= input.topPictures.size(); ++c) {
        sheet.rows(2).setRowHeight(75);
        const std::string& key = input.topPictures[c - 1];
        // An empty key still takes up its place, because the position comes from c and not from
        // the pictures drawn so far: the third entry starts at 101 * 3 + 420 = 723 even if the
        // second is empty.
        if (key.empty() || !input.pictures) continue;
        x::Shape shape = sheet.addPicture(input.pictures->named(key + ".jpg"), false, true,
                                          101.0 * static_cast<double>(c) + 420, 18, 82, 66);
        shape.setPlacement(x::xlMoveAndSize);
    }

    const int numberColumns = static_cast<int>(input.partNumbers.size());
    for (int c = 3; c <= numberColumns; ++c) {
        const int v = c + 5;
        const size_t at = static_cast<size_t>(c - 1);
        setText(sheet.cells(3, v), input.partNumbers[at]);
        sheet.cells(3, v).setHorizontalAlignment(x::xlCenter);
        // The last column gets no weight unless it is the only product column. With 5 part
        // numbers, columns 3 and 4 get the weights of top products 0 and 1 and column 5 gets none;
        // with 3, column 3 gets that of product 0.
        if (input.topProductWeights && (numberColumns == 3 || c < numberColumns)) {
            const size_t member = static_cast<size_t>(c - 3);
            const std::string weight = member < input.topProducts.size()
                                           ? splitRecord(input.topProducts[member])[5]
                                           : std::string();
            sheet.cells(4, v).setValue(weight + " g");
        }
        sheet.cells(4, v).setHorizontalAlignment(x::xlCenter);
        // Amounts share the index of the part numbers; when their list is shorter, the cell stays
        // empty.
        sheet.cells(5, v).setValue(at < input.amounts.size() ? input.amounts[at] : std::string());
        sheet.cells(5, v).setHorizontalAlignment(x::xlCenter);
    }

    // The widest row sets the width of the matrix. Shorter rows are filled up with empty texts by
    // cellOf, so the loops below need no length check of their own.
    size_t gridColumns = 0;
    for (const auto& row : input.rows)
        gridColumns = std::max(gridColumns, row.size());
    auto cellOf = [](const std::vector<std::string>& row, size_t column) {
        return column < row.size() ? row[column] : std::string();
    };
    // A value as typed into the cell (numbers become numbers), or an identifier kept as text.
    enum class As { Typed, Text };
    auto place = [&sheet](int row, int column, const std::string& text, int horizontal,
                          As as = As::Typed) {
        x::Range cell = sheet.cells(row, column);
        if (as == As::Text)
            setText(cell, text);
        else
            cell.setValue(text);
        cell.setHorizontalAlignment(horizontal);
        cell.setVerticalAlignment(x::xlCenter);
    };
    for (size_t k = 0; k < input.rows.size(); ++k) {
        const std::vector<std::string>& row = input.rows[k];
        const int r = static_cast<int>(k) + 1;
        const int line = r + 5;
        // One input row spreads over the sheet columns: entry 1 becomes the picture, entry 2 is
        // cut up into columns 2 to 7, and entry j from 3 on goes to column j + 5, below its
        // product title.
        for (size_t j = 1; j <= gridColumns; ++j) {
            if (j == 1) {
                sheet.rows(line).setRowHeight(75);
                if (input.pictures) {
                    x::Shape shape =
                        sheet.addPicture(input.pictures->forRow(cellOf(row, 0), ""), false, true, 5,
                                         75.0 * r + pictureOffset, 82, 66);
                    shape.setPlacement(x::xlMoveAndSize);
                }
            } else if (j == 2) {
                const std::string name = cellOf(row, 1);
                // A product without a part number stands whole in the matrix: "<name> (AY)+".
                const std::string_view whole = withoutProductMarker(name);
                // A shorter text from withoutProductMarker shows that the name carries the marker.
                // If it then has no part number, only the last character is dropped: "Frame (AY)+"
                // is shown as "Frame (AY)", which also makes the row bold below. Other names go
                // through the part-number rules.
                const SheetName parts =
                    whole.size() < name.size() && rules.GetPartNumber(whole).empty()
                        ? SheetName{{}, {}, name.substr(0, name.size() - 1), {}}
                        : sheetName(rules, name);
                place(line, 2, parts.number, x::xlLeft, As::Text);
                sheet.cells(line, 3).setNumberFormat("00");
                place(line, 3, parts.version, x::xlCenter);
                const size_t product = parts.name.find("(AY)");
                // The marker counts only after some text; a name that begins with "(AY)" does not
                // make the row bold.
                if (product != std::string::npos && product > 0)
                    sheet.rows(line).font().setBold(true);
                place(line, 4, parts.name, x::xlLeft, As::Text);
                place(line, 5, parts.variant, x::xlLeft, As::Text);
                // The row's own compare line, not the last one that holds its name.
                const Cells fields = k + 1 < input.compareLines.size()
                                         ? splitRecord(input.compareLines[k + 1])
                                         : Cells{};
                // Row k takes its fields from compare line k + 1, so the first compare line
                // belongs to no matrix row. The two lists must stay in the same order.
                place(line, 6, fields[FieldMaterial], x::xlLeft, As::Text);
                // The two weight fields are joined, then reduced to the part in parentheses unless
                // a "*" occurs: "120 (40)" becomes "40 g", while "120* (40)" stays whole as "120*
                // (40) g".
                std::string weight = fields[FieldProductWeight] + fields[FieldPartWeight];
                if (weight.find('*') == std::string::npos && weight.find('(') != std::string::npos)
                    weight = inParentheses(weight);
                place(line, 7, weight + " g", x::xlCenter);
            } else {
                place(line, static_cast<int>(j) + 5, cellOf(row, j - 1), x::xlCenter);
                sheet.cells(line, static_cast<int>(j) + 5).font().setBold(true);
            }
        }
        for (int c = 1; c <= static_cast<int>(gridColumns) + 7; ++c)
            for (int edge : {x::xlEdgeRight, x::xlEdgeTop, x::xlEdgeBottom})
                thinGrey(sheet.cells(r + 4, c).borders(edge));
    }

    sheet.cells(3, 1).autoFilter();
    // Fitting comes before the member names are written to column 2, so a long name does not widen
    // the part-number column. Column 1 keeps the width set for the pictures.
    for (int c = 2; c <= static_cast<int>(gridColumns) + 4; ++c)
        sheet.columns(c).entireColumn().autoFit();
    // Rows 1 to 4 lie above the selection and stay in view while the parts scroll.
    sheet.rows(5).select();
    excel.setFreezePanes(true);
    sheet.cells(1, 1).select();
    // Makes room for the heading, one row for each member and one blank row. With 3 members that
    // is 5 rows: heading in 1, members in 2 to 4, and the matrix starts at row 6.
    for (size_t n = 0; n < input.members.size() + 2; ++n)
        excel.selection().entireRow().insert();
    sheet.cells(1, 1).setValue("Tessa - Part Matrix");
    sheet.cells(1, 1).font().setBold(true);
    sheet.cells(1, 1).font().setSize(16);
    sheet.cells(1, 1).setHorizontalAlignment(x::xlLeft);
    for (size_t k = 1; k <= input.members.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        sheet.cells(r, 1).setValue("Matrix Member " + std::to_string(k) + ": ");
        sheet.cells(r, 1).setHorizontalAlignment(x::xlLeft);
        sheet.cells(r, 1).font().setBold(true);
        sheet.cells(r, 2).setValue(input.members[k - 1]);
    }
}

}  // namespace bom

namespace bom {

// Gathers the input of writePartMatrix from the family's grids and lists. The pictures are not
// filled in here, so the caller has to set them if the matrix is to show any.
PartMatrixInput partMatrixInput(const FamilyBom& family) {
    PartMatrixInput input;
    // StringGrid2 to StringGrid5 each supply only their first row. A grid without rows gives an
    // empty list, and writePartMatrix then leaves out what it would have drawn from it.
    auto firstRow = [](const GridTable& table) {
        return table.rows.empty() ? std::vector<std::string>() : table.rows.front();
    };
    input.titles = firstRow(family.StringGrid2);
    input.topPictures = firstRow(family.StringGrid3);
    input.partNumbers = firstRow(family.StringGrid4);
    input.amounts = firstRow(family.StringGrid5);
    input.topProducts = family.TopProdList;
    input.topProductWeights = family.TopProdWeights;
    input.rows = family.StringGrid1.rows;
    input.compareLines = family.ListBoxAktuell;
    input.members = family.ListBoxFamilyMember;
    input.customerId = family.customerId;
    return input;
}

}  // namespace bom
