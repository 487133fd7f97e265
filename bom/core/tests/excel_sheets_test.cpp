/*
 * Exports sheets, reads the finished xlsx files back and checks cells, styles, borders, pictures
 * and rendered pixels. Most tests build a small grid or matrix input, run a writer on an
 * Application inside an inner scope, and load the file after that scope has closed.
 * RecordingOpener stands in for the spreadsheet program and supplies the path of the file to read.
 * A data run opens nothing and leaves tmp.xlsx in the temp folder instead. The flowchart writer
 * takes no input but the application, so its tests make a data run first.
 */
#include "bom/excel_sheets.h"

#include <gtest/gtest.h>

#include "bom/record.h"
#include "bom_test_util.h"
#include "platform/image.h"
#include "testing/scratch.h"
#include "testing/sheet_picture.h"

using namespace bom;
namespace x = platform::excel;
using testing_support::Scratch;
using testing_support::SheetPicture;

namespace {

// The pixels of a border line on the right edge of a cell.
QRect rightEdge(const SheetPicture& picture, int row, int column) {
    // QRect counts its right edge as left + width - 1, so left + width is the pixel column just
    // past the cell, where the border is expected: a cell at 10 with width 20 gives a strip at x =
    // 30. Three pixels are cut off at the top and bottom so that horizontal borders at the corners
    // cannot count as the vertical one.
    const QRect cell = picture.cellRect(row, column);
    return QRect(cell.left() + cell.width(), cell.top() + 3, 1, cell.height() - 6);
}
// Uses the same cut at the corners as rightEdge, but looks at the first pixel column inside the
// cell.
QRect leftEdge(const SheetPicture& picture, int row, int column) {
    const QRect cell = picture.cellRect(row, column);
    return QRect(cell.left(), cell.top() + 3, 1, cell.height() - 6);
}

// Records what would have been opened with the spreadsheet program.
struct RecordingOpener {
    std::vector<std::filesystem::path> opened;
    RecordingOpener() {
        // The lambda keeps a pointer to this object, so a recorder has to stay where it was built.
        // Returning true reports the file as opened, and the writer carries on as it would for a
        // user.
        x::setOpener([this](const std::filesystem::path& file, std::string*) {
            opened.push_back(file);
            return true;
        });
    }
    // The opener is shared by the whole process. It has to be replaced before the object goes, or
    // a later export would call a lambda whose pointer dangles. For the same reason recorders
    // should not overlap: the first one to end takes away the opener of the other.
    ~RecordingOpener() { x::setOpener(nullptr); }
};

// Gives every row the material "Steel", the density "7.85" and a hint of one blank. A test that
// needs another value changes the returned cells before appending them. The tail holds marks such
// as "[*P]" and is stored in its own cell behind the visible fields.
Cells row(const std::string& image, const std::string& level, const std::string& quantity,
          const std::string& name, const std::string& weight, const std::string& tail,
          const std::string& mirror = "", const std::string& comment = "",
          const std::string& productWeight = "") {
    Cells cells;
    cells[FieldImage] = image;
    cells[FieldLevel] = level;
    cells[FieldQuantity] = quantity;
    cells[FieldMirror] = mirror;
    cells[FieldName] = name;
    cells[FieldProductWeight] = productWeight;
    cells[FieldPartWeight] = weight;
    cells[FieldMaterial] = "Steel";
    cells[FieldDensity] = "7.85";
    cells[FieldComment] = comment;
    cells[FieldHint] = " ";
    cells[kTagTailCell] = tail;
    return cells;
}

// A small Multi Level BOM: the top product, a part of quantity 2/6 and a mirrored part with a
// comment.
BomGrid multiLevelGrid() {
    BomGrid grid;
    grid.appendRow(
        row("top", "1", "1", "4711-000+A01+Frame+", "980", "[*P][ROW-ID1]", "", "", "980"));
    // "2/6" is the quantity and the total quantity, and "240 (120)" the total weight with the
    // weight of one piece in brackets. The underscore in the name becomes a blank on the BOM
    // sheet, while the comment list keeps it.
    grid.appendRow(
        row("bracket", "2", "2/6", "4711-001+A01+Side_Bracket+LH", "240 (120)", "[ROW-ID2]"));
    // This is the only row with a mirror mark, so its picture is looked up as "plate_M.jpg". On
    // the sheet its comment cell shows the text of plate.txt, not the "x" given here.
    grid.appendRow(row("plate", "2", "1/1", "4711-002+A02+Plate+RH", "55", "[ROW-ID3]", "X", "x"));
    return grid;
}

// Writes an 8 by 6 bitmap in one colour, given as alpha, red, green and blue, and returns the
// encoded file. Tests can then compare picture bytes exactly and also find the colour again on the
// rendered sheet.
std::string bitmapBytes(const Scratch& scratch, const std::string& name, uint32_t colour) {
    const auto file = scratch.path(name);
    EXPECT_TRUE(platform::image::writeBmp(file, platform::image::Image::filled(8, 6, colour)));
    return Scratch::read(file);
}

// Holds a workbook read back from its file together with the messages sent during the export.
// Worksheets, rows and columns count from 1.
struct Exported {
    x::Workbook book;
    std::vector<std::string> messages;
    const x::Worksheet& sheet() const { return book.worksheet(1); }
    // A cell that is missing from the file reads as an empty text, so comparing with "" accepts
    // both a missing and a blank cell.
    std::string text(int row, int column) const {
        const x::Cell* cell = sheet().cell(row, column);
        return cell ? cell->value.toString() : std::string();
    }
    // The pointer leads into this object's own workbook and is good only as long as the Exported
    // lives. It is null where the file has no such cell.
    const x::Style* style(int row, int column) const {
        const x::Cell* cell = sheet().cell(row, column);
        return cell ? &cell->style : nullptr;
    }
};

// Sets up one export: a scratch folder, three encoded pictures, a grid and the input that refers
// to them. The input points at the grid member, so a copied or moved SheetRun would still refer to
// the grid of the first one. Tests may change the grid in place, and the next export sees it.
struct SheetRun {
    Scratch scratch;
    // Members are initialised in the order they are declared, so scratch has to stay above folder,
    // which asks it for a path.
    std::filesystem::path folder = scratch.path("bom");
    std::string red, blue, none;
    BomSheetInput input;
    BomGrid grid = multiLevelGrid();

    SheetRun() {
        std::filesystem::create_directories(folder);
        red = bitmapBytes(scratch, "red.bmp", 0xFFFF0000u);
        blue = bitmapBytes(scratch, "blue.bmp", 0xFF0000FFu);
        none = bitmapBytes(scratch, "none.bmp", 0xFFFFFFFFu);
        input.grid = &grid;
        // The leading blanks here and in the date belong to the values and are kept in the title
        // line, which is why the sheet reads "Source:  Frame - 01.02.2026 10:11:12" with two
        // blanks after the colon.
        input.modelName = " Frame";
        input.creationDate = " 01.02.2026 10:11:12";
        input.creator = "tester";
        input.customerId = "taldor";
        input.bomFolder = folder;
    }

