// "Compare BOM" through the real windows: the loaded fixture BOM against older containers, the
// compare window's filter, row clicks and column widths, and the details window with its viewers.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "bom/compare.h"
#include "bom/excel_sheets.h"
#include "bom/generator.h"
#include "bom/record.h"
#include "bom_ui/form_compare.h"
#include "bom_ui/forms.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/process.h"
#include "outlookbtn/outlookbtn.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;

namespace {

// A container built from records with the given creation date.
fs::path writeContainer(const Sandbox& sandbox, const std::string& name,
                        const std::vector<std::string>& records, const std::string& date) {
    const fs::path exportFile = writeFixtureExport(sandbox, "source-" + name, true, records);
    // The date must be in the export folder before buildAndSave reads that folder. It is the date
    // the compare later shows and checks against the loaded BOM.
    sandbox.write("source-" + name + "/date.vzk", date);
    const fs::path container = sandbox.path(name);
    buildAndSave(exportFile.parent_path(), container);
    return container;
}

// The fixture as an older version: the plate in aluminium, the foil not yet there, a part that
// was removed since.
std::vector<std::string> olderRecords() {
    std::vector<std::string> records;
    for (const auto& record : fixtureRecords()) {
        // The foil is then found only in the loaded BOM, which the compare marks as added.
        if (record.find("+Foil+") != std::string::npos) continue;
        // The semicolons belong to the search text, so only a whole field "Steel" is exchanged and
        // not a part of some longer text.
        records.push_back(record.find("+Plate+") != std::string::npos
                              ? replaced(record, ";Steel;", ";Alu;")
                              : record);
    }
    // This part is in no fixture record, so the compare finds it only on the old side and marks it
    // as deleted.
    records.push_back(part("gone", 1, "4711-500+A01+Gone+X*IP4711-000+A01+Box.1[ZID1]", "5", "13"));
    return records;
}

// The texts of one compare row. With the defaulted comparison a test can check a whole list, order
// included, in a single expectation.
struct Listed {
    std::string name, mark, quantities, materials;
    bool operator==(const Listed&) const = default;
};
// GoogleTest finds this function by its argument type and prints rows as readable text when lists
// differ; without it a failure would show raw bytes.
void PrintTo(const Listed& l, std::ostream* os) {
    *os << "{" << l.name << " | " << l.mark << " | " << l.quantities << " | " << l.materials << "}";
}

// Reads through the model's rowAt, so it returns the rows as they stand at that moment: with the
// filter on, only the marked ones.
std::vector<Listed> listedRows(TFormCompare& compare) {
    std::vector<Listed> rows;
    for (int r = 0; r < compare.model()->rowCount(); ++r) {
        const bom::CompareRow* row = compare.model()->rowAt(r);
        rows.push_back({row->name, row->mark, row->quantities, row->materials});
    }
    return rows;
}

// The filter changes row numbers, so tests look a row up by name just before they use it. A name
// that is not listed gives -1.
int rowNamed(TFormCompare& compare, const std::string& name) {
    for (int r = 0; r < compare.model()->rowCount(); ++r)
        if (compare.model()->rowAt(r)->name == name) return r;
    return -1;
}

// The click handler takes no row, so the current cell has to be set first. The handler is called
// directly, without a mouse event.
void clickRow(TFormCompare& compare, int row) {
    compare.StringGrid1->setCurrentIndex(compare.model()->index(row, 1));
    compare.StringGrid1Click();
}

// Earlier than the fixture's 01.02.2026 10:11:12, so the date rule lets this container pass. The
// leading space and the line end are part of the file's text; the window keeps the space and drops
// the line end.
const std::string kOlderDate = " 15.01.2026 08:00:00\r\n";

// The loaded fixture compared with `container`; the window when it was shown.
TFormCompare* compareWith(Window& window, const fs::path& container) {
    // The file has to be queued before the click, because the compare asks for it while
    // CompareBtnClick is still running.
    window.files.push_back(container);
    window.form->CompareBtnClick();
    // The window object may exist although this compare was refused, so being visible decides.
    // Tests for refused containers expect the null pointer.
    TFormCompare* compare = window.form->FormCompare;
    return compare && compare->isVisible() ? compare : nullptr;
}

// The stand-ins of the viewers put into the BOM folder, logging into `log`.
void useViewerStandins(const fs::path& folder, const fs::path& log) {
    // Needs a loaded BOM, since the programs are copied into its folder. copy_file throws when the
    // target exists, so this can be done once per folder. The environment variable holds for the
    // whole test process, and the test that sets it removes it at its end.
    const fs::path standins = VIEWER_STANDINS;
    for (const char* program : {"pictorama", "Solidscope", "facetraviewer"})
        fs::copy_file(standins / program, folder / program);
    ::setenv("TESSA_VIEWER_LOG", log.c_str(), 1);
}

// The one start the action makes.
std::vector<std::string> startOf(const fs::path& log, const std::function<void()>& act) {
    // A viewer is a process of its own and writes its log line some time after the action returns,
    // hence the wait. With 2 lines before and 3 after, the third is returned; with 4 the result is
    // empty, so a double start fails the caller's comparison.
    const size_t before = loggedStarts(log).size();
    act();
    EXPECT_TRUE(waitUntil([&] { return loggedStarts(log).size() > before; }));
    const auto all = loggedStarts(log);
    return all.size() == before + 1 ? all.back() : std::vector<std::string>{};
}

}  // namespace

