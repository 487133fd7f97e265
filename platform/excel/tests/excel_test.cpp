/*
 * Checks the spreadsheet model in memory, in saved files and in the hand-over to a spreadsheet
 * program. Round-trip tests build a workbook, save it and compare what readBack gives, while files
 * that the writer would not produce are put together by workbookParts and writeParts. Tests of the
 * hand-over depend on state outside the objects: the scratch folder, the opener, the environment
 * and the registry. There the order of steps matters, since the latest workbook handed over is the
 * one that counts as running.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/excel.h"
#include "platform/image.h"
#include "platform/registry.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using namespace platform::excel;
using testing_support::Scratch;

namespace {

// Records what would have been opened with the spreadsheet program.
struct RecordingOpener {
    std::vector<std::filesystem::path> opened;
    // The opener keeps a pointer to this object, so the object must stay where it is and outlive
    // each hand-over made under it.
    RecordingOpener() {
        setOpener([this](const std::filesystem::path& file, std::string*) {
            opened.push_back(file);
            // True reports the file as opened, so the hand-over succeeds without starting a
            // program.
            return true;
        });
    }
    // Takes the opener away before the pointer it holds goes stale.
    ~RecordingOpener() { setOpener(nullptr); }
};

// The picture is 400 x 300 pixels in one colour. The dpi stored in the file decides its size in
// points: 150 dpi makes it 192 x 144, and 96 dpi makes it 300 x 225.
std::filesystem::path writePhoto(const Scratch& scratch, const std::string& name, double dpi) {
    using platform::image::Image;
    Image image = Image::filled(400, 300, 0xFF336699u);
    const auto file = scratch.path(name);
    EXPECT_TRUE(platform::image::writeJpegWithDpi(file, image, 80, dpi));
    return file;
}

// Hands one visible workbook over and returns its file.
std::filesystem::path handOver(const std::string& text) {
    auto excel = Application::create();
    // Only a visible instance hands its workbooks over; a hidden one releases nothing.
    excel->setVisible(true);
    excel->workbooks().add();
    excel->activeSheet().cells(1, 1).setValue(text);
    const auto files = excel->release();
    EXPECT_EQ(files.size(), 1u);
    // The check above does not stop the function, so an empty list still needs an answer.
    return files.empty() ? std::filesystem::path() : files[0];
}

// A workbook written part by part, each deflated as a spreadsheet program writes it: for files that
// no program of the suite writes.
using Parts = std::vector<std::pair<std::string, std::string>>;

// Packs the parts in the order given. Each entry is opened, written and closed before the next,
// and zipClose then writes the directory without which the archive cannot be read.
std::filesystem::path writeParts(const std::filesystem::path& file, const Parts& parts) {
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, data] : parts) {
        zip_fileinfo info{};
        // Deflated at level 9, which lets long repeats shrink to almost nothing; the bomb tests
        // need their files below 16 KiB.
        EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 9),
                  ZIP_OK);
        zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return file;
}

std::string repeat(const std::string& piece, size_t times) {
    std::string all;
    all.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        all += piece;
    return all;
}

// The parts of a workbook of `sheets` sheets that all show the sheet part `sheet`, with the shared
// strings `strings` (none when empty).
Parts workbookParts(const std::string& sheet, const std::string& strings = {}, int sheets = 1) {
    std::string names, relations;
    for (int i = 1; i <= sheets; ++i) {
        // Each sheet has a relationship of its own, but all of them point at the same sheet part,
        // so a reader that follows them reads that part once per sheet.
        const std::string id = "rId" + std::to_string(i);
        names += "<sheet name=\"S" + std::to_string(i) + "\" r:id=\"" + id + "\"/>";
        relations += "<Relationship Id=\"" + id + "\" Target=\"worksheets/sheet1.xml\"/>";
    }
    // The relationship is there even when no strings part is added, so such workbooks also check
    // that a missing part is tolerated.
    relations +=
        "<Relationship Id=\"rIdS\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // The sheet text is placed inside sheetData. A caller that needs other elements closes
    // sheetData first and opens it again at the end, as the tests with column formats and drawings
    // do.
    Parts parts = {
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + names + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships>" + relations + "</Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns:r=\"r\"><sheetData>" + sheet + "</sheetData></worksheet>"},
    };
    if (!strings.empty()) parts.emplace_back("xl/sharedStrings.xml", "<sst>" + strings + "</sst>");
    return parts;
}

// Rows of cells without addresses, each showing the first shared string.
std::string sharedStringRows(int rows, int columns) {
    // The cells have no r attribute, so the reader has to count positions: 7 rows of 9 columns
    // make 63 cells, the last in row 7, column 9.
    return repeat("<row>" + repeat("<c t=\"s\"><v>0</v></c>", size_t(columns)) + "</row>",
                  size_t(rows));
}

// A failed read is reported with its reason, and the workbook is returned all the same.
Workbook readBack(const std::filesystem::path& file) {
    Workbook book;
    std::string error;
    EXPECT_TRUE(readXlsx(file, book, &error)) << error;
    return book;
}

}  // namespace

// The cell's number format takes part in reading typed text: "12" is a number under "General" and
// text under "@". A leading apostrophe forces text and is dropped, and "7,85" stays text because
// only a point separates decimals.
TEST(ExcelValues, TextIsTakenAsExcelTakesTypedInput) {
    struct Case {
        const char* text;
        const char* format;
        CellValue expected;
    } cases[] = {
        {"12", "General", CellValue::ofNumber(12)},
        {"-7.85", "General", CellValue::ofNumber(-7.85)},
        {"1e3", "General", CellValue::ofNumber(1000)},
        {"01", "00", CellValue::ofNumber(1)},
        {"'01", "General", CellValue::ofText("01")},
        {"3/2", "@", CellValue::ofText("3/2")},
        {"12", "@", CellValue::ofText("12")},
        {"7,85", "General", CellValue::ofText("7,85")},
        {"=", "General", CellValue::ofText("=")},
        {"<>", "General", CellValue::ofText("<>")},
        {"abc", "General", CellValue::ofText("abc")},
        {"", "General", CellValue{}},
    };
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    for (const Case& c : cases) {
        Range cell = sheet.cells(1, 1);
        // The format comes first because setValue reads the text by it. All cases use one cell, so
        // this also replaces the format of the case before.
        cell.setNumberFormat(c.format);
        cell.setValue(c.text);
        EXPECT_EQ(cell.value(), c.expected) << c.text << " in " << c.format;
    }
    // 7.85 has no exact binary form; the text must still come out short, without trailing digits.
    EXPECT_EQ(CellValue::ofNumber(7.85).toString(), "7.85");
    EXPECT_EQ(CellValue::ofNumber(12).toString(), "12");
}

// Each call breaks one rule of the model and must throw. Calls just inside a limit stand next to
// those just outside it.
TEST(ExcelModel, RefusesWhatExcelRefuses) {
    Scratch scratch;
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    // Rows and columns count from 1, so 0 is refused, as is the first column past the last.
    EXPECT_THROW(sheet.cells(0, 1), AutomationError);
    EXPECT_THROW(sheet.cells(1, kMaxColumns + 1), AutomationError);
    EXPECT_THROW(sheet.range("B2:"), AutomationError);
    EXPECT_THROW(sheet.setName("a/b"), AutomationError);
    // A sheet name holds at most 31 characters, so 32 fail and 31 pass.
    EXPECT_THROW(sheet.setName(std::string(32, 'x')), AutomationError);
    EXPECT_NO_THROW(sheet.setName(std::string(31, 'x')));
    std::string umlauts;  // 31 characters, 62 bytes of UTF-8
    for (int i = 0; i < 31; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_NO_THROW(sheet.setName(umlauts));
    // One more letter makes 32 characters. The limit counts characters, not bytes, or the 62 bytes
    // before would have failed already.
    EXPECT_THROW(sheet.setName(umlauts + "x"), AutomationError);
    EXPECT_THROW(sheet.cells(1, 1).borders(5), AutomationError);
    EXPECT_THROW(sheet.cells(1, 1).setHorizontalAlignment(12345), AutomationError);
    // The palette ends at 56.
    EXPECT_THROW(sheet.cells(1, 1).font().setColorIndex(57), AutomationError);
    EXPECT_THROW(sheet.addPicture(scratch.path("missing.bmp"), false, true, 0, 0, 10, 10),
                 AutomationError);
    // This file exists but holds no picture, unlike the missing one above; both must be refused.
    const auto text = scratch.write("not-a-picture.bmp", "hello");
    EXPECT_THROW(sheet.addPicture(text, false, true, 0, 0, 10, 10), AutomationError);
    // A single cell cannot be inserted; the other tests insert whole rows.
    EXPECT_THROW(sheet.cells(1, 1).insert(), AutomationError);
    EXPECT_THROW(book.saveAs(scratch.path("x.xls"), 56), AutomationError);
    EXPECT_THROW(book.saveAs(scratch.path("no/such/folder/x.xlsx")), AutomationError);
}

// Row tops and the cells at points stay right while heights change out of order and rows come
// and go.
TEST(ExcelModel, RowTopsFollowHeightsAndInsertedRows) {
    Worksheet sheet("s");
    // Adds up the heights of the rows above, which is slow but plainly right, as the measure for
    // rowTop.
    auto naiveTop = [&](int row) {
        double top = 0;
        for (int r = 1; r < row; ++r)
            top += sheet.rowHeight(r);
        return top;
    };
    // Compares each row's top with the plain sum, then looks the row up by a point in its middle,
    // away from the borders where rounding could tip the answer. A row of height 0 has no point
    // inside it, so only its top is checked. Going to row 40 covers rows whose height was never
    // set.
    auto check = [&](const char* when) {
        for (int row = 1; row <= 40; ++row) {
            const double top = naiveTop(row);
            EXPECT_DOUBLE_EQ(sheet.rowTop(row), top) << when << " row " << row;
            if (sheet.rowHeight(row) > 0) {
                const Anchor at = sheet.anchorAt(0, top + sheet.rowHeight(row) / 2);
                EXPECT_EQ(at.row, row) << when;
                EXPECT_DOUBLE_EQ(at.rowOffset, sheet.rowHeight(row) / 2) << when;
            }
        }
    };
    for (int row = 2; row <= 30; row += 2)
        sheet.setRowHeight(row, 75);
    check("appended");
    // These changes lie above rows whose tops were already asked for, and they come out of order,
    // so a stored top that was not renewed would show.
    sheet.setRowHeight(5, 0);
    sheet.setRowHeight(3, 36);
    sheet.setRowHeight(20, 10);
    check("changed above");
    // Two inserted rows push the heights down by two: the hidden row 5 becomes row 7 and the 10
    // point row 20 becomes row 22.
    sheet.rows(1).insert();
    sheet.rows(1).insert();
    check("inserted");
    // Takes out the hidden row, now row 7, and the two after it, so a row of height 0, one of 75
    // and a standard one vanish together.
    sheet.range("A7:A9").entireRow().deleteCells();
    check("deleted");
    EXPECT_EQ(sheet.anchorAt(0, naiveTop(36) + 1).row, 36);
}

// A cell where a formatted row and a formatted column cross gets the settings of both, whichever
// was formatted first. The cell is made only when its value is set, so it has to take up both
// then.
TEST(ExcelModel, FormattedRowMeetsFormattedColumn) {
    auto excel = Application::create();
    excel->workbooks().add();
    Worksheet& sheet = excel->activeSheet();
    sheet.columns(3).setNumberFormat("00");
    sheet.columns(3).setHorizontalAlignment(xlCenter);
    sheet.rows(2).font().setBold(true);
    sheet.cells(2, 3).setValue("1");
    const Style& crossing = sheet.cell(2, 3)->style;
    EXPECT_EQ(crossing.numberFormat, "00");
    EXPECT_EQ(crossing.horizontalAlignment, xlCenter);
    EXPECT_TRUE(crossing.bold);
    // The other way round: a column formatted after the row.
    sheet.columns(5).setNumberFormat("@");
    // The column's "@" must already apply while the value is read, or "12" would become a number.
    sheet.cells(2, 5).setValue("12");
    EXPECT_EQ(sheet.cell(2, 5)->value, CellValue::ofText("12"));
    EXPECT_TRUE(sheet.cell(2, 5)->style.bold);
    // Elsewhere each keeps its own.
    sheet.cells(3, 3).setValue("1");
    EXPECT_FALSE(sheet.cell(3, 3)->style.bold);
    sheet.cells(2, 4).setValue("1");
    EXPECT_EQ(sheet.cell(2, 4)->style.numberFormat, "General");
}

// Cells with equal styles share one style object, which is why addresses are compared here and not
// only values. A change to one cell must move that cell to another style and leave the shared one
// alone.
TEST(ExcelModel, CellsShareEqualStylesAndChangeAlone) {
    auto excel = Application::create();
    excel->workbooks().add();
    Worksheet& sheet = excel->activeSheet();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            sheet.cells(r, c).setValue(r * 10 + c);
    // The values are 10 times the row plus the column, so A1 holds 11 and B3 holds 32.
    sheet.range("A1:B3").font().setBold(true);
    const Cell* a1 = sheet.cell(1, 1);
    const Cell* b3 = sheet.cell(3, 2);
    EXPECT_EQ(&a1->style, &b3->style);  // one style held for both

    // A change of one cell leaves the others as they were; the cell stays where it was, with its
    // value.
    sheet.cells(1, 1).interior().setColorIndex(6);
    sheet.cells(1, 1).borders(xlEdgeTop).setWeight(xlMedium);
    // Same address: restyling did not replace the cell, so the pointers taken above still hold.
    EXPECT_EQ(sheet.cell(1, 1), a1);
    EXPECT_EQ(a1->value, CellValue::ofNumber(11));
    EXPECT_EQ(a1->style.interiorColorIndex, 6);
    EXPECT_TRUE(a1->style.bold);
    EXPECT_EQ(a1->style.top.weight, xlMedium);
    EXPECT_EQ(b3->style.interiorColorIndex, xlColorIndexNone);
    EXPECT_FALSE(b3->style.top.visible());
    // The same change elsewhere gives the same style.
    sheet.cells(3, 2).interior().setColorIndex(6);
    sheet.cells(3, 2).borders(xlEdgeTop).setWeight(xlMedium);
    // Both cells reached this style through separate steps, yet end at one object again.
    EXPECT_EQ(&a1->style, &b3->style);
    // Moved rows and columns keep their cells' values and styles.
    sheet.rows(1).insert();
    sheet.columns(1).deleteCells();
    ASSERT_NE(sheet.cell(4, 1), nullptr);
    EXPECT_EQ(sheet.cell(4, 1)->value, CellValue::ofNumber(32));
    EXPECT_EQ(sheet.cell(4, 1)->style.interiorColorIndex, 6);
    // Only one column of values is left, with 32 as its last.
    EXPECT_EQ(sheet.lastCell(), std::make_pair(4, 1));
}

// A picture may come from a file or from bytes in memory, and both ways must give the same stored
// picture, in the model and after saving.
TEST(ExcelFile, PictureFromBytesIsTheFileInMemory) {
    Scratch scratch;
    const auto photo = writePhoto(scratch, "photo.jpg", 150);
    std::ifstream in(photo, std::ios::binary);
    const EncodedPicture encoded{
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
    auto excel = Application::create();
    excel->workbooks().add();
    Worksheet& sheet = excel->activeSheet();
    const Shape fromFile = sheet.addPicture(photo, false, true, 5, 41, 82, 66);
    // A width and height of -1 ask for the picture's own size, worked out from its pixels and dpi:
    // 400 x 72 / 150 = 192 points.
    const Shape fromBytes = sheet.addPicture(encoded, false, true, 5, 116, -1, -1);
    EXPECT_EQ(fromBytes.picture().bytes, fromFile.picture().bytes);
    EXPECT_EQ(fromBytes.picture().format, "jpeg");
    // 400 x 300 pixels at 150 dpi.
    EXPECT_DOUBLE_EQ(fromBytes.picture().width, 192);
    EXPECT_DOUBLE_EQ(fromBytes.picture().height, 144);
    EXPECT_THROW(sheet.addPicture(EncodedPicture{"hello"}, false, true, 0, 0, 10, 10),
                 AutomationError);
    // The second argument asks for a link to the file, and bytes in memory have no file to link
    // to.
    EXPECT_THROW(sheet.addPicture(encoded, true, true, 0, 0, 10, 10), AutomationError);
    // The two refused calls left no picture behind.
    EXPECT_EQ(sheet.pictures().size(), 2u);

    const auto file = scratch.path("book.xlsx");
    excel->workbook(1).saveAs(file);
    excel->quit();
    Workbook back = readBack(file);
    ASSERT_EQ(back.worksheet(1).pictures().size(), 2u);
    // The picture is stored byte for byte and not encoded anew.
    EXPECT_EQ(back.worksheet(1).pictures()[1].bytes, encoded.bytes);
}

// Goes through the calls of a typical report in one workbook, then checks that text, styles,
// sizes, panes, filter and pictures all survive the file.
TEST(ExcelFile, WorkbookBuiltCallByCallReadsBack) {
    Scratch scratch;
    const auto photo = writePhoto(scratch, "temp.jpg", 150);
    auto excel = Application::create();
    excel->setDisplayAlerts(false);
    excel->workbooks().add();
    Worksheet& sheet = excel->workbook(1).worksheet(1);
    sheet.setName("Materials");

    sheet.cells(1, 1).setValue("Report");
    sheet.cells(1, 1).font().setBold(true);
    sheet.cells(1, 1).font().setSize(16);
    for (int c = 1; c <= 3; ++c) {
        Range title = sheet.cells(3, c);
        title.setValue(std::vector<const char*>{"Image", "Qty.", "Revision"}[c - 1]);
        title.font().setItalic(true);
        title.font().setBold(true);
        title.interior().setColorIndex(15);
        // Weight, colour and line style are set one after the other, and none of the three may
        // undo the others; all are checked after reading back.
        title.borders(xlEdgeRight).setWeight(xlThin);
        title.borders(xlEdgeRight).setColorIndex(16);
        title.borders(xlEdgeRight).setLineStyle(xlContinuous);
    }
    sheet.rows(4).setRowHeight(75);
    sheet.columns(1).setColumnWidth(18.5);
    Range quantity = sheet.cells(4, 2);
    // Must come before the value, or "3/2" might not be kept as typed.
    quantity.setNumberFormat("@");
    quantity.setHorizontalAlignment(xlCenter);
    quantity.setValue("3/2");
    sheet.columns(3).setNumberFormat("00");
    // The cell takes "00" from its column, so the typed "1" is the number 1 with that format.
    // Colouring its font afterwards must not lose the format.
    sheet.cells(4, 3).setValue("1");
    sheet.cells(4, 3).font().setColorIndex(3);
    sheet.cells(5, 2).setValue(2.5);
    // Only the outline gets a line: both cells at top and bottom, B5 at the left and C5 at the
    // right, with nothing between them.
    sheet.range("B5:C5").borderAround(xlContinuous, xlThin, 16);
    // The top is 86 points: 45 for the three rows above and 41 within row 4, which is why the
    // picture is expected to start in row 4.
    Shape picture = sheet.addPicture(photo, false, true, 5, 75 - 34 + 45, 82, 66);
    picture.setPlacement(xlMoveAndSize);
    // A bitmap at its own size: 40 x 20 pixels are 30 x 15 points.
    const auto bitmap = scratch.path("temp.bmp");
    ASSERT_TRUE(
        platform::image::writeBmp(bitmap, platform::image::Image::filled(40, 20, 0xFFFF0000u)));
    sheet.addPicture(bitmap, false, true, 300, 10, -1, -1);
    // Called on one cell, the filter spreads over the filled block around it, A3:C5. The title in
    // row 1 stays out because row 2 is empty.
    sheet.cells(3, 1).autoFilter();
    // Freezing goes by the selection: with the whole of row 4 selected, the three rows above are
    // frozen and no column is.
    sheet.rows(4).select();
    excel->setFreezePanes(true);
    sheet.cells(1, 1).select();

    const auto file = scratch.path("book.xlsx");
    excel->workbook(1).saveAs(file, excel->workbook(1).fileFormat());
    excel->quit();

    Workbook book = readBack(file);
    ASSERT_EQ(book.worksheetCount(), 1);
    const Worksheet& back = book.worksheet(1);
    EXPECT_EQ(back.name(), "Materials");
    ASSERT_NE(back.cell(1, 1), nullptr);
    EXPECT_EQ(back.cell(1, 1)->value, CellValue::ofText("Report"));
    EXPECT_TRUE(back.cell(1, 1)->style.bold);
    EXPECT_EQ(back.cell(1, 1)->style.fontSize, 16);
    const Cell* title = back.cell(3, 2);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->style.bold);
    EXPECT_TRUE(title->style.italic);
    EXPECT_EQ(title->style.interiorColorIndex, 15);
    EXPECT_EQ(title->style.right.lineStyle, xlContinuous);
    EXPECT_EQ(title->style.right.weight, xlThin);
    EXPECT_EQ(title->style.right.colorIndex, 16);
    // The line on this side belongs to the neighbour's right edge and must not be read as this
    // cell's own.
    EXPECT_FALSE(title->style.left.visible());

    EXPECT_EQ(back.cell(4, 2)->value, CellValue::ofText("3/2"));
    EXPECT_EQ(back.cell(4, 2)->style.numberFormat, "@");
    EXPECT_EQ(back.cell(4, 2)->style.horizontalAlignment, xlCenter);
    EXPECT_EQ(back.cell(4, 3)->value, CellValue::ofNumber(1));
    EXPECT_EQ(back.cell(4, 3)->style.numberFormat, "00");
    EXPECT_EQ(back.cell(4, 3)->style.fontColorIndex, 3);
    EXPECT_EQ(back.cell(5, 2)->value, CellValue::ofNumber(2.5));
    for (int c : {2, 3}) {
        EXPECT_TRUE(back.cell(5, c)->style.top.visible()) << c;
        EXPECT_TRUE(back.cell(5, c)->style.bottom.visible()) << c;
    }
    EXPECT_TRUE(back.cell(5, 2)->style.left.visible());
    // No line between the two cells of the outline.
    EXPECT_FALSE(back.cell(5, 2)->style.right.visible());
    EXPECT_TRUE(back.cell(5, 3)->style.right.visible());

    EXPECT_EQ(back.frozenRows(), 3);
    EXPECT_EQ(back.frozenColumns(), 0);
    ASSERT_TRUE(back.autoFilter());
    EXPECT_EQ(address(*back.autoFilter()), "A3:C5");
    // Widths are converted on the way into the file and back, so they return only nearly equal,
    // while row heights are exact.
    EXPECT_NEAR(back.columnWidth(1), 18.5, 0.1);
    EXPECT_DOUBLE_EQ(back.rowHeight(4), 75);

    ASSERT_EQ(back.pictures().size(), 2u);
    const Picture& read = back.pictures()[0];
    EXPECT_EQ(read.placement, xlMoveAndSize);
    EXPECT_EQ(read.format, "jpeg");
    EXPECT_EQ(read.from.row, 4);
    EXPECT_EQ(read.from.column, 1);
    const auto rect = back.pictureRect(read);
    // The writer rounds offsets to whole pixels of 0.75 points, so the rectangle may differ by
    // less than one point.
    EXPECT_NEAR(rect.left, 5, 1);
    EXPECT_NEAR(rect.top, 86, 1);
    EXPECT_NEAR(rect.width, 82, 1);
    EXPECT_NEAR(rect.height, 66, 1);
    const Picture& bmp = back.pictures()[1];
    // The bitmap is kept as a bitmap, not turned into another format.
    EXPECT_EQ(bmp.format, "bmp");
    const auto bmpRect = back.pictureRect(bmp);
    EXPECT_NEAR(bmpRect.left, 300, 1);
    EXPECT_NEAR(bmpRect.top, 10, 1);
    EXPECT_NEAR(bmpRect.width, 30, 1);
    EXPECT_NEAR(bmpRect.height, 15, 1);
}

// Inserting rows has to move everything that is tied to row numbers: cells, heights, pictures,
// frozen rows and the filter. Each is set up first, then compared after the insertions and once
// more after saving.
TEST(ExcelModel, RowInsertMovesLaterRowsPicturesPanesAndFilter) {
    Scratch scratch;
    const auto photo = writePhoto(scratch, "p.jpg", 96);
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    for (int r = 1; r <= 6; ++r)
        sheet.cells(r, 1).setValue("row " + std::to_string(r));
    sheet.cells(4, 1).font().setBold(true);
    sheet.rows(4).setRowHeight(75);
    // Four points below the top of row 4 and 66 high, the picture ends at 70 of the row's 75
    // points and so lies wholly within it.
    Shape picture = sheet.addPicture(photo, false, true, 5, sheet.rowTop(4) + 4, 82, 66);
    picture.setPlacement(xlMoveAndSize);
    sheet.cells(2, 1).autoFilter();
    sheet.rows(2).select();
    sheet.freezePanes(1, 0);
    // Taken before the insertions as the measure for the move; it is a copy, so later changes do
    // not reach it.
    const auto before = sheet.pictureRect(sheet.pictures()[0]);

    // Three rows above everything: the titles move down, the frozen rows grow with them.
    sheet.cells(1, 1).select();
    for (int i = 0; i < 3; ++i)
        sheet.selection().entireRow().insert();
    EXPECT_EQ(sheet.cell(4, 1)->value, CellValue::ofText("row 1"));
    // Inserted rows hold no cells at all, so the lookup gives null and not an empty cell.
    EXPECT_EQ(sheet.cell(1, 1), nullptr);
    EXPECT_TRUE(sheet.cell(7, 1)->style.bold);
    EXPECT_DOUBLE_EQ(sheet.rowHeight(7), 75);
    // The height of 75 went with its row to row 7, and the row now at 4 has the standard one.
    EXPECT_DOUBLE_EQ(sheet.rowHeight(4), kStandardRowHeight);
    // The insertion lies within the frozen part, so the one frozen row becomes four.
    EXPECT_EQ(sheet.frozenRows(), 4);
    EXPECT_EQ(address(*sheet.autoFilter()), "A4:A9");
    const auto after = sheet.pictureRect(sheet.pictures()[0]);
    EXPECT_NEAR(after.top, before.top + 3 * kStandardRowHeight, 1e-9);
    EXPECT_NEAR(after.height, before.height, 1e-9);

    // A row inserted below the picture leaves it where it is.
    sheet.rows(9).insert();
    EXPECT_NEAR(sheet.pictureRect(sheet.pictures()[0]).top, after.top, 1e-9);
    EXPECT_EQ(sheet.cell(10, 1)->value, CellValue::ofText("row 6"));

    // The file holds the final layout.
    const auto file = scratch.path("moved.xlsx");
    book.saveAs(file);
    Workbook back = readBack(file);
    const Worksheet& read = back.worksheet(1);
    ASSERT_EQ(read.pictures().size(), 1u);
    EXPECT_EQ(read.pictures()[0].from.row, 7);
    EXPECT_NEAR(read.pictureRect(read.pictures()[0]).top, after.top, 1);
    EXPECT_EQ(read.frozenRows(), 4);
    EXPECT_EQ(address(*read.autoFilter()), "A4:A10");
}

// The placement decides what happens when a column under a picture changes: xlMoveAndSize
// stretches the picture with the cells, xlMove keeps its size. Both pictures start at the left
// edge of column 3.
TEST(ExcelModel, MoveAndSizePictureFollowsColumnWidthAndDeletedColumns) {
    Scratch scratch;
    const auto photo = writePhoto(scratch, "p.jpg", 96);
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    sheet.columns(2).setColumnWidth(10);
    Shape sized = sheet.addPicture(photo, false, true, sheet.columnLeft(3), 0, 60, 20);
    Shape moved = sheet.addPicture(photo, false, true, sheet.columnLeft(3), 30, 40, 20);
    moved.setPlacement(xlMove);
    sized.setPlacement(xlMoveAndSize);
    // An unknown placement is refused.
    EXPECT_THROW(sized.setPlacement(7), AutomationError);
    sheet.cells(1, 4).setValue("d");

    sheet.columns(3).setColumnWidth(20);  // the sized picture reaches into column 4: it grows
    EXPECT_GT(sheet.pictureRect(sheet.pictures()[0]).width, 60);
    EXPECT_DOUBLE_EQ(sheet.pictureRect(sheet.pictures()[1]).width, 40);

    // Deleting column 2 shifts all to its right by one: "d" goes from column 4 to 3, both pictures
    // from 3 to 2, and the width of 20 goes along with them.
    sheet.columns(2).select();
    sheet.selection().deleteCells();
    EXPECT_EQ(sheet.cell(1, 3)->value, CellValue::ofText("d"));
    EXPECT_EQ(sheet.pictures()[0].from.column, 2);
    EXPECT_EQ(sheet.pictures()[1].from.column, 2);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 20);
    EXPECT_NEAR(sheet.pictureRect(sheet.pictures()[1]).left, sheet.columnLeft(2), 1e-9);
}

// Compares widths with each other and with textWidth, not with fixed numbers, so the test holds
// whatever font measures are used.
TEST(ExcelModel, AutoFitWidensWithTextBoldAndSize) {
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    const char* texts[] = {"ab", "Design Name", "A much longer design name with words"};
    double previous = 0;
    for (int i = 0; i < 3; ++i) {
        sheet.cells(2, i + 1).setValue(texts[i]);
        sheet.columns(i + 1).entireColumn().autoFit();
        // Each text is longer than the one before and stands in a column of its own, so each
        // fitted width must exceed the last.
        EXPECT_GT(sheet.columnWidth(i + 1), previous) << texts[i];
        previous = sheet.columnWidth(i + 1);
    }
    // The column fits its longest cell, bold text needs more room, and a bigger font more still.
    sheet.cells(5, 1).setValue("Material");
    sheet.columns(1).autoFit();
    // Column 1 also holds "ab", so the longer "Material" is what sets the width from here on.
    const double plain = sheet.columnWidth(1);
    sheet.cells(5, 1).font().setBold(true);
    sheet.columns(1).autoFit();
    const double bold = sheet.columnWidth(1);
    sheet.cells(5, 1).font().setSize(16);
    sheet.columns(1).autoFit();
    EXPECT_GT(bold, plain);
    EXPECT_GT(sheet.columnWidth(1), bold);
    // The text fits: its width in points is below the column's.
    EXPECT_GT(columnWidthToPoints(plain), textWidth("Material", 11, false));
    // Numbers count as shown: "00" makes 1 two digits wide.
    sheet.columns(6).setNumberFormat("000000000000");
    // The value is 1 but shows as twelve digits, and the fit has to measure what is shown.
    sheet.cells(1, 6).setValue(1.0);
    sheet.columns(6).autoFit();
    EXPECT_GT(columnWidthToPoints(sheet.columnWidth(6)), textWidth("000000000000", 11, false));
    // An empty column goes back to the standard width.
    sheet.columns(9).setColumnWidth(40);
    sheet.columns(9).autoFit();
    EXPECT_DOUBLE_EQ(sheet.columnWidth(9), kStandardColumnWidth);
}

// A format on a whole row or column reaches cells that exist and cells made later, and it stops at
// that row or column.
TEST(ExcelModel, WholeRowAndColumnFormatsReachLaterCells) {
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    // This cell exists before its row is made bold; the one in column 5 is made after.
    sheet.cells(3, 2).setValue("before");
    sheet.rows(3).font().setBold(true);
    sheet.columns(7).setNumberFormat("00");
    sheet.cells(3, 5).setValue("after");
    sheet.cells(8, 7).setValue("5");
    EXPECT_TRUE(sheet.cells(3, 2).font().bold());
    EXPECT_TRUE(sheet.cells(3, 5).font().bold());
    EXPECT_FALSE(sheet.cells(4, 5).font().bold());
    EXPECT_EQ(sheet.cells(8, 7).numberFormat(), "00");
    EXPECT_EQ(sheet.cells(8, 7).value(), CellValue::ofNumber(5));
}

// Follows one workbook through its life: nothing running, handed over, attached to, and gone once
// its file is removed.
TEST(ExcelRunning, ReleaseHandsTheWorkbookOverAndAttachFindsIt) {
    Scratch scratch;
    RecordingOpener opener;
    EXPECT_FALSE(Application::runningWorkbook());
    EXPECT_THROW(Application::attachRunning(), AutomationError);

    // A hidden instance that is released leaves nothing behind.
    {
        auto hidden = Application::create();
        hidden->workbooks().add();
        EXPECT_TRUE(hidden->release().empty());
    }
    EXPECT_TRUE(opener.opened.empty());

    {
        auto excel = Application::create();
        excel->setVisible(true);
        excel->workbooks().add();
        excel->workbook(1).worksheet(1).cells(1, 1).setValue("Group");
        excel->workbook(1).worksheet(1).cells(1, 3).setValue("7.85");
    }  // released by its end, as a program that lets go of Excel
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(opener.opened[0]));
    EXPECT_EQ(opener.opened[0].parent_path(), scratch.temp() / "excel");
    ASSERT_TRUE(Application::runningWorkbook());
    // The workbook counted as running is the very file that was handed to the opener.
    EXPECT_EQ(*Application::runningWorkbook(), opener.opened[0]);

    auto running = Application::attachRunning();
    Worksheet& sheet = running->activeSheet();
    sheet.range("A1").select();
    EXPECT_EQ(sheet.cells(1, 1).value().toString(), "Group");
    // The typed "7.85" went through the file as a number and shows the same text again.
    EXPECT_EQ(sheet.cells(1, 3).value().toString(), "7.85");
    EXPECT_TRUE(sheet.cells(2, 1).value().empty());
    running.reset();
    EXPECT_EQ(opener.opened.size(), 1u);  // attaching hands nothing over again

    // Quit ends the instance without handing anything over; a file gone means none runs.
    {
        auto quitting = Application::create();
        quitting->setVisible(true);
        quitting->workbooks().add();
        quitting->quit();
        // After quit the instance can no longer be used.
        EXPECT_THROW(quitting->workbooks().add(), AutomationError);
    }
    EXPECT_EQ(opener.opened.size(), 1u);
    // Deletes the file as a user might; the record of a running workbook must not outlive it.
    std::filesystem::remove(opener.opened[0]);
    EXPECT_FALSE(Application::runningWorkbook());
}

// clearHandedOver deletes old files that were handed over, but spares those the user changed,
// still has open, or put there, and the one counted as running. The time is a parameter, so the
// test passes a later moment and need not wait.
TEST(ExcelRunning, HandedOverWorkbooksGoOnceOldUnlessTheUserKeepsThem) {
    Scratch scratch;
    RecordingOpener opener;
    const auto folder = scratch.temp() / "excel";
    // The four run in this order, so the last one is the running workbook. They follow each other
    // quickly and still need names of their own, which the set below checks.
    const auto unchanged = handOver("done with"), savedOver = handOver("saved by the user"),
               open = handOver("still open"), running = handOver("running");
    EXPECT_EQ(std::set<std::filesystem::path>({unchanged, savedOver, open, running}).size(), 4u);
    // The user saves over one, keeps one open (as LibreOffice marks it) and keeps a file of
    // their own in the folder.
    std::ofstream(savedOver, std::ios::binary) << "the user's work";
    // The lock file is named after the workbook, with ".~lock." before its name and "#" after it.
    std::ofstream(folder / (".~lock." + open.filename().string() + "#")) << "lock";
    std::ofstream(folder / "mine.xlsx", std::ios::binary) << "mine";
    const auto now = std::chrono::system_clock::now();

    EXPECT_EQ(Application::clearHandedOver(now), 0);  // the user may still be at them
    // Thirteen hours on, all four are old enough, but only the unchanged one goes: the others are
    // saved over, locked or running.
    EXPECT_EQ(Application::clearHandedOver(now + std::chrono::hours(13)), 1);
    EXPECT_FALSE(std::filesystem::exists(unchanged));
    EXPECT_EQ(Scratch::read(savedOver), "the user's work");
    EXPECT_EQ(Scratch::read(folder / "mine.xlsx"), "mine");
    EXPECT_TRUE(std::filesystem::exists(open));
    ASSERT_TRUE(std::filesystem::exists(running));
    // The running Excel stays what an import attaches to.
    EXPECT_EQ(Application::runningWorkbook(), running);
    EXPECT_EQ(Application::attachRunning()->activeSheet().cells(1, 1).value().toString(),
              "running");

    // Closed in the spreadsheet program, the open one goes too; the one saved over never does.
    std::filesystem::remove(folder / (".~lock." + open.filename().string() + "#"));
    // Without its lock, this file is treated like any other old one.
    EXPECT_EQ(Application::clearHandedOver(now + std::chrono::hours(13)), 1);
    EXPECT_FALSE(std::filesystem::exists(open));
    // Even two days on, nothing is left to clear: one file is the user's and the other is the
    // running one.
    EXPECT_EQ(Application::clearHandedOver(now + std::chrono::hours(48)), 0);
    EXPECT_EQ(Scratch::read(savedOver), "the user's work");

    // A later hand-over clears what is old by then: nothing here, all of it is young.
    const auto next = handOver("next");
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_EQ(Application::runningWorkbook(), next);
    // At this later time both files are old; the newest is spared only because it is the running
    // one.
    EXPECT_EQ(Application::clearHandedOver(now + std::chrono::hours(13)), 1);  // the old running
    EXPECT_FALSE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(next));
}

// Instead of recording calls, this test starts a real script, which shows that a program is
// launched and given the file's path.
TEST(ExcelRunning, OpenerSettingStartsTheGivenProgramOrNothing) {
    Scratch scratch;
    const auto marker = scratch.path("opened.txt");
    // The script writes to a temporary name and then moves it, so once the marker exists it is
    // complete and can be read at once.
    const auto script = scratch.write("opener.sh", "#!/bin/sh\necho \"$1\" > '" + marker.string() +
                                                       ".tmp' && mv '" + marker.string() +
                                                       ".tmp' '" + marker.string() + "'\n");
    // Without permission to execute, the script could not be started.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("TESSA_EXCEL_OPENER", script.c_str(), 1);
    std::vector<std::filesystem::path> files;
    {
        auto excel = Application::create();
        excel->setVisible(true);
        excel->workbooks().add();
        files = excel->release();
    }
    ASSERT_EQ(files.size(), 1u);
    // The program runs on its own beside the test, so the marker may come only after release has
    // returned.
    testing_support::waitUntil([&] { return std::filesystem::exists(marker); });
    // The line break comes from echo.
    EXPECT_EQ(Scratch::read(marker), files[0].string() + "\n");

    ::setenv("TESSA_EXCEL_OPENER", scratch.path("no-such-program").c_str(), 1);
    {
        auto excel = Application::create();
        excel->setVisible(true);
        excel->workbooks().add();
        // A program that cannot be started makes release fail, so the caller learns of it.
        EXPECT_THROW(excel->release(), AutomationError);
    }
    ::setenv("TESSA_EXCEL_OPENER", "", 1);
    {
        auto excel = Application::create();
        excel->setVisible(true);
        excel->workbooks().add();
        EXPECT_EQ(excel->release().size(), 1u);
    }
    ::unsetenv("TESSA_EXCEL_OPENER");

    // Without the setting the file goes to the program registered for ".xlsx".
    using platform::registry::Registry;
    using platform::registry::Root;
    using platform::registry::Value;
    // The program is found in two steps: the extension names a class, and the class holds the
    // command. The file's path takes the place of %1.
    ASSERT_TRUE(Registry().setValue(Root::ClassesRoot, ".xlsx", "", Value::string("Sheet.Test")));
    ASSERT_TRUE(Registry().setValue(Root::ClassesRoot, "Sheet.Test\\shell\\open\\command", "",
                                    Value::string("\"" + script.string() + "\" \"%1\"")));
    // The marker of the first run must go, or the wait below would end at once on the old file.
    std::filesystem::remove(marker);
    {
        auto excel = Application::create();
        excel->setVisible(true);
        excel->workbooks().add();
        files = excel->release();
    }
    ASSERT_EQ(files.size(), 1u);
    testing_support::waitUntil([&] { return std::filesystem::exists(marker); });
    EXPECT_EQ(Scratch::read(marker), files[0].string() + "\n");
}

// Damages a good workbook in several ways. Each read has to fail with a message and leave the
// given workbook as it was.
TEST(ExcelFile, BrokenFilesGiveAnError) {
    Scratch scratch;
    Workbook good;
    good.worksheet(1).cells(1, 1).setValue("x");
    const auto file = scratch.path("good.xlsx");
    good.saveAs(file);
    // The damaged cases are cut from a real file, so they begin like a proper archive and fail
    // only further in.
    const std::string bytes = Scratch::read(file);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "not a workbook"},
        {"cut off", bytes.substr(0, bytes.size() / 2)},
        {"no central directory", bytes.substr(0, bytes.size() - 30)},
    };
    for (const auto& [name, content] : cases) {
        Workbook book;
        std::string error;
        EXPECT_FALSE(readXlsx(scratch.write("broken.xlsx", content), book, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        // A new workbook has one sheet, and a failed read must neither remove it nor add to it.
        EXPECT_EQ(book.worksheetCount(), 1) << name;  // untouched
    }
    Workbook book;
    std::string error;
    EXPECT_FALSE(readXlsx(scratch.path("missing.xlsx"), book, &error));
    auto excel = Application::create();
    // The same failure reaches callers of open as an exception.
    EXPECT_THROW(excel->workbooks().open(scratch.path("missing.xlsx")), AutomationError);
}

// Files of a few kilobytes that unpack to far more than a workbook holds, or hold a text no cell
// can: each is refused with the reason, and nothing of it is taken.
TEST(ExcelFile, BombsAreRefusedWithTheirReason) {
    Scratch scratch;
    // One character over the 32767 a cell can hold.
    const std::string overLong = "<si><t>" + std::string(32768, 'x') + "</t></si>";
    // Low bounds let small files go over them. Cases with an empty pair of braces use the default
    // limits.
    const ReadLimits small{
        .partBytes = 64 << 10, .unpackedBytes = 256 << 10, .sharedStrings = 100, .entries = 1000};
    struct Case {
        const char* name;
        Parts parts;
        ReadLimits limits;
        const char* reason;
    };
    // Each case crosses one bound: two runs of 20000 characters count together as 40000, 101 rows
    // of 10 make 1010 cells, two column ranges of 1024 make 2048, and 20000 rows of 6 bytes exceed
    // 64 KiB. In the last case the sheet part has about 48000 bytes and passes alone, but read for
    // ten sheets it goes over 256 KiB at the sixth.
    const Case cases[] = {
        {"one over-long shared text in 63 cells",
         workbookParts(sharedStringRows(7, 9), overLong),
         {},
         "a text of more than 32767 characters in xl/sharedStrings.xml"},
        {"over-long rich text runs",
         workbookParts(sharedStringRows(1, 1), "<si><r><t>" + std::string(20000, 'x') +
                                                   "</t></r><r><t>" + std::string(20000, 'y') +
                                                   "</t></r></si>"),
         {},
         "a text of more than 32767 characters in xl/sharedStrings.xml"},
        {"over-long inline text",
         workbookParts("<row><c t=\"inlineStr\"><is><t>" + std::string(40000, 'x') +
                       "</t></is></c></row>"),
         {},
         "a text of more than 32767 characters in xl/worksheets/sheet1.xml"},
        {"too many cells", workbookParts(sharedStringRows(101, 10), "<si><t>a</t></si>"), small,
         "it holds more than 1000 cells, rows, columns and pictures"},
        {"too many column formats",
         workbookParts("</sheetData><cols>" +
                       repeat("<col min=\"1\" max=\"1024\" width=\"9\"/>", 2) +
                       "</cols><sheetData>"),
         small, "it holds more than 1000 cells, rows, columns and pictures"},
        {"too many shared strings",
         workbookParts(sharedStringRows(1, 1), repeat("<si><t>a</t></si>", 101)), small,
         "xl/sharedStrings.xml holds more than 100 texts"},
        {"a part beyond its bound", workbookParts(repeat("<row/>", 20000)), small,
         "the part xl/worksheets/sheet1.xml unpacks to more than 64 KiB"},
        {"one part read for many sheets", workbookParts(repeat("<row/>", 8000), {}, 10), small,
         "its parts unpack to more than 256 KiB (reading xl/worksheets/sheet1.xml)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = writeParts(scratch.path("bomb.xlsx"), c.parts);
        // The file itself must stay small, so that the refusal can only come from what it unpacks
        // to.
        EXPECT_LT(std::filesystem::file_size(file), 16u << 10);
        Workbook book;
        // Marks the workbook, so the checks after the read can tell that nothing was replaced.
        book.worksheet(1).cells(1, 1).setValue("kept");
        std::string error;
        EXPECT_FALSE(readXlsx(file, book, &error, c.limits));
        EXPECT_EQ(error, "\"" + file.string() + "\": " + c.reason);
        ASSERT_EQ(book.worksheetCount(), 1);
        EXPECT_EQ(book.worksheet(1).cells(1, 1).value().toString(), "kept");
        std::filesystem::remove(file);
    }
}

// What a file holds once is held once in the model: the cells that show one text of the shared
// strings share it, and a picture placed many times holds its file once (and is unpacked once).
TEST(ExcelFile, ATextOrPictureShownManyTimesIsHeldOnce) {
    Scratch scratch;
    // Exactly the longest text allowed, so this also checks that the limit itself is accepted.
    const std::string longest(32767, 'x');
    Workbook book = readBack(
        writeParts(scratch.path("texts.xlsx"),
                   workbookParts(sharedStringRows(7, 9), "<si><t>" + longest + "</t></si>")));
    const Worksheet& sheet = book.worksheet(1);
    EXPECT_EQ(sheet.lastCell(), std::make_pair(7, 9));
    EXPECT_EQ(sheet.cell(7, 9)->value, CellValue::ofText(longest));
    // Equal addresses show that the two cells share one string; 63 copies would pass a comparison
    // of values as well.
    EXPECT_EQ(&sheet.cell(1, 1)->value.text.str(), &sheet.cell(7, 9)->value.text.str());

    const std::string photo = Scratch::read(writePhoto(scratch, "photo.jpg", 96));
    const std::string anchor =
        "<oneCellAnchor><from><col>0</col><row>0</row></from><ext cx=\"952500\" cy=\"952500\"/>"
        "<pic><nvPicPr><cNvPr id=\"1\" name=\"p\"/></nvPicPr><blipFill><blip r:embed=\"rId1\"/>"
        "</blipFill></pic><clientData/></oneCellAnchor>";
    const int placed = 200;
    // Closes sheetData so the drawing stands beside it, and opens it again for the closing tag
    // that workbookParts adds.
    Parts parts = workbookParts("</sheetData><drawing r:id=\"rId1\"/><sheetData>");
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       "<Relationships><Relationship Id=\"rId1\" "
                       "Target=\"../drawings/drawing1.xml\"/></Relationships>");
    parts.emplace_back("xl/drawings/drawing1.xml",
                       "<wsDr xmlns:r=\"r\">" + repeat(anchor, placed) + "</wsDr>");
    parts.emplace_back("xl/drawings/_rels/drawing1.xml.rels",
                       "<Relationships><Relationship Id=\"rId1\" Target=\"../media/image1.jpeg\"/>"
                       "</Relationships>");
    parts.emplace_back("xl/media/image1.jpeg", photo);
    // The size of all parts together, each counted once, is the base for the limit below.
    uint64_t once = 0;
    for (const auto& [name, data] : parts)
        once += data.size();
    // Enough for every part read once, far too little for the picture unpacked at each place.
    const ReadLimits limits{.unpackedBytes = once + 64 * 1024};
    // Guards the test itself: if 200 copies of the photo fitted within the limit, a reader that
    // unpacks it each time would pass too.
    ASSERT_GT(uint64_t(placed) * photo.size(), limits.unpackedBytes);
    Workbook pictures;
    std::string error;
    ASSERT_TRUE(
        readXlsx(writeParts(scratch.path("pictures.xlsx"), parts), pictures, &error, limits))
        << error;
    const auto& shown = pictures.worksheet(1).pictures();
    ASSERT_EQ(shown.size(), size_t(placed));
    EXPECT_EQ(shown.front().bytes, photo);
    // The first and the last picture point at the same bytes in memory.
    EXPECT_EQ(shown.front().bytes.data(), shown.back().bytes.data());
}

// The macro reads a parts list from tmp.xlsx and draws it as a tree in the opened workbook. A
// part's level decides its column and its place in the list decides its row.
TEST(ExcelFlowchart, DrawsOneBoxPerRowJoinedToItsParent) {
    Scratch scratch;
    // Catches the hand-over at the end, which would otherwise try to start a program.
    RecordingOpener opener;
    {
        // The BOM sheet as the data run leaves it: titles in row 4.
        Workbook data;
        Worksheet& sheet = data.worksheet(1);
        const char* titles[] = {"Image", "Level",    "Qty.",     "Qty. tot.",
                                "M",     "Design #", "Revision", "Design Name"};
        for (int c = 0; c < 8; ++c)
            sheet.cells(4, c + 1).setValue(titles[c]);
        const std::vector<std::tuple<int, const char*, const char*>> rows = {
            {1, "100", "Frame"}, {2, "110", "Side"}, {3, "111", "Bolt"}, {2, "120", "Cover"}};
        for (size_t i = 0; i < rows.size(); ++i) {
            // The data starts in row 5, right below the titles.
            const int r = 5 + static_cast<int>(i);
            sheet.cells(r, 2).setValue(double(std::get<0>(rows[i])));
            sheet.cells(r, 6).setValue(std::get<1>(rows[i]));
            sheet.cells(r, 8).setValue(std::get<2>(rows[i]));
        }
        // The data is in a file of its own; the workbook opened below is saved without any
        // content.
        data.saveAs(scratch.temp() / "tmp.xlsx");
        Workbook macroBook;
        macroBook.saveAs(scratch.temp() / "tmp.xlsm", xlOpenXMLWorkbookMacroEnabled);
    }
    auto excel = Application::create();
    excel->setVisible(true);
    excel->setDisplayAlerts(false);
    excel->workbooks().open(scratch.temp() / "tmp.xlsm");
    excel->run("Flowchart");
    Worksheet& chart = excel->activeSheet();
    // Boxes stand in column 2 x level - 1, so levels 1, 2 and 3 use columns 1, 3 and 5, and the
    // columns between them are left for the lines. Each box takes the next row, starting with row
    // 2.
    EXPECT_EQ(chart.cells(2, 1).value().toString(), "100\nFrame");
    EXPECT_EQ(chart.cells(3, 3).value().toString(), "110\nSide");
    EXPECT_EQ(chart.cells(4, 5).value().toString(), "111\nBolt");
    EXPECT_EQ(chart.cells(5, 3).value().toString(), "120\nCover");
    EXPECT_TRUE(chart.cells(2, 1).borders(xlEdgeLeft).get().visible());
    EXPECT_TRUE(chart.cells(2, 1).borders(xlEdgeRight).get().visible());
    // Lines: from Frame down to Side and Cover, from Side down to Bolt.
    for (int r : {3, 4, 5})
        EXPECT_TRUE(chart.cells(r, 2).borders(xlEdgeLeft).get().visible()) << r;
    EXPECT_TRUE(chart.cells(4, 4).borders(xlEdgeLeft).get().visible());
    // Bolt is the only part under Side, so the line in column 4 ends at its row and does not go on
    // beside Cover.
    EXPECT_FALSE(chart.cells(5, 4).borders(xlEdgeLeft).get().visible());
    EXPECT_THROW(excel->run("NoSuchMacro"), AutomationError);
    EXPECT_EQ(excel->release().size(), 1u);
}

// Compares anchorAt with a plain search over many points, on a sheet with tall, hidden and very
// narrow rows and columns.
TEST(ExcelModel, AnchorAtFindsTheCellUnderAPoint) {
    Workbook book;
    Worksheet& sheet = book.worksheet(1);
    sheet.setRowHeight(2, 30);
    sheet.setRowHeight(5, 0);
    sheet.setRowHeight(7, 75);
    sheet.setColumnWidth(1, 18.5);
    sheet.setColumnWidth(3, 0);
    sheet.setColumnWidth(4, 0.5);
    // The cell whose top-left corner is the last one at or before the point, found one by one.
    auto slow = [&sheet](double left, double top) {
        // Steps on while the next row or column starts at or before the point. A hidden row starts
        // where the next one does, so the search passes over it and ends at one that can be seen.
        int row = 1, column = 1;
        while (sheet.rowTop(row + 1) <= top)
            ++row;
        while (sheet.columnLeft(column + 1) <= left)
            ++column;
        return Anchor{row, column, top - sheet.rowTop(row), left - sheet.columnLeft(column)};
    };
    // The odd step lands at ever different offsets within the cells, and one value serves for both
    // directions.
    for (double p = 0; p < 700; p += 7.3) {
        const Anchor fast = sheet.anchorAt(p, p);
        const Anchor expected = slow(p, p);
        EXPECT_EQ(fast.row, expected.row) << p;
        EXPECT_EQ(fast.column, expected.column) << p;
        EXPECT_NEAR(fast.rowOffset, expected.rowOffset, 1e-9) << p;
        EXPECT_NEAR(fast.columnOffset, expected.columnOffset, 1e-9) << p;
    }
    // Far below the rows with heights of their own, where the row's top and the offset must still
    // add up to the point asked for.
    const Anchor far = sheet.anchorAt(0, 1e6);
    EXPECT_NEAR(sheet.rowTop(far.row) + far.rowOffset, 1e6, 1e-6);
    // A point beyond the sheet's end gives the last row and column, not an error.
    EXPECT_EQ(sheet.anchorAt(1e9, 1e9).row, kMaxRows);
    EXPECT_EQ(sheet.anchorAt(1e9, 1e9).column, kMaxColumns);
}