    // The export handed over as the user gets it, read back from its file.
    Exported interactive(std::vector<std::string> names = {"top.jpg", "bracket.jpg",
                                                           "plate_M.jpg"}) {
        Exported result;
        // The callback receives the position of a name in the list: even positions give red, odd
        // ones blue. With the default names the top product is red, the bracket blue and the
        // mirrored plate red. A row whose name is not listed gets the white picture.
        SheetPictures pictures(
            std::move(names), [&](int index) { return index % 2 ? blue : red; }, none);
        input.pictures = &pictures;
        // Declared before the application so that it outlives it, and any hand-over up to the end
        // of the inner scope is still recorded.
        RecordingOpener opener;
        {
            auto excel = x::Application::create();
            SheetFeedback feedback;
            feedback.message = [&](const std::string& m) { result.messages.push_back(m); };
            writeBomSheet(*excel, input, BomSheetRun::Interactive, true, feedback);
            excel->release();
        }
        // The function returns a value, so gtest's ASSERT macros, which return nothing, cannot be
        // used here. The failure is noted, and the check for an empty list below keeps opened[0]
        // from being read when no file came.
        EXPECT_EQ(opener.opened.size(), 1u);
        std::string error;
        if (!opener.opened.empty()) {
            EXPECT_TRUE(x::readXlsx(opener.opened[0], result.book, &error)) << error;
        }
        // The input points at the local pictures object, which ends with this function. Clearing
        // the pointer lets the same SheetRun export again, as the logo test does once per view.
        input.pictures = nullptr;
        return result;
    }
};

// Callers ask for one column more than there are headings, so the last text has to be "" and an
// extra column would fail the comparison.
std::vector<std::string> rowTexts(const Exported& e, int row, int columns) {
    std::vector<std::string> texts;
    for (int c = 1; c <= columns; ++c)
        texts.push_back(e.text(row, c));
    return texts;
}

}  // namespace

TEST(BomSheet, MultiLevelSheetAsTheUserGetsIt) {
    SheetRun run;
    // Written by an editor as UTF-8 without a mark.
    run.scratch.write(
        "bom/plate.txt",
        "first \xE2\x89\xA5\r\n\r\nsecond \xCE\xA9\r\n\r\n\r\nthird \xE6\xB5\x8B\r\n");
    // The export reads plate.txt while it runs, so the file has to be in the folder before this
    // call.
    const Exported e = run.interactive();
    const x::Worksheet& sheet = e.sheet();

    EXPECT_EQ(rowTexts(e, 4, 17), (std::vector<std::string>{
                                      "Image", "Level", "Qty.", "Qty. tot.", "M", "Design #",
                                      "Revision", "Design Name", "Variant", "Wt. assy.", "Wt. part",
                                      "total Wt.", "Material", "Density", "Comment", "Hint", ""}));
    EXPECT_EQ(e.text(1, 1), "Strukton");
    EXPECT_TRUE(e.style(1, 1)->bold);
    EXPECT_EQ(e.style(1, 1)->fontSize, 16);
    EXPECT_EQ(e.text(2, 1), "Source:  Frame - 01.02.2026 10:11:12");
    EXPECT_EQ(e.text(1, 14), "Creator: tester");  // written after "SA" went

    // The first data row has no total quantity; "2/6" and "240 (120)" are split into numbers.
    EXPECT_EQ(e.text(5, 4), "");
    EXPECT_EQ(sheet.cell(6, 3)->value, x::CellValue::ofNumber(2));
    EXPECT_EQ(sheet.cell(6, 4)->value, x::CellValue::ofNumber(6));
    // The number in brackets goes to "Wt. part" and the one before it to "total Wt.". For two
    // brackets of 120 that is 240.
    EXPECT_EQ(sheet.cell(6, 11)->value, x::CellValue::ofNumber(120));
    EXPECT_EQ(sheet.cell(6, 12)->value, x::CellValue::ofNumber(240));
    // The name is split at its plus signs: "4711-001+A01+Side_Bracket+LH" gives the design number,
    // revision, design name and variant in columns 6 to 9.
    EXPECT_EQ(e.text(6, 6), "4711-001");
    EXPECT_EQ(e.text(6, 8), "Side Bracket");
    EXPECT_EQ(e.text(6, 9), "LH");
    EXPECT_EQ(e.text(7, 5), "X");
    // Empty lines are dropped and the remaining ones joined by a single line feed, with none at
    // the end. The six line ends in the file leave two in the cell, and the characters beyond
    // ASCII come through unchanged.
    EXPECT_EQ(e.text(7, 15), "first \xE2\x89\xA5\nsecond \xCE\xA9\nthird \xE6\xB5\x8B");
    EXPECT_EQ(e.text(6, 15), "");

    // The product row is bold across, parts are not.
    EXPECT_TRUE(e.style(5, 8)->bold);
    EXPECT_FALSE(e.style(6, 8)->bold);
    EXPECT_EQ(sheet.rowHeight(6), 75);
    // Borders: around B..P (now B..O) and on the right of every cell.
    EXPECT_TRUE(e.style(6, 2)->left.visible());
    EXPECT_TRUE(e.style(6, 2)->top.visible());
    // Colour index 16 is the grey 0x808080 that the rendered right edge of this same cell is
    // tested for further down.
    EXPECT_EQ(e.style(6, 5)->right.colorIndex, 16);
    EXPECT_TRUE(e.style(6, 1)->top.visible());

    // Titles in row 4 with the filter, frozen below them.
    ASSERT_TRUE(sheet.autoFilter().has_value());
    EXPECT_EQ(sheet.autoFilter()->top, 4);
    EXPECT_EQ(sheet.autoFilter()->left, 1);
    // The filter ends at the last heading, so it moves with the number of columns: 16 here and 13
    // in the Single Level sheet.
    EXPECT_EQ(sheet.autoFilter()->right, 16);
    EXPECT_EQ(sheet.frozenRows(), 4);

    // One picture per row, each in its own row.
    ASSERT_EQ(sheet.pictures().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& picture = sheet.pictures()[static_cast<size_t>(i)];
        EXPECT_EQ(picture.from.row, 5 + i);
        EXPECT_EQ(picture.from.column, 1);
    }

    const SheetPicture picture(sheet);
    picture.save("bom_sheet");
    EXPECT_TRUE(picture.hasInk(picture.cellRect(4, 6)));  // "Design #"
    EXPECT_TRUE(picture.hasInk(picture.cellRect(6, 8)));  // "Side Bracket"
    // Ties each picture to its row by colour. The top product has position 0 in the name list and
    // is red, the bracket has position 1 and is blue.
    EXPECT_TRUE(picture.shows(picture.pictureRect(sheet.pictures()[0]), 0xFF0000, 8));
    EXPECT_TRUE(picture.shows(picture.pictureRect(sheet.pictures()[1]), 0x0000FF, 8));
    EXPECT_TRUE(picture.shows(rightEdge(picture, 6, 5), 0x808080, 8));
    EXPECT_FALSE(picture.hasInk(picture.cellRect(6, 15)));  // no comment
}