TEST(CompareWindow, ComparesWithAnOlderContainerAndFilters) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    const fs::path older = writeContainer(sandbox, "older.bom", olderRecords(), kOlderDate);
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    // The BOM is built after the window opens, and the compare needs it loaded, so nothing may go
    // on before the build is done.
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;

    TFormCompare* compare = compareWith(window, older);
    ASSERT_NE(compare, nullptr);
    testing_support::expectShownWhole(compare);
    EXPECT_EQ(compare->ModellName->text(), " older.bom");
    EXPECT_EQ(compare->ErstellDatum->text(), " 15.01.2026 08:00:00");
    // The old container is unpacked into a folder directly under the user folder, apart from the
    // loaded BOM's own files.
    EXPECT_EQ(fs::path(form.CompContainerPfad).parent_path(), sandbox.userFolder());
    // Quantities and materials read new/old and stay empty when both sides agree: the foil, once
    // in the new BOM and not in the old one, gives "1/0", the removed part "0/1", the plate
    // "Steel/Alu".
    const std::vector<Listed> all = {
        {"4711-100+A01+Frame", "", "", ""},
        {"4711-101+A01+Bolt+X", "", "", ""},
        {"4711-200+A01+Plate+X", "[material]", "", "Steel/Alu"},
        {"4711-300+A01+Clip+LH", "", "", ""},
        {"4711-400+A01+Foil+X", "[added]", "1/0", ""},
        {"4711-500+A01+Gone+X", "[deleted]", "0/1", ""},
    };
    ASSERT_EQ(listedRows(*compare), all);
    // Column 0 shows the mark as a picture, so the image is compared with the one that belongs to
    // the material mark.
    EXPECT_EQ(compare->model()
                  ->index(rowNamed(*compare, "4711-200+A01+Plate+X"), 0)
                  .data(Qt::DecorationRole)
                  .value<QImage>(),
              ComparePicture("material"));

    // The filter keeps the marked rows in their order, and gives every row back.
    compare->FilterHintsBtnClick();
    EXPECT_EQ(listedRows(*compare), (std::vector<Listed>{all[2], all[4], all[5]}));
    EXPECT_EQ(compare->FilterHintsBtn->bitmap(), ComparePicture("filter_differences_active"));
    compare->FilterHintsBtnClick();
    EXPECT_EQ(listedRows(*compare), all);

    // A row click selects the part in the main window; a deleted row selects nothing.
    clickRow(*compare, rowNamed(*compare, "4711-300+A01+Clip+LH"));
    // Remembered because the next click must leave the selection exactly here: the deleted part
    // has no row in the loaded BOM that could be selected.
    const int clipRow = form.currentRow();
    EXPECT_EQ(form.session.grid.cell(clipRow, bom::FieldName), "4711-300+A01+Clip+LH");
    clickRow(*compare, rowNamed(*compare, "4711-500+A01+Gone+X"));
    EXPECT_EQ(form.currentRow(), clipRow);

    // Widening the window widens only the material column, which fills the grid.
    std::array<int, 4> before{};
    // The widths are taken before the resize, as the expectations below are about the difference
    // and not about fixed pixel numbers.
    for (int c = 0; c < 4; ++c)
        before[c] = compare->StringGrid1->columnWidth(c);
    compare->resize(compare->width() + 120, compare->height());
    // The grid gets its new size only when events are handled, so the test waits for the material
    // column to grow before it checks the others.
    ASSERT_TRUE(waitUntil([&] { return compare->StringGrid1->columnWidth(3) > before[3]; },
                          std::chrono::seconds(10)));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(compare->StringGrid1->columnWidth(c), before[c]) << c;
    // The window grew by 120 pixels, and all of them have to arrive in the last column.
    EXPECT_EQ(compare->StringGrid1->columnWidth(3), before[3] + 120);
    // The compare window is still open here, so the settings must have taken the new width during
    // the resize and not first on closing.
    EXPECT_EQ(form.settings.compareWidth, compare->width());
    EXPECT_TRUE(form.settings.compareDoColumnsWidth);

    // The next compare replaces the old container's folder.
    const fs::path firstFolder = form.CompContainerPfad;
    ASSERT_NE(compareWith(window, older), nullptr);
    // firstFolder is a copy of the path, taken before the second compare put a new one into the
    // member. The new folder must be a different one, and the old one must be gone from the disk.
    EXPECT_NE(form.CompContainerPfad, firstFolder);
    EXPECT_FALSE(fs::exists(firstFolder));
    form.close();
    // Closing the main window deletes the unpacked folder too; the member still holds its path,
    // which makes this check possible.
    EXPECT_FALSE(fs::exists(form.CompContainerPfad));
}

