// Material lists to and from the spreadsheet program: what the exported sheet holds, and what an
// import makes of the sheet the user has open (the workbook last handed over).

#include <gtest/gtest.h>

#include <cstdlib>

#include "german_locale.h"
#include "material_excel.h"
#include "material_list.h"
#include "platform/excel.h"
#include "testing/scratch.h"

using namespace substro;
namespace excel = platform::excel;

namespace {

// Each test with its own store and temporary folder; handed-over workbooks are not opened.
class MaterialExcel : public ::testing::Test {
protected:
    MaterialExcel() { ::setenv("TESSA_EXCEL_OPENER", "", 1); }
    ~MaterialExcel() override { ::unsetenv("TESSA_EXCEL_OPENER"); }

    // A workbook the user has open, made from rows of cells.
    static void handOver(const std::vector<std::vector<excel::CellValue>>& rows) {
        auto application = excel::Application::create();
        application->setVisible(true);
        excel::Worksheet& sheet = application->workbooks().add().worksheet(1);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                sheet.cells(int(r) + 1, int(c) + 1).setValue(rows[r][c]);
        application->release();
    }

    testing_support::Scratch scratch_;
};

excel::CellValue text(const char* value) {
    return excel::CellValue::ofText(value);
}

}  // namespace

TEST_F(MaterialExcel, ExportThenImportGivesTheListBack) {
    const std::string bytes =
        "Gruppe;Bezeichnung;Dichte;Bemerkung;;;;;\r\nStahl;S235 \xB1;7,85;grob;5;;7;x8;x9\r\n"
        "Alu;AlMg3;2.66;;;;;;\r\n";
    const auto file = scratch_.write("Metals.mat", bytes);
    ASSERT_EQ(exportMaterialList("Metals", file), std::nullopt);

    const auto running = excel::Application::runningWorkbook();
    ASSERT_TRUE(running);
    excel::Workbook book;
    ASSERT_TRUE(excel::readXlsx(*running, book));
    const excel::Worksheet& sheet = book.worksheet(1);
    EXPECT_EQ(sheet.name(), "Metals");
    EXPECT_EQ(sheet.cell(2, 3)->value, excel::CellValue::ofText("7,85"));  // text, not a number
    EXPECT_EQ(sheet.lastCell(), std::make_pair(3, 9));
    EXPECT_GT(sheet.columnWidth(2), sheet.columnWidth(6));  // fitted to the texts

    const ImportedSheet imported = importMaterialSheet();
    EXPECT_EQ(imported.refused, std::nullopt);
    EXPECT_EQ(imported.failure, std::nullopt);
    std::vector<std::string> lines;
    ASSERT_EQ(readMaterialList(file, lines), ListFile::Read);
    EXPECT_EQ(imported.lines, lines);
}

TEST_F(MaterialExcel, ImportedCellsBecomeNineFieldLines) {
    const substro_test::GermanLocale german;  // a number cell still reads with a point
    handOver({
        {text("G"), text("D"), text("Density")},
        {text("Steel"),
         text("a;b"),
         excel::CellValue::ofNumber(7.85),
         text("r\nsecond line"),
         {},
         {},
         {},
         text("8"),
         text("9"),
         text("tenth")},
        {text("Alu"), excel::CellValue::ofNumber(12)},
        {text("Brass")},
        {{}, text("after the gap")},
        {text("never read")},
    });
    const ImportedSheet imported = importMaterialSheet();
    EXPECT_EQ(imported.lines,
              (std::vector<std::string>{"G;D;Density;;;;;;", "Steel;a_b;7.85;r second line;;;;8;9",
                                        "Alu;12;;;;;;;", "Brass;;;;;;;;"}));
}

TEST_F(MaterialExcel, RefusedWithoutAWorkbookOrWhenItDoesNotRead) {
    ImportedSheet imported = importMaterialSheet();
    EXPECT_EQ(imported.refused, TransferMessage{"Please open an Excel Sheet first."});
    EXPECT_TRUE(imported.lines.empty());

    handOver({{text("G")}});
    const auto running = excel::Application::runningWorkbook();
    ASSERT_TRUE(running);
    scratch_.write(running->lexically_relative(scratch_.root()).string(), "not a workbook");
    imported = importMaterialSheet();
    // The reader's own reason, not a guess.
    EXPECT_EQ(imported.refused,
              TransferMessage{unreadableSheetMessage("\"" + running->string() +
                                                     "\": not an .xlsx file (no zip container)")});
}

// Cells that all show one long text (held once in the file and in the workbook) make more lines
// than a list file can hold: the import is refused before the lines outgrow that, and nothing is
// imported.
TEST_F(MaterialExcel, ASheetBeyondWhatAListHoldsIsRefused) {
    const excel::CellValue longest = text(std::string(32767, 'x').c_str());
    std::vector<std::vector<excel::CellValue>> rows(250, std::vector(9, longest));
    handOver(rows);
    const auto running = excel::Application::runningWorkbook();
    ASSERT_TRUE(running);
    EXPECT_LT(std::filesystem::file_size(*running), 64u << 10);

    const ImportedSheet imported = importMaterialSheet();
    EXPECT_EQ(imported.refused, TransferMessage{tooLargeSheetMessage()});
    EXPECT_TRUE(imported.lines.empty());
    EXPECT_EQ(imported.failure, std::nullopt);
    EXPECT_EQ(tooLargeSheetMessage(),
              "The Excel Sheet holds more than a material list can hold (64 MiB of text). Nothing "
              "was imported.");
}

TEST_F(MaterialExcel, ExportRefusesLongNamesAndMissingFiles) {
    const auto file = scratch_.write("list.mat", "G;D;De;R;;;;;\r\n");
    const std::string thirty(30, 'n');
    EXPECT_EQ(exportMaterialList(thirty, file), std::nullopt);
    EXPECT_EQ(
        exportMaterialList(thirty + "n", file),
        TransferMessage{"The name of the material list file is to long (max. 30 Characters)."});
    const auto before = excel::Application::runningWorkbook();
    EXPECT_EQ(exportMaterialList("gone", scratch_.path("gone.mat")),
              TransferMessage{unreadableListMessage(scratch_.path("gone.mat").string())});
    EXPECT_EQ(excel::Application::runningWorkbook(), before);  // nothing was started
    // A name the sheet cannot carry fails on the way.
    EXPECT_EQ(exportMaterialList("a[1]", file), (TransferMessage{kTransferFailed, true}));
}