TEST(BomSheet, SingleLevelSheetHasThirteenColumns) {
    SheetRun run;
    run.input.view = View::SingleLevel;
    const Exported e = run.interactive();
    EXPECT_EQ(rowTexts(e, 4, 14),
              (std::vector<std::string>{"Image", "Qty.", "Design #", "Revision", "Design Name",
                                        "Variant", "Wt. assy.", "Wt. part", "total Wt.", "Material",
                                        "Density", "Comment", "Hint", ""}));
    // Single Level has one quantity column and fills it with the total: "2/6" gives 6 here,
    // whereas Multi Level shows 2 and 6 side by side.
    EXPECT_EQ(e.sheet().cell(6, 2)->value, x::CellValue::ofNumber(6));
    EXPECT_EQ(e.sheet().autoFilter()->right, 13);
}

// The customer id decides how a revision is stored. In one edition "01" becomes the number 1 with
// format "00", in another it stays the text "01", and in the third "007" becomes 7 with format
// "000". Both value and format are checked, since a number alone loses its leading zeros.
TEST(BomSheet, RevisionByEdition) {
    struct Case {
        const char* customer;
        const char* name;
        x::CellValue value;
        const char* format;
    } cases[] = {
        {"velmora", "123456+01+Plate+X", x::CellValue::ofNumber(1), "00"},
        {"zephorn", "12-345+01+Cover", x::CellValue::ofText("01"), "General"},
        {"taldor", "4711-001+007+Bracket+LH", x::CellValue::ofNumber(7), "000"},
    };
    for (const auto& c : cases) {
        SheetRun run;
        run.input.customerId = c.customer;
        // The first customer id is the one the logo test uses, where a missing logo file ends the
        // export. No logo files are written here, so that case relies on this flag to get through.
        run.input.struktonview = true;  // no logos
        // Keeps just the first row, which lands in sheet row 5, and gives it the name of the case.
        // Column 7 is "Revision" in the Multi Level sheet.
        run.grid.resize(1);
        run.grid.setCell(0, FieldName, c.name);
        const Exported e = run.interactive();
        const x::Cell* cell = e.sheet().cell(5, 7);
        ASSERT_NE(cell, nullptr) << c.customer;
        EXPECT_EQ(cell->value, c.value) << c.customer << " " << cell->value.toString();
        EXPECT_EQ(cell->style.numberFormat, c.format) << c.customer;
        EXPECT_EQ(e.text(1, 1), "Struktonview");
    }
}