namespace {

// A cell that was not written comes back as a null pointer and is read as empty text. The table
// reader below depends on that to find the end of the rows.
std::string cellText(const platform::excel::Worksheet& sheet, int row, int column) {
    const platform::excel::Cell* cell = sheet.cell(row, column);
    return cell ? cell->value.toString() : std::string();
}

}  // namespace

// Reads the written workbook back instead of asking the window, so the check covers the file a
// user gets. The sandbox notes the opened workbooks in excelOpened, where the test finds their
// paths.
TEST(CompareWindow, ReportToTheSpreadsheetFollowsTheFilter) {
    namespace x = platform::excel;
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    const fs::path older = writeContainer(sandbox, "older.bom", olderRecords(), kOlderDate);
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TFormCompare* compare = compareWith(window, older);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->SendToExcelBtn->toolTip(), "Create Excel Spret Sheet");

    // A real mouse click, so the connection from the button to the report is tested along with the
    // report.
    QTest::mouseClick(compare->SendToExcelBtn, Qt::LeftButton);
    // An assertion and not an expectation, because the first entry is used right after it.
    ASSERT_EQ(sandbox.excelOpened.size(), 1u);
    x::Workbook all;
    std::string error;
    ASSERT_TRUE(x::readXlsx(sandbox.excelOpened[0], all, &error)) << error;
    const x::Worksheet& sheet = all.worksheet(1);
    EXPECT_EQ(cellText(sheet, 1, 1), "Tessa - Compare BOM Report");
    EXPECT_EQ(cellText(sheet, 3, 2), " box.bom - 01.02.2026 10:11:12");
    EXPECT_EQ(cellText(sheet, 4, 2), " older.bom - 15.01.2026 08:00:00");
    EXPECT_EQ(cellText(sheet, 6, 5), "Result Description");
    struct Line {
        std::string result, name, quantity, material, description;
        bool operator==(const Line&) const = default;
    };
    // The table starts in row 7 and ends at the first row without a name in column 2. Column 1
    // holds the result sign, and the quantity, material and description cells may be empty, so
    // only the name can tell where the rows end.
    auto lines = [&](const x::Worksheet& s) {
        std::vector<Line> found;
        for (int r = 7; !cellText(s, r, 2).empty(); ++r)
            found.push_back({cellText(s, r, 1), cellText(s, r, 2), cellText(s, r, 3),
                             cellText(s, r, 4), cellText(s, r, 5)});
        return found;
    };
    // Rows without a mark get "=" and no description. Marked rows get "<>" and words for the mark:
    // [material] becomes "Material Change", [added] "New Part" and [deleted] "Part Removed".
    const std::vector<Line> expected = {
        {"=", "4711-100+A01+Frame", "", "", ""},
        {"=", "4711-101+A01+Bolt+X", "", "", ""},
        {"<>", "4711-200+A01+Plate+X", "", "Steel/Alu", "Material Change"},
        {"=", "4711-300+A01+Clip+LH", "", "", ""},
        {"<>", "4711-400+A01+Foil+X", "1/0", "", "New Part"},
        {"<>", "4711-500+A01+Gone+X", "0/1", "", "Part Removed"},
    };
    EXPECT_TRUE(lines(sheet) == expected);
    // The foil is the fifth line of a table that starts in row 7, so it stands in row 11. Its
    // "1/0" has to be stored as text, since a spreadsheet may read such a value as a date.
    EXPECT_EQ(sheet.cell(11, 3)->value, x::CellValue::ofText("1/0"));  // no date
    // Row 7 holds an equal part and row 9 the changed plate; the two results must differ in font
    // colour as well as in their sign.
    EXPECT_EQ(sheet.cell(7, 1)->style.fontColorIndex, 4);
    EXPECT_EQ(sheet.cell(9, 1)->style.fontColorIndex, 5);

    // With the filter on, only the marked rows go into the report.
    compare->FilterHintsBtnClick();
    QTest::mouseClick(compare->SendToExcelBtn, Qt::LeftButton);
    ASSERT_EQ(sandbox.excelOpened.size(), 2u);
    x::Workbook filtered;
    ASSERT_TRUE(x::readXlsx(sandbox.excelOpened[1], filtered, &error)) << error;
    EXPECT_TRUE(lines(filtered.worksheet(1)) ==
                (std::vector<Line>{expected[2], expected[4], expected[5]}));

    // Without a program that opens workbooks the report is still written, and the message says
    // where, as the main window's outputs do.
    fs::path written;
    // This opener notes the path and then fails, so the test can read the report although no
    // program took it.
    x::setOpener([&written](const fs::path& file, std::string* why) {
        written = file;
        if (why) *why = "no spreadsheet program";
        return false;
    });
    Answerer answerer;
    // The answer is queued before the click, because the message comes up while the click is still
    // being handled.
    answerer.answers = {"OK"};
    QTest::mouseClick(compare->SendToExcelBtn, Qt::LeftButton);
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].text,
              QString::fromStdString(bom::notOpenedMessage(written.string())));
    x::Workbook unopened;
    ASSERT_TRUE(x::readXlsx(written, unopened, &error)) << error;
    // The filter is still on from the step before, so this report must equal the filtered one.
    EXPECT_TRUE(lines(unopened.worksheet(1)) == lines(filtered.worksheet(1)));
}

// The loaded BOM must not be older than the container it is compared with. The test takes a date
// just above the limit, a text that is no date, a damaged file, and then the loaded container
// itself with an equal date.
TEST(CompareWindow, DateRuleAndSelfCompare) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    // One second after the fixture's 10:11:12, the smallest step the date text can express, and
    // already enough to be refused.
    const fs::path newer =
        writeContainer(sandbox, "newer.bom", fixtureRecords(), " 01.02.2026 10:11:13\r\n");
    const fs::path broken = writeContainer(sandbox, "broken.bom", fixtureRecords(), "yesterday");
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    Answerer answerer;

    // Each refused compare brings one message, so one answer is queued before each call. The texts
    // are checked together afterwards, in the order of the calls.
    answerer.answers = {"OK"};
    EXPECT_EQ(compareWith(window, newer), nullptr);
    answerer.answers = {"OK"};
    EXPECT_EQ(compareWith(window, broken), nullptr);
    answerer.answers = {"OK"};
    EXPECT_EQ(compareWith(window, sandbox.write("damaged.bom", "not a container")), nullptr);
    ASSERT_EQ(answerer.messages.size(), 3u);
    EXPECT_EQ(answerer.messages[0].text, "please load newer BOM first!");
    EXPECT_EQ(answerer.messages[1].text, "'yesterday' is not a valid date and time");
    EXPECT_EQ(answerer.messages[2].caption, "Strukton - Import Error!");
    EXPECT_EQ(window.form->session.container, box);  // the loaded BOM stays

    // The same container: an equal date passes and nothing is marked.
    TFormCompare* compare = compareWith(window, box);
    ASSERT_NE(compare, nullptr);
    // Five is the number of parts in the fixture; the sixth row of the first test came from the
    // part that only olderRecords adds.
    EXPECT_EQ(compare->model()->rowCount(), 5);
    for (const auto& row : listedRows(*compare))
        EXPECT_EQ(row.mark, "") << row.name;
    compare->FilterHintsBtnClick();
    // With no marked row the filter shows an empty list and does not fall back to all rows.
    EXPECT_EQ(compare->model()->rowCount(), 0);
    compare->close();
    // Closing the window switches the filter off, so the next compare starts with the full list.
    EXPECT_FALSE(compare->FilterDifferences);
    window.form->close();
}