TEST(BomSheet, PicturesFallBackAndAreEncodedOnce) {
    int encodings = 0;
    // The encoder returns the position as text, so the bytes tell which name was chosen: 0 for
    // "a.jpg", 1 for "a_M.jpg", 2 for "b_M.jpg" and 3 for "c.jpg".
    SheetPictures pictures(
        {"a.jpg", "a_M.jpg", "b_M.jpg", "c.jpg"},
        [&](int index) {
            ++encodings;
            return std::to_string(index);
        },
        "none");
    // The fallback works in one direction. An unmirrored "b" has no picture of its own and takes
    // "b_M.jpg", but a mirrored "c" does not take "c.jpg" and gets the "none" picture, as does the
    // unknown "d". The last case asks for "a" again to show that its first result is reused.
    struct Case {
        const char* key;
        const char* mirror;
        const char* expected;
    } cases[] = {
        {"a", "", "0"},     {"a", "X", "1"},   {"b", "", "2"}, {"b", "X", "2"},
        {"c", "X", "none"}, {"d", "", "none"}, {"a", "", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pictures.forRow(c.key, c.mirror).bytes, c.expected) << c.key << c.mirror;
    // Positions 0, 1 and 2 are encoded once each, although "a" and "b" are both asked for again.
    // "c.jpg" is never encoded, since only its mirrored form was wanted.
    EXPECT_EQ(encodings, 3);
    EXPECT_EQ(pictures.encodedCount(), 3u);
}

TEST(BomSheet, LogosOfTheEdition) {
    SheetRun run;
    run.input.customerId = "velmora";
    run.scratch.write("bom/logo1.bmp", run.red);
    run.scratch.write("bom/logo2.bmp", run.blue);
    // In either view the logos keep their place and size in the workbook the user gets, also
    // where columns under them go (Single Level).
    for (View view : {View::MultiLevel, View::SingleLevel}) {
        SCOPED_TRACE(view == View::SingleLevel ? "Single Level" : "Multi Level");
        run.input.view = view;
        const Exported e = run.interactive();
        // With logos on the sheet, the cell that otherwise holds the program title stays empty.
        EXPECT_EQ(e.text(1, 1), "");
        EXPECT_EQ(e.sheet().rowHeight(1), 40);
        const auto& pictures = e.sheet().pictures();
        // The row pictures come first and the two logos after them, five in all for the three
        // rows. The loop below therefore finds logo k at rowCount() + k, and pictures.back() is
        // the second, blue logo.
        ASSERT_EQ(pictures.size(), run.grid.rowCount() + 2);
        const struct {
            const std::string& bytes;
            double left;
        } logos[] = {{run.red, 5}, {run.blue, 280}};
        for (size_t k = 0; k < 2; ++k) {
            const x::Picture& logo = pictures[run.grid.rowCount() + k];
            EXPECT_EQ(logo.bytes, logos[k].bytes);
            // The place is worked out from the anchor cells and the column widths of the file read
            // back. A logo that moved or shrank along with a removed column would show up here.
            const x::Worksheet::Rect at = e.sheet().pictureRect(logo);
            EXPECT_NEAR(at.left, logos[k].left, 0.5) << k;
            EXPECT_NEAR(at.top, 5, 0.5) << k;
            EXPECT_NEAR(at.width, 190, 0.5) << k;
            EXPECT_NEAR(at.height, 32, 0.5) << k;
        }
        const SheetPicture picture(e.sheet());
        picture.save(view == View::SingleLevel ? "bom_sheet_logos_single" : "bom_sheet_logos");
        EXPECT_TRUE(picture.shows(picture.pictureRect(pictures.back()), 0x0000FF, 8));
        EXPECT_TRUE(e.messages.empty());
    }
    run.grid.resize(1);

    // A missing logo is named, then ends the export.
    std::filesystem::remove(run.folder / "logo2.bmp");
    // With no names there is no position to encode, so the missing callback is not needed and the
    // remaining row gets the white picture.
    SheetPictures pictures({}, nullptr, run.none);
    run.input.pictures = &pictures;
    std::vector<std::string> messages;
    SheetFeedback feedback;
    feedback.message = [&](const std::string& m) { messages.push_back(m); };
    auto excel = x::Application::create();
    // The message goes out before the exception does, so the user learns the full path of the
    // missing file. Code that calls writeBomSheet has to expect AutomationError in an edition with
    // logos.
    EXPECT_THROW(writeBomSheet(*excel, run.input, BomSheetRun::Interactive, false, feedback),
                 x::AutomationError);
    excel->quit();
    EXPECT_EQ(messages,
              std::vector<std::string>{"Missing Logo -> " + (run.folder / "logo2.bmp").string()});
}

TEST(BomSheet, DataRunSavesPlainSheetAndOpensNothing) {
    SheetRun run;
    RecordingOpener opener;
    SheetPictures pictures(
        {"top.jpg"}, [&](int) { return run.red; }, run.none);
    run.input.pictures = &pictures;
    {
        auto excel = x::Application::create();
        // The feedback is left empty, so a data run has to work without a message callback.
        writeBomSheet(*excel, run.input, BomSheetRun::Data, true, {});
        EXPECT_FALSE(excel->visible());
        EXPECT_THROW(excel->workbooks().add(), x::AutomationError);  // it quit
    }
    EXPECT_TRUE(opener.opened.empty());
    x::Workbook book;
    std::string error;
    // A data run reports no path. Its result is found under this fixed name in the temp folder.
    ASSERT_TRUE(x::readXlsx(run.scratch.temp() / "tmp.xlsx", book, &error)) << error;
    const x::Worksheet& sheet = book.worksheet(1);
    // Column 9 still holds "SA" here, where the sheet handed to the user has "Variant". Column
    // numbers right of "Design Name" therefore cannot be carried over from one kind of run to the
    // other.
    EXPECT_EQ(sheet.cell(4, 9)->value.toString(), "SA");
    EXPECT_EQ(sheet.cell(4, 8)->value.toString(), "Design Name");
    EXPECT_EQ(sheet.cell(1, 1), nullptr);  // no program title
    EXPECT_FALSE(sheet.cell(5, 8)->style.bold);
    EXPECT_EQ(sheet.frozenRows(), 0);
    EXPECT_EQ(sheet.cell(6, 2)->value, x::CellValue::ofNumber(2));
    // Only the top product has a picture in the name list. The other two rows still get one each,
    // the fallback.
    EXPECT_EQ(sheet.pictures().size(), 3u);
}

// The four values are those of Revision, Definition, Nomenclature and Description, in that order,
// and a label that does not occur leaves its value empty.
TEST(CommentList, LabelledLines) {
    // A later line with the same label wins, so "04" replaces "03". Exactly one blank after the
    // colon is dropped if there is one: "Bent" loses nothing, and two blanks leave one. A label is
    // found inside a line too, and its value runs to the end of that line, so "Nomenclature: N
    // Definition: D" fills both values and N keeps the rest.
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> values;
    } cases[] = {
        {{"Revision: 03", "other", "Revision: 04"}, {"04", "", "", ""}},
        {{"Description:Bent"}, {"", "", "", "Bent"}},
        {{"Description:  two blanks"}, {"", "", "", " two blanks"}},
        {{"Nomenclature: N Definition: D"}, {"", "D", "N Definition: D", ""}},
        {{"Revision:"}, {"", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commentListValues(c.lines), c.values) << c.lines[0];
}

// Headings stand in row 1 and the grid rows follow from row 2, so the bracket is in row 3 and the
// plate in row 4. A comment file is found by the row's image name, here "bracket". The plate has
// an "x" in its comment cell but no file, and its four value columns stay empty.
TEST(CommentList, OneRowPerGridRow) {
    Scratch scratch;
    const auto folder = scratch.path("bom");
    // Written by an editor as UTF-8 without a mark.
    scratch.write("bom/bracket.txt", "Revision: B\nDescription: Bent sheet \xE2\x89\xA5 2\n");
    BomGrid grid = multiLevelGrid();
    RecordingOpener opener;
    {
        auto excel = x::Application::create();
        writeCommentList(*excel, grid, folder);
    }
    ASSERT_EQ(opener.opened.size(), 1u);
    x::Workbook book;
    ASSERT_TRUE(x::readXlsx(opener.opened[0], book));
    const x::Worksheet& sheet = book.worksheet(1);
    auto text = [&](int r, int c) {
        const x::Cell* cell = sheet.cell(r, c);
        return cell ? cell->value.toString() : std::string();
    };
    EXPECT_EQ(text(1, 1), "Benennung");
    EXPECT_EQ(text(1, 5), "Description");
    EXPECT_TRUE(sheet.cell(1, 3)->style.bold);
    // The name is written whole, with its plus signs and underscore, not split up as on the BOM
    // sheet.
    EXPECT_EQ(text(3, 1), "4711-001+A01+Side_Bracket+LH");
    EXPECT_EQ(text(3, 2), "B");
    EXPECT_EQ(text(3, 5), "Bent sheet \xE2\x89\xA5 2");
    // Rows without a comment file keep their name only.
    EXPECT_EQ(text(2, 1), "4711-000+A01+Frame+");
    for (int c = 2; c <= 5; ++c)
        EXPECT_EQ(text(4, c), "");

    const SheetPicture picture(sheet);
    picture.save("comment_list");
    EXPECT_TRUE(picture.hasInk(picture.cellRect(1, 1)));  // "Benennung"
    EXPECT_TRUE(picture.hasInk(picture.cellRect(3, 5)));  // "Bent sheet"
    EXPECT_FALSE(picture.hasInk(picture.cellRect(4, 5)));
}

TEST(Flowchart, DrawnFromTheDataRun) {
    SheetRun run;
    // Adds a third level, so that one box has to be joined to the plate above it and not to the
    // top product.
    run.grid.appendRow(row("screw", "3", "4/8", "4711-003+A01+Screw+", "2", "[ROW-ID4]"));
    {
        auto excel = x::Application::create();
        // This run leaves the sheet that the flowchart is drawn from, so it has to come before
        // writeAssemblyFlowchart.
        writeBomSheet(*excel, run.input, BomSheetRun::Data, false, {});
    }
    RecordingOpener opener;
    {
        auto excel = x::Application::create();
        writeAssemblyFlowchart(*excel);
    }
    ASSERT_EQ(opener.opened.size(), 1u);
    x::Workbook book;
    ASSERT_TRUE(x::readXlsx(opener.opened[0], book));
    const x::Worksheet& sheet = book.worksheet(1);
    // Grid rows keep their order from sheet row 2 on. Each level moves a box two columns to the
    // right, and the column between is left for the connectors: levels 1, 2 and 3 give columns 1,
    // 3 and 5. The text is the part number, a line feed and the name.
    struct Box {
        int row, column;
        const char* text;
    } boxes[] = {{2, 1, "4711-000\nFrame"},
                 {3, 3, "4711-001\nSide Bracket"},
                 {4, 3, "4711-002\nPlate"},
                 {5, 5, "4711-003\nScrew"}};
    for (const auto& b : boxes) {
        const x::Cell* cell = sheet.cell(b.row, b.column);
        ASSERT_NE(cell, nullptr) << b.text;
        EXPECT_EQ(cell->value.toString(), b.text);
        EXPECT_TRUE(cell->style.left.visible() && cell->style.right.visible() &&
                    cell->style.top.visible() && cell->style.bottom.visible())
            << b.text;
    }
    // The screw hangs below the plate: a line down the gap before it and across to it.
    EXPECT_TRUE(sheet.cell(5, 4)->style.left.visible());
    EXPECT_TRUE(sheet.cell(5, 4)->style.bottom.visible());

    const SheetPicture picture(sheet);
    picture.save("flowchart");
    EXPECT_TRUE(picture.hasInk(picture.cellRect(3, 3)));   // "Side Bracket"'s box
    EXPECT_TRUE(picture.hasInk(leftEdge(picture, 5, 4)));  // the connector
    EXPECT_FALSE(picture.hasInk(picture.cellRect(2, 3)));  // nothing beside the top box
}

namespace {

// Runs a writer against a fresh application and returns the workbook read from the one file that
// was opened. The writer may be a plain function or a lambda that carries its input along. If no
// file came, the test is marked as failed and an empty workbook is returned.
template <class Write>
x::Workbook handedOver(Write write) {
    RecordingOpener opener;
    {
        auto excel = x::Application::create();
        write(*excel);
    }
    x::Workbook book;
    EXPECT_EQ(opener.opened.size(), 1u);
    std::string error;
    if (!opener.opened.empty()) {
        EXPECT_TRUE(x::readXlsx(opener.opened[0], book, &error)) << error;
    }
    return book;
}

// The part matrix of one member without pictures: its top product and its rows.
PartMatrixInput oneMemberMatrix(const std::string& topPartNumber,
                                std::vector<std::vector<std::string>> rows,
                                std::vector<std::string> compareLines) {
    PartMatrixInput input;
    // The member lists run parallel to the row vectors, whose first two entries are the image name
    // and the part name. Two empty entries therefore come first, and member 1 stands at index 2.
    input.titles = {"", "", " Family Member 1"};
    input.topPictures = {"", "", ""};
    input.partNumbers = {"", "", topPartNumber};
    input.amounts = {"", "", "1"};
    // The fields are separated by semicolons: image name, level, quantity, mirror mark, name,
    // product weight, part weight and material, then the rest. The 980 is in sixth place, the
    // product weight.
    input.topProducts = {"top;0;1;;" + topPartNumber + ";980;;;;;;;;"};
    input.rows = std::move(rows);
    input.compareLines = std::move(compareLines);
    input.members = {"box.bom - 01.01.2026"};
    return input;
}

std::string textOf(const x::Worksheet& sheet, int row, int column) {
    const x::Cell* cell = sheet.cell(row, column);
    return cell ? cell->value.toString() : std::string();
}

}  // namespace

TEST(Flowchart, DrawnFromARealBuild) {
    // Levels as a build writes them ("0", ".1", "..2", "...3"), and products named without a
    // part number.
    test::Built built;
    // The text after "*IP" names the instance a record hangs under: the bolt and "deep" both name
    // Asm11.1[ZID2], which is the "sub" record. The ".1" at the end of a product's name is not
    // shown in its box.
    const std::vector<std::string> records = {
        "Flow",
        test::product("top", 0, "Asm1.1[ZID1]*IP", "1"),
        test::product("sub", 1, "Asm11.1[ZID2]*IPAsm1.1[ZID1]", "2"),
        test::part("bolt", 2, "4711+A01+Bolt+X*IPAsm11.1[ZID2]", "12.5", "3"),
        test::product("deep", 2, "Asm12.1[ZID4]*IPAsm11.1[ZID2]", "4"),
        test::part("pin", 3, "4712+A01+Pin+X*IPAsm12.1[ZID4]", "1", "5"),
        test::part("plate", 1, "4713+A01+Plate+X*IPAsm1.1[ZID1]", "250", "6"),
    };
    test::buildFolder(built, records, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    ASSERT_EQ(built.column(FieldLevel),
              (std::vector<std::string>{"0", ".1", "..2", "..2", "...3", ".1"}));
    BomSheetInput input;
    input.grid = &built.session.grid;
    input.view = View::MultiLevel;
    input.modelName = " Flow";
    input.bomFolder = built.session.folder;
    {
        auto excel = x::Application::create();
        writeBomSheet(*excel, input, BomSheetRun::Data, false, {});
    }
    const x::Workbook book = handedOver(writeAssemblyFlowchart);
    const x::Worksheet& sheet = book.worksheet(1);
    // One box per row, one column pair further right per level.
    struct Box {
        int row, column;
        const char* text;
    } boxes[] = {{2, 1, "Asm1"},  {3, 3, "Asm11"},     {4, 5, "4711\nBolt"},
                 {5, 5, "Asm12"}, {6, 7, "4712\nPin"}, {7, 3, "4713\nPlate"}};
    for (const Box& b : boxes) {
        const x::Cell* cell = sheet.cell(b.row, b.column);
        ASSERT_NE(cell, nullptr) << b.text;
        EXPECT_EQ(cell->value.toString(), b.text);
        EXPECT_TRUE(cell->style.left.visible() && cell->style.bottom.visible()) << b.text;
    }
    // Connectors: the top product down to Asm11 and the plate, Asm11 down to its two children,
    // Asm12 to the pin.
    for (int r = 3; r <= 7; ++r)
        EXPECT_TRUE(sheet.cell(r, 2)->style.left.visible()) << r;
    for (int r : {4, 5})
        EXPECT_TRUE(sheet.cell(r, 4)->style.left.visible()) << r;
    // Asm12 in row 5 is the last child of Asm11, so the line in column 4 must stop there. Column 2
    // goes on past these rows, because the plate in row 7 still belongs to the top product. The
    // cell may be missing from the file, hence the test for null first.
    EXPECT_FALSE(sheet.cell(6, 4) && sheet.cell(6, 4)->style.left.visible());
    EXPECT_TRUE(sheet.cell(6, 6)->style.left.visible());
    EXPECT_TRUE(sheet.cell(6, 6)->style.bottom.visible());
}

TEST(CommentList, ValuesStayAsWritten) {
    Scratch scratch;
    scratch.write("bom/bracket.txt",
                  "Revision: 03\r\nDefinition: 1.50\r\nRevision: 04\r\nDescription: 1e3\r\n");
    const BomGrid grid = multiLevelGrid();
    const x::Workbook book = handedOver(
        [&](x::Application& excel) { writeCommentList(excel, grid, scratch.path("bom")); });
    const x::Worksheet& sheet = book.worksheet(1);
    // As numbers these would turn into 4, 1.5 and 1000. The writer keeps them by storing text, and
    // "@" is Excel's number format for text cells.
    EXPECT_EQ(sheet.cell(3, 2)->value, x::CellValue::ofText("04"));
    EXPECT_EQ(sheet.cell(3, 3)->value, x::CellValue::ofText("1.50"));
    EXPECT_EQ(sheet.cell(3, 5)->value, x::CellValue::ofText("1e3"));
    EXPECT_EQ(sheet.cell(3, 2)->style.numberFormat, "@");
}

// The order of the output is fixed and does not follow the order of the marks, so both orders of
// quantity and name give the same text. A mark that is not known adds nothing.
TEST(CompareReport, Descriptions) {
    EXPECT_EQ(compareDescription("[quantity][name]"), "Different Quantity, Version/Name Change");
    EXPECT_EQ(compareDescription("[name][quantity]"), "Different Quantity, Version/Name Change");
    EXPECT_EQ(compareDescription("[variant]"), "Version Missmatch");
    EXPECT_EQ(compareDescription("[deleted][added][changed][material]"),
              "Material Change, 3D Change, New Part, Part Removed");
    EXPECT_EQ(compareDescription("[unknown]"), "");
}

TEST(CompareReport, ResultPerRow) {
    Scratch scratch;
    CompareReportInput input{" Frame", " 01.02.2026", " Frame old", " 01.01.2026", {}};
    // Each row holds the name, the quantities, the material and the difference marks. No marks
    // gives "=", "[variant]" gives "!", and the quantity and name marks give "<>".
    input.rows = {{"4711-001+A01+Bracket", "3/2", "Steel", "[quantity][name]"},
                  {"4711-002+A01+Plate", "1/1", "Steel", ""},
                  {"4711-003+A01+Clip", "1/1", "Alu", "[variant]"}};
    const x::Workbook book =
        handedOver([&](x::Application& excel) { writeCompareReport(excel, input); });
    const x::Worksheet& sheet = book.worksheet(1);
    EXPECT_EQ(textOf(sheet, 1, 1), "Tessa - Compare BOM Report");
    EXPECT_EQ(sheet.cell(1, 1)->style.fontSize, 16);
    EXPECT_EQ(textOf(sheet, 3, 2), " Frame - 01.02.2026");
    EXPECT_EQ(textOf(sheet, 4, 2), " Frame old - 01.01.2026");
    EXPECT_EQ(textOf(sheet, 6, 5), "Result Description");
    EXPECT_TRUE(sheet.cell(6, 3)->style.italic);
    EXPECT_EQ(sheet.cell(6, 3)->style.interiorColorIndex, 15);
    // Data rows start below the headings in row 6. Colour index 3 is the red and 5 the blue that
    // the rendered cells are tested for at the end.
    struct Line {
        int row;
        const char* result;
        int colour;
        const char* description;
    } lines[] = {{7, "<>", 5, "Different Quantity, Version/Name Change"},
                 {8, "=", 4, ""},
                 {9, "!", 3, "Version Missmatch"}};
    for (const auto& l : lines) {
        EXPECT_EQ(textOf(sheet, l.row, 1), l.result);
        EXPECT_EQ(sheet.cell(l.row, 1)->style.fontColorIndex, l.colour);
        EXPECT_TRUE(sheet.cell(l.row, 1)->style.bold);
        EXPECT_EQ(textOf(sheet, l.row, 5), l.description);
    }
    // Excel would take "3/2" for a date if it were entered as a general value, so it has to be
    // stored as text.
    EXPECT_EQ(sheet.cell(7, 3)->value, x::CellValue::ofText("3/2"));
    EXPECT_EQ(textOf(sheet, 10, 1), "");  // only the rows given

    const SheetPicture picture(sheet);
    picture.save("compare_report");
    EXPECT_TRUE(picture.hasInk(picture.cellRect(1, 1)));
    EXPECT_TRUE(picture.shows(picture.cellRect(6, 3), 0xC0C0C0, 4));  // the titles' grey
    EXPECT_TRUE(picture.shows(picture.cellRect(9, 1), 0xFF0000));     // "!" in red
    EXPECT_TRUE(picture.shows(picture.cellRect(7, 1), 0x0000FF));     // "<>" in blue
    EXPECT_TRUE(picture.hasInk(picture.cellRect(7, 3)));              // "3/2"
}

TEST(Sheets, IdentifiersReadBackAsText) {
    // Part numbers, names, variants and materials that look like numbers feed purchase lists as
    // they are; quantities, weights and densities are numbers. Each sheet read back from the
    // workbook the user gets.
    struct Expected {
        int row, column;
        x::CellValue value;
    };
    // An ASSERT inside a lambda ends just the lambda. A missing cell therefore skips the remaining
    // cells of that sheet, and the other sheets are still checked.
    auto check = [](const x::Worksheet& sheet, const std::vector<Expected>& cells,
                    const char* what) {
        for (const Expected& e : cells) {
            const x::Cell* cell = sheet.cell(e.row, e.column);
            ASSERT_NE(cell, nullptr) << what << " " << e.row << "," << e.column;
            EXPECT_EQ(cell->value, e.value) << what << " " << e.row << "," << e.column;
        }
    };
    const auto text = [](const char* t) { return x::CellValue::ofText(t); };
    const auto number = [](double n) { return x::CellValue::ofNumber(n); };

    SheetRun run;
    // Assigns a new grid to the same object, so the pointer in run.input remains good.
    run.grid = BomGrid();
    run.grid.appendRow(
        row("top", "0", "1", "4711+A01+Frame+", "980", "[*P][ROW-ID1]", "", "", "980"));
    // The name and material are chosen to be damaged by any conversion: "12E3" would become 12000,
    // "07" would become 7 and "1.4300" would become 1.43.
    Cells part = row("id", ".1", "2/6", "0815+A01+12E3+07", "240 (120)", "[ROW-ID2]");
    part[FieldMaterial] = "1.4300";
    run.grid.appendRow(part);
    run.grid.appendRow(row("bare", ".1", "1/1", "0815", "5", "[ROW-ID3]"));
    const Exported bom = run.interactive({});
    check(bom.sheet(),
          {{6, 6, text("0815")},
           {6, 8, text("12E3")},
           {6, 9, text("07")},
           {6, 13, text("1.4300")},
           {7, 8, text("0815")},  // a name without a part number, whole
           {6, 3, number(2)},
           {6, 4, number(6)},
           {6, 11, number(120)},
           {6, 12, number(240)},
           {6, 14, number(7.85)}},
          "BOM sheet");

    const x::Workbook comments =
        handedOver([&](x::Application& excel) { writeCommentList(excel, run.grid, run.folder); });
    check(comments.worksheet(1), {{4, 1, text("0815")}}, "comment list");

    CompareReportInput compared{" Frame", " 01.02.2026", " Frame old", " 01.01.2026", {}};
    compared.rows = {{"0815", "3/2", "1.4300", "[quantity]"}};
    const x::Workbook report =
        handedOver([&](x::Application& excel) { writeCompareReport(excel, compared); });
    check(report.worksheet(1), {{7, 2, text("0815")}, {7, 4, text("1.4300")}}, "compare report");

    // The row supplies the name and the amount. The material comes from the compare line with the
    // same image and part name.
    const PartMatrixInput matrix =
        oneMemberMatrix("0815", {{"id", "0815+A01+12E3+07", "2"}},
                        {" Box", "id;1;2;;0815+A01+12E3+07;;120;1.4300;;;;;;"});
    const x::Workbook parts =
        handedOver([&](x::Application& excel) { writePartMatrix(excel, matrix); });
    check(parts.worksheet(1),
          {{6, 8, text("0815")},
           {9, 2, text("0815")},
           {9, 4, text("12E3")},
           {9, 5, text("07")},
           {9, 6, text("1.4300")},
           {9, 8, number(2)}},
          "part matrix");
}

TEST(PartMatrix, ProductsWithoutPartNumberShowTheirNames) {
    // Neither name has the form with a part number in front, so both go whole into the name column
    // and the columns for number and version stay empty. A plus sign at the end is cut off, but
    // "(AY)" stays. The row with that mark is bold, the other is not.
    const PartMatrixInput input = oneMemberMatrix(
        "Asm1", {{"a11", "Asm11 (AY)+", "4"}, {"n", "Norm part", "2"}},
        {" Asm1", "a11;1;4;;Asm11 (AY)+;500;;;;;;; ;[*P]", "n;1;2;;Norm part;;5;Steel;;;;; ;"});
    const x::Workbook book =
        handedOver([&](x::Application& excel) { writePartMatrix(excel, input); });
    const x::Worksheet& sheet = book.worksheet(1);
    EXPECT_EQ(textOf(sheet, 9, 2), "");
    EXPECT_EQ(textOf(sheet, 9, 3), "");
    EXPECT_EQ(textOf(sheet, 9, 4), "Asm11 (AY)");
    EXPECT_TRUE(sheet.cell(9, 4)->style.bold);
    EXPECT_EQ(textOf(sheet, 10, 3), "");
    EXPECT_EQ(textOf(sheet, 10, 4), "Norm part");
    EXPECT_FALSE(sheet.cell(10, 4)->style.bold);
}

TEST(PartMatrix, OneMember) {
    Scratch scratch;
    const std::string red = bitmapBytes(scratch, "red.bmp", 0xFFFF0000u);
    const std::string none = bitmapBytes(scratch, "none.bmp", 0xFFFFFFFFu);
    SheetPictures pictures(
        {"top.jpg", "plate.jpg"}, [&](int) { return red; }, none);
    PartMatrixInput input;
    input.titles = {"", "", " Family Member 1"};
    input.topPictures = {"", "", "top"};
    input.partNumbers = {"", "", "123456"};
    input.amounts = {"", "", "1"};
    input.topProducts = {"top;0;1;;12-344+01+Box;980;;;;;;;;"};
    input.rows = {{"asm", "12-345+01+Frame (AY)", "2"}, {"plate", "12-346+1+Plate", "4"}};
    // The first entry is a title, and the part records follow it. For the plate the first matching
    // record counts, giving 120 and "Steel" and not 99 and "Alu".
    input.compareLines = {" Box", "asm;1;2;;12-345+01+Frame (AY);500 (250)*;;;;;;;;",
                          "plate;2;4;;12-346+1+Plate;;240 (120);Steel;;;;;;",
                          // A later line with the same name must not lend its values.
                          "plate;2;4;;12-346+1+Plate;;99;Alu;;;;;;"};
    input.members = {"C:/boms/box.bom"};
    input.customerId = "zephorn";
    input.pictures = &pictures;
    const x::Workbook book =
        handedOver([&](x::Application& excel) { writePartMatrix(excel, input); });
    const x::Worksheet& sheet = book.worksheet(1);
    // Three rows inserted on top: one member and two.
    EXPECT_EQ(textOf(sheet, 1, 1), "Tessa - Part Matrix");
    EXPECT_EQ(textOf(sheet, 2, 1), "Matrix Member 1: ");
    EXPECT_EQ(textOf(sheet, 2, 2), "C:/boms/box.bom");
    // A list index becomes a column by adding 6: member 1 at index 2 is in column 8. With two
    // members the second is in column 9 and the total in column 10.
    EXPECT_EQ(textOf(sheet, 4, 8), " Family Member 1");
    EXPECT_EQ(textOf(sheet, 4, 9), "");  // no total for one member
    EXPECT_EQ(textOf(sheet, 6, 1), "Part Image");
    EXPECT_EQ(textOf(sheet, 6, 8), "123456");
    EXPECT_EQ(textOf(sheet, 7, 8), "980 g");
    EXPECT_EQ(textOf(sheet, 8, 8), "1");

    // Rows 9 and 10: the product bold across, the version as "01".
    EXPECT_TRUE(sheet.cell(9, 4)->style.bold);
    EXPECT_TRUE(sheet.cell(9, 2)->style.bold);
    EXPECT_FALSE(sheet.cell(10, 4)->style.bold);
    // The name has the version "1". It is stored as a number, and the format "00" shows it as
    // "01". On the BOM sheet the same edition keeps its revision as text.
    EXPECT_EQ(sheet.cell(10, 3)->value, x::CellValue::ofNumber(1));
    EXPECT_EQ(sheet.cell(10, 3)->style.numberFormat, "00");
    // A product's weight is taken over as written with the unit added, while for a part the number
    // in brackets is used: "240 (120)" gives "120 g".
    EXPECT_EQ(textOf(sheet, 9, 7), "500 (250)* g");
    EXPECT_EQ(textOf(sheet, 10, 7), "120 g");
    EXPECT_EQ(textOf(sheet, 10, 6), "Steel");
    EXPECT_EQ(textOf(sheet, 10, 8), "4");
    EXPECT_TRUE(sheet.cell(10, 8)->style.bold);

    // The first data row's borders are on the amounts row above it; the last row has none of
    // its own.
    EXPECT_TRUE(sheet.cell(8, 3)->style.bottom.visible());
    EXPECT_TRUE(sheet.cell(8, 3)->style.top.visible());
    EXPECT_FALSE(sheet.cell(10, 3)->style.bottom.visible());
    EXPECT_EQ(sheet.frozenRows(), 7);

    // The pictures moved down with their rows.
    ASSERT_EQ(sheet.pictures().size(), 3u);
    // The member's top picture comes first, then one picture for each part row. "asm" has no entry
    // in the name list and gets the fallback, so the red bytes are tested on the plate.
    EXPECT_EQ(sheet.pictures()[0].from.row, 5);
    EXPECT_EQ(sheet.pictures()[1].from.row, 9);
    EXPECT_EQ(sheet.pictures()[2].from.row, 10);
    EXPECT_EQ(sheet.pictures()[2].bytes, red);

    const SheetPicture picture(sheet);
    picture.save("part_matrix");
    EXPECT_TRUE(picture.hasInk(picture.cellRect(9, 4)));  // the product's name
    EXPECT_TRUE(picture.shows(picture.pictureRect(sheet.pictures()[2]), 0xFF0000, 8));
    EXPECT_TRUE(picture.shows(rightEdge(picture, 9, 3), 0x808080, 8));
    EXPECT_FALSE(picture.hasInk(picture.cellRect(10, 9)));
}

TEST(PartMatrix, FromAFamily) {
    Scratch scratch;
    scratch.write("bom/forcompare.dat",
                  "top;;1;;1-0+A01+Machine+X;1500;;;;;;; ;[*P][ROW-ID1];\r\n"
                  "asm;;1;;12-345+A01+Frame+X;500;;;;;;; ;[*P][ROW-ID2];\r\n"
                  "plate;;4;;12-346+A01+Plate+X;;120;Steel;;;;; ;[ROW-ID3];\r\n");
    // The first member comes from forcompare.dat in the loaded folder, so start() has to succeed
    // before another member is added. In both sources the first record is the top product, which
    // becomes a column heading and not a row.
    FamilyBom family;
    LoadedBom loaded;
    loaded.folder = scratch.path("bom");
    loaded.title = " Machine";
    loaded.creationDate = " 01.12.2026 09:30:00";
    ASSERT_TRUE(family.start(loaded).ok);
    FamilyMember second;
    second.memberLine = "M2.bom -  02.12.2026 09:30:00";
    second.compareLines = {"top2;;1;;2-0+A01+Machine+X;1700;;;;;;; ;[*P][ROW-ID1];",
                           "plate;;6;;12-346+A01+Plate+X;;120;Steel;;;;; ;[ROW-ID2];"};
    std::string error;
    ASSERT_TRUE(family.addMember(std::move(second), &error)) << error;

    PartMatrixInput input = partMatrixInput(family);
    const x::Workbook book =
        handedOver([&](x::Application& excel) { writePartMatrix(excel, input); });
    const x::Worksheet& sheet = book.worksheet(1);
    // Four rows inserted on top: two members and two.
    EXPECT_EQ(textOf(sheet, 2, 2), "Machine -  01.12.2026 09:30:00");
    EXPECT_EQ(textOf(sheet, 3, 2), "M2.bom -  02.12.2026 09:30:00");
    EXPECT_EQ(textOf(sheet, 5, 9), " Family Member 2");
    EXPECT_EQ(textOf(sheet, 5, 10), " Total Amount");
    EXPECT_EQ(textOf(sheet, 7, 8), "1-0");
    EXPECT_EQ(textOf(sheet, 8, 9), "1700 g");
    // The product row bold, the shared plate with both quantities and its total.
    EXPECT_EQ(textOf(sheet, 10, 4), "Frame (AY)");
    EXPECT_TRUE(sheet.cell(10, 2)->style.bold);
    EXPECT_EQ(textOf(sheet, 11, 6), "Steel");
    EXPECT_EQ(textOf(sheet, 11, 8), "4");
    EXPECT_EQ(textOf(sheet, 11, 9), "6");
    // Both members have the plate under the same image and part name, so it takes one row: 4 + 6 =
    // 10. The frame occurs in the first member only and has its own row above.
    EXPECT_EQ(textOf(sheet, 11, 10), "10");
}

TEST(PartMatrix, TopProductWeightsOfTheMembersOnly) {
    Scratch scratch;
    const std::string red = bitmapBytes(scratch, "red.bmp", 0xFFFF0000u);
    const std::string none = bitmapBytes(scratch, "none.bmp", 0xFFFFFFFFu);
    for (const bool weights : {true, false}) {
        SheetPictures pictures(
            {"top1.jpg", "top2.jpg", "plate.jpg"}, [&](int) { return red; }, none);
        PartMatrixInput input;
        // The total is one more entry in every list, empty where it has nothing to show, so that
        // all lists keep the same length and the same columns.
        input.titles = {"", "", " Family Member 1", " Family Member 2", " Total Amount"};
        input.topPictures = {"", "", "top1", "top2", ""};
        input.partNumbers = {"", "", "111", "222", ""};
        input.amounts = {"", "", "1", "1", ""};
        input.topProducts = {"top1;0;1;;111+01+Box;980;;;;;;;;",
                             "top2;0;1;;222+01+Box;450;;;;;;;;"};
        // Switching the weights off empties the member cells in row 8, but the row and its label
        // stay. The rows below keep their places either way.
        input.topProductWeights = weights;
        input.rows = {{"plate", "12-346+1+Plate", "4", "2", "6"}};
        input.compareLines = {" Box", "plate;2;4;;12-346+1+Plate;;55;Steel;;;;;;"};
        input.members = {"box1.bom - 01.01.2026", "box2.bom - 02.01.2026"};
        input.customerId = "zephorn";
        input.pictures = &pictures;
        const x::Workbook book =
            handedOver([&](x::Application& excel) { writePartMatrix(excel, input); });
        const x::Worksheet& sheet = book.worksheet(1);
        // Each member's top product weight, none for the total; none at all without them.
        EXPECT_EQ(textOf(sheet, 8, 8), weights ? "980 g" : "") << weights;
        EXPECT_EQ(textOf(sheet, 8, 9), weights ? "450 g" : "") << weights;
        EXPECT_EQ(textOf(sheet, 8, 10), "");
        EXPECT_EQ(textOf(sheet, 8, 1), "Product Weight:");
        // Frozen below the amounts; the members' pictures moved down with the four rows.
        EXPECT_EQ(sheet.frozenRows(), 8);
        // Two members and one part row make three pictures, as the total column has none. The
        // members share a row and stand side by side.
        ASSERT_EQ(sheet.pictures().size(), 3u);
        EXPECT_EQ(sheet.pictures()[1].from.row, 6);
        EXPECT_GT(sheet.pictures()[1].from.column, sheet.pictures()[0].from.column);
    }
}