// The details window is modal: the double click returns only after it is closed. The checks
// therefore run inside the answerer's callback while the window is open, and what they collect is
// compared afterwards.
TEST(CompareWindow, DetailsOfBothSidesAndTheirViewers) {
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    std::vector<std::string> records = olderRecords();
    // A second row of the clip's number in the old BOM: a version conflict.
    records.push_back(
        part("clip", 1, "4711-300+A02+Clip+LH*IP4711-000+A01+Box.1[ZID1]", "3", "14", "X"));
    const fs::path older = writeContainer(sandbox, "older.bom", records, kOlderDate);
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    TFormCompare* compare = compareWith(window, older);
    ASSERT_NE(compare, nullptr);
    TFormCompareDetails& details = *compare->FormCompareDetails;
    const fs::path log = sandbox.path("starts.jsonl");
    // Placed after the build and the compare, since session.folder has to be the folder of the
    // loaded BOM.
    useViewerStandins(form.session.folder, log);

    Answerer answerer;
    std::function<void(TFormCompareDetails&)> inspect;
    struct Shown {
        QString caption, text;
        bool readOnly = false, deleteVisible = true;
    };
    std::vector<Shown> comments;
    // The comment dialog opens from inside the details window, so this callback can run again
    // while it is still busy with the details. Returning false leaves a dialog to the queued
    // answers, which the version conflict's message at the end needs.
    answerer.onDialog = [&](QWidget* dialog) {
        if (auto* comment = qobject_cast<TFormComment*>(dialog)) {
            comments.push_back({comment->windowTitle(), comment->Memo1->toPlainText(),
                                comment->Memo1->isReadOnly(), comment->DeleteBtn->isVisible()});
            // The test presses the save button even though the comment is read-only; the file is
            // checked later to show that nothing was written.
            comment->SaveBtn->click();
            return true;
        }
        if (dialog != &details) return false;
        if (inspect) inspect(details);
        // Without this click the details window would stay open and the double click would not
        // return.
        details.CloseBtn->click();
        return true;
    };
    // Returns whether the details window really came up, so a check that did not run cannot pass
    // unnoticed. The stored function refers to locals of this call and is valid only until it
    // returns; each opening puts in a new one.
    auto openDetails = [&](const std::string& name, std::function<void(TFormCompareDetails&)> f) {
        bool seen = false;
        inspect = [&](TFormCompareDetails& d) {
            seen = true;
            f(d);
        };
        compare->StringGrid1->setCurrentIndex(compare->model()->index(rowNamed(*compare, name), 1));
        compare->StringGrid1DblClick();
        return seen;
    };
    const QImage placeholder = ComparePicture("part_does_not_exist");

    // An added part: the new side only.
    EXPECT_TRUE(openDetails("4711-400+A01+Foil+X", [&](TFormCompareDetails& d) {
        EXPECT_EQ(d.New.EditPartName->text(), " 4711-400+A01+Foil+X");
        EXPECT_EQ(d.New.BOMName->text(), " box.bom");
        EXPECT_TRUE(d.New.EnlargeImage->isEnabled());
        EXPECT_EQ(d.Old.EditPartName->text(), "");
        // The placeholder takes the same way through QPixmap as the shown picture did, because
        // that conversion can change the image format and a direct comparison could then fail.
        EXPECT_EQ(d.Old.Image->pixmap().toImage(), QPixmap::fromImage(placeholder).toImage());
        // A side without the part has nothing to enlarge, view or comment, so all four of its
        // buttons must be off.
        for (QPushButton* b : {d.Old.EnlargeImage, d.Old.Btn2D, d.Old.Btn3D, d.Old.BtnComment})
            EXPECT_FALSE(b->isEnabled());
        // Each kind of mark has its own icon. The one for an added part shows its picture, while
        // another that does not apply to this row shows the grey one.
        EXPECT_EQ(d.markIcons[5]->pixmap().toImage(),
                  QPixmap::fromImage(ComparePicture("added")).toImage());
        EXPECT_EQ(d.markIcons[0]->pixmap().toImage(),
                  QPixmap::fromImage(ComparePicture("io_gray")).toImage());
    }));
    // A deleted part: the old side only, read from the old container's folder.
    EXPECT_TRUE(openDetails("4711-500+A01+Gone+X", [&](TFormCompareDetails& d) {
        EXPECT_EQ(d.New.EditPartName->text(), "");
        EXPECT_FALSE(d.New.EnlargeImage->isEnabled());
        EXPECT_EQ(d.Old.EditPartName->text(), " 4711-500+A01+Gone+X");
        EXPECT_EQ(d.Old.BOMName->text(), " older.bom");
        // The path is shown without a file extension. It has to point into the unpacked old
        // container, not into the folder of the loaded BOM.
        EXPECT_EQ(d.Old.ImagePfad->text().toStdString(),
                  (form.CompContainerPfad / "gone").string());
    }));
    // The plate on both sides, with its viewers: the picture, and the STL file over the mesh.
    sandbox.write((form.session.folder / "plate.vzk3d").string(), "mesh");
    // The new side gets both a mesh and an STL file to show that the STL file is preferred. The
    // old side gets the mesh alone, so its 3D button has to start the other viewer.
    sandbox.write((form.session.folder / "plate.stl").string(), "solid");
    sandbox.write((form.session.folder / "plate.pdf").string(), "pdf");
    sandbox.write((form.CompContainerPfad / "plate.vzk3d").string(), "mesh");
    // A comment an editor wrote as UTF-8 without a mark, over two lines.
    const std::string olderComment = "older \xE2\x89\xA5 \xCE\xA9\n\xE6\xB5\x8B\xE8\xAF\x95\n";
    sandbox.write((form.CompContainerPfad / "plate.txt").string(), olderComment);
    // The drawing is opened with the program registered for .pdf, so a recording program is
    // registered here and the start lands in the same log.
    ASSERT_TRUE(
        MyFunctions::RegisterFileType(".pdf", "Test.pdf", "test file",
                                      (fs::path(VIEWER_STANDINS) / "recording_opener").string()));
    EXPECT_TRUE(openDetails("4711-200+A01+Plate+X", [&](TFormCompareDetails& d) {
        EXPECT_EQ(d.New.EditMaterial->text(), " Steel");
        EXPECT_EQ(d.Old.EditMaterial->text(), " Alu");
        EXPECT_EQ(d.New.EditWeight->text(), "  250");
        // The picture itself is not compared; it is enough that the plate has a picture other than
        // the placeholder.
        EXPECT_NE(d.New.Image->pixmap().toImage(), QPixmap::fromImage(placeholder).toImage());
        EXPECT_TRUE(d.New.Btn3D->isEnabled());
        using Start = std::vector<std::string>;
        // One handler serves both sides and takes the side from the button passed to it: the
        // handler named after the new side, given the old side's button, must open the file of the
        // old container.
        EXPECT_EQ(startOf(log, [&] { d.EnlargeImageNewClick(d.Old.EnlargeImage); }),
                  (Start{"pictorama", (form.CompContainerPfad / "plate.jpg").string()}));
        EXPECT_EQ(startOf(log, [&] { d.Btn3DNewClick(d.New.Btn3D); }),
                  (Start{"facetraviewer", (form.session.folder / "plate.stl").string()}));
        EXPECT_EQ(startOf(log, [&] { d.Btn2DNewClick(d.New.Btn2D); }),
                  (Start{"recording_opener", (form.session.folder / "plate.pdf").string()}));
        d.BtnCommentNewClick(d.Old.BtnComment);
        // The mesh viewer gets the name, material and weight after the file. They are the texts of
        // the window's fields, so their leading spaces arrive as well.
        EXPECT_EQ(startOf(log, [&] { d.Btn3DNewClick(d.Old.Btn3D); }),
                  (Start{"Solidscope", (form.CompContainerPfad / "plate.vzk3d").string(),
                         " 4711-200+A01+Plate+X", " Alu", "  250"}));
    }));
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].caption, "Comment of  4711-200+A01+Plate+X");
    // The characters outside ASCII must arrive intact and the inner line break stays, but the line
    // end after the last line is not shown.
    EXPECT_EQ(comments[0].text,
              QString::fromUtf8("older \xE2\x89\xA5 \xCE\xA9\n\xE6\xB5\x8B\xE8\xAF\x95"));
    EXPECT_TRUE(comments[0].readOnly);
    EXPECT_FALSE(comments[0].deleteVisible);
    // Compared byte for byte with what was written, as the save button was pressed in the
    // read-only dialog.
    EXPECT_EQ(Scratch::read(form.CompContainerPfad / "plate.txt"), olderComment);
    // A version conflict has no details.
    answerer.answers = {"OK"};
    // The old BOM has the clip as A01 and as A02, so the row stands for more than one part. The
    // double click then brings a message instead of the window, and openDetails returns false.
    EXPECT_FALSE(openDetails("4711-300+A01+Clip+LH", [](TFormCompareDetails&) {}));
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].caption, "Strukton - Strukton Compare");
    ::unsetenv("TESSA_VIEWER_LOG");
    form.close();
}

// The generator reports what it changed, and the compare has to find just that among 1500 records.
// The fixed seed keeps the data the same from run to run. Rows are checked in both directions:
// each listed row has the expected mark, and each change has a row.
TEST(CompareWindow, GeneratedVersionsShowEveryChangeAndNothingElse) {
    Sandbox sandbox;
    bom::GeneratorOptions first;
    first.records = 1500;
    first.seed = 7;
    std::string error;
    ASSERT_TRUE(bom::generateExportFolder(sandbox.path("v1"), first, &error)) << error;
    bom::SecondVersionOptions second;
    // Four kinds of change with four parts each make the 16 entries expected in marks below;
    // added, removed and doubled numbers are reported in sets of their own.
    second.quantity = second.material = second.compValue = second.version = 4;
    second.added = second.removed = 3;
    second.doubled = 2;
    // Comes on top of the reported changes and must not lead to marks: a part that differs only in
    // this way is expected to stay unmarked.
    second.decimalCommas = true;
    bom::SecondVersionChanges changes;
    ASSERT_TRUE(bom::generateSecondVersion(sandbox.path("v1"), sandbox.path("v2"), second, &changes,
                                           &error))
        << error;
    ASSERT_EQ(changes.marks.size(), 16u);
    auto containerOf = [&](const std::string& folder, const std::string& name) {
        buildAndSave(sandbox.path(folder), sandbox.path(name));
        return sandbox.path(name);
    };
    const fs::path older = containerOf("v1", "v1.bom");
    const fs::path newer = containerOf("v2", "v2.bom");
    // The doubled numbers bring up the version check after the build: left as it is.
    Answerer answerer;
    // close() returns true once the dialog is closed, which also tells the answerer that the
    // dialog was dealt with.
    answerer.onDialog = [](QWidget* dialog) { return static_cast<QDialog*>(dialog)->close(); };
    answerer.answers = {"Yes"};  // continue anyway
    Window window({{newer.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TFormCompare* compare = compareWith(window, older);
    ASSERT_NE(compare, nullptr);

    // Numbers that occur twice on either side are variants whatever else changed.
    const bom::PartNumberRules rules;
    // The counts use the same key as the compare, so lines that it treats as one number fall
    // together here too. A count above 1 on either side makes the number a variant.
    std::map<std::string, int> oldCount, newCount;
    const bom::CompareResult& result = *compare->model()->result();
    for (const auto& line : result.oldLines())
        ++oldCount[bom::compareKey(rules, bom::fieldView(line, bom::FieldName))];
    for (const auto& line : result.newLines())
        ++newCount[bom::compareKey(rules, bom::fieldView(line, bom::FieldName))];
    std::set<std::string> seen;
    for (const auto& row : listedRows(*compare)) {
        const std::string key = bom::compareKey(rules, row.name);
        seen.insert(key);
        std::string expected;
        // The order of the cases matters. A number that occurs twice and was also changed is
        // expected as a variant, so that case is asked first. When no case fits, the expected mark
        // stays empty, and a mark on an unchanged part fails the test.
        if (oldCount[key] > 1 || newCount[key] > 1 || changes.doubled.count(key))
            expected = "[variant]";
        else if (changes.added.count(key))
            expected = "[added]";
        else if (changes.removed.count(key))
            expected = "[deleted]";
        else if (changes.marks.count(key))
            expected = changes.marks[key];
        EXPECT_EQ(row.mark, expected) << row.name;
    }
    // The loop over the rows cannot notice a row that is missing, so the changes are gone through
    // as well and looked up among the keys seen.
    for (const auto& [number, mark] : changes.marks)
        EXPECT_TRUE(seen.count(number)) << number;  // no change hidden
    for (const auto* numbers : {&changes.added, &changes.removed, &changes.doubled})
        for (const auto& number : *numbers)
            EXPECT_TRUE(seen.count(number)) << number;

    // The filter keeps exactly the marked rows.
    const auto all = listedRows(*compare);
    compare->FilterHintsBtnClick();
    std::vector<Listed> marked;
    // The copy keeps the order, so the comparison below also fails if the filter rearranges the
    // rows.
    std::copy_if(all.begin(), all.end(), std::back_inserter(marked),
                 [](const Listed& l) { return !l.mark.empty(); });
    EXPECT_EQ(listedRows(*compare), marked);
    window.form->close();
}

TEST(CompareWindow, PicturesFitTheBoxOrShowThePlaceholder) {
    Sandbox sandbox;
    const QImage placeholder = ComparePicture("part_does_not_exist");
    const fs::path wide = sandbox.path("wide.jpg");
    std::string error;
    ASSERT_TRUE(platform::image::writeJpeg(
        wide, platform::image::Image::filled(260, 88, 0xFFD02020u), 95, &error));
    // 260 x 88 fits as 130 x 44, centred: white above and below.
    const QImage fitted = TFormCompareDetails::fittedPicture(wide);
    ASSERT_EQ(fitted.size(), QSize(130, 88));
    // Half size gives a height of 44 in a box of 88, so the picture lies between 22 and 66. Rows
    // 10 and 80 are in the white bands, row 44 is in the middle of the picture.
    EXPECT_EQ(fitted.pixelColor(65, 10), QColor(Qt::white));
    // Bounds instead of an exact colour, because JPEG compression and scaling shift the values a
    // little.
    EXPECT_GT(fitted.pixelColor(65, 44).red(), 180);
    EXPECT_LT(fitted.pixelColor(65, 44).green(), 80);
    EXPECT_EQ(fitted.pixelColor(65, 80), QColor(Qt::white));
    // A picture that cannot be loaded, or none at all, shows the placeholder.
    EXPECT_EQ(TFormCompareDetails::fittedPicture(sandbox.write("broken.jpg", "not a jpeg")),
              placeholder);
    EXPECT_EQ(TFormCompareDetails::fittedPicture({}), placeholder);
}

// The window walk: the compare window with an older version, the details of a part on both
// sides and the old side's comment, and the compare's messages: no BOM loaded, the unsaved BOM,
// a newer container, a date that is none, a damaged container, and a version conflict's row.
TEST(Walk, StruktonCompareWindows) {
    app();  // the rule of the walk\'s screens is put on the application
    TESSA_WALK_ONLY();
    Sandbox sandbox;
    const fs::path box = writeFixtureContainer(sandbox, "box.bom");
    std::vector<std::string> records = olderRecords();
    records.push_back(
        part("clip", 1, "4711-300+A02+Clip+LH*IP4711-000+A01+Box.1[ZID1]", "3", "14", "X"));
    const fs::path older = writeContainer(sandbox, "older.bom", records, kOlderDate);
    const fs::path newer =
        writeContainer(sandbox, "newer.bom", fixtureRecords(), " 01.02.2026 10:11:13\r\n");
    const fs::path broken = writeContainer(sandbox, "broken.bom", fixtureRecords(), "yesterday");
    Answerer answerer;
    {
        // This window has no BOM, so the compare stops with a message before it asks for a file.
        // The block closes and destroys the window before the next one opens.
        Window empty({{}, sandbox.write("prog/Strukton", "")});
        answerer.answers = {"OK"};
        empty.form->CompareBtnClick();
        empty.form->close();
    }
    Window window({{box.string()}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    // Setting the flag by hand makes the compare ask about saving. The answer "No" ends it before
    // a file is needed, so none is queued. The flag is taken back so that the later compares do
    // not ask again.
    form.ProjektGeaendert = true;
    answerer.answers = {"No"};
    form.CompareBtnClick();
    form.ProjektGeaendert = false;
    for (const fs::path& refused : {newer, broken, sandbox.write("damaged.bom", "no container")}) {
        answerer.answers = {"OK"};
        EXPECT_EQ(compareWith(window, refused), nullptr);
    }

    TFormCompare* compare = compareWith(window, older);
    ASSERT_NE(compare, nullptr);
    testing_support::expectShownWhole(compare);
    TFormCompareDetails& details = *compare->FormCompareDetails;
    // The folder of the old container exists only once the compare has run, and the comment must
    // be there before the details window opens.
    sandbox.write((form.CompContainerPfad / "plate.txt").string(),
                  "Older plate: aluminium sheet, deburred on all edges\r\n");
    answerer.onDialog = [&](QWidget* dialog) {
        if (auto* comment = qobject_cast<TFormComment*>(dialog)) {
            comment->SaveBtn->click();
            return true;
        }
        if (dialog != &details) return false;
        // The comment dialog opens on top of the details window and is answered by the first
        // branch of this same callback; only then are the details closed.
        details.BtnCommentNewClick(details.Old.BtnComment);
        details.CloseBtn->click();
        return true;
    };
    compare->StringGrid1->setCurrentIndex(
        compare->model()->index(rowNamed(*compare, "4711-200+A01+Plate+X"), 1));
    compare->StringGrid1DblClick();
    // Queued only now, because the plate's details brought no message that would have used it up.
    answerer.answers = {"OK"};
    compare->StringGrid1->setCurrentIndex(
        compare->model()->index(rowNamed(*compare, "4711-300+A01+Clip+LH"), 1));
    compare->StringGrid1DblClick();
    // One message without a BOM, one for the unsaved BOM, three for the refused containers and one
    // for the version conflict: 1 + 1 + 3 + 1 = 6.
    EXPECT_EQ(answerer.messages.size(), 6u);
    // An answer left over would mean that one of the expected messages did not appear.
    EXPECT_TRUE(answerer.answers.empty());
    compare->close();
    form.close();
}
