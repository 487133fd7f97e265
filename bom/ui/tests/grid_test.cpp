// The BOM grid: the cell rules, the marks over hidden and removed parts, and a picture of the
// window for a person to look at.
#include <QComboBox>
#include <QTableView>

#include "bom/record.h"
#include "bom_ui/grid_model.h"
#include "myfunctions/colors.h"
#include "strukton_test_support.h"

using namespace strukton;
using namespace strukton::test;

namespace {

const QColor kBlack(0, 0, 0);
// Converted here so that the expected values compare directly with the QColor the model returns.
const QColor kSilverColor = MyFunctions::WindowsColor(kSilver);
const QColor kRedColor = MyFunctions::WindowsColor(kRed);

// Returns the first row with this key, or -1 when there is none. Records merged into one row are
// found by the key of the first: the two B records below share the row of [ROW-ID3].
int rowWithKey(const bom::BomGrid& grid, const std::string& key) {
    for (size_t row = 0; row < grid.rowCount(); ++row)
        if (grid.rowKey(row) == key) return static_cast<int>(row);
    return -1;
}

// The blend of one colour byte as the marks mix it.
int blend(int picture, int overlay, float a) {
    // The sum is cut to an int, not rounded. For the hidden clip's red byte, 0.15 * 208 + 0.85 *
    // 235 = 230.95 gives 230.
    return static_cast<int>((1 - a) * static_cast<float>(picture) +
                            a * static_cast<float>(overlay));
}

void expectNear(const QColor& got, int r, int g, int b, const char* what) {
    // A tolerance of 3 per channel absorbs the loss of the JPEG picture and the cut in blend().
    EXPECT_NEAR(got.red(), r, 3) << what;
    EXPECT_NEAR(got.green(), g, 3) << what;
    EXPECT_NEAR(got.blue(), b, 3) << what;
}

}  // namespace

// Builds a small BOM whose rows each meet one cell rule, checks the rules through the model's
// roles, then edits records through the model and expects the colours to follow without another
// build.
TEST(Grid, CellRulesAndAnIndexKeptCurrentByRecordEdits) {
    Sandbox sandbox;
    bom::BomSession session;
    session.folder = sandbox.path("bom");
    session.view = bom::View::MultiLevel;
    session.records.lines = {
        "BOM",
        product("t", 0, "T.1[ZID1]*IP", "1"),
        part("a", 1, "A*IPT.1[ZID1]", "1", "2") + "[~Hidden]",  // every record hidden
        part("b", 1, "B*IPT.1[ZID1]", "1", "3") + "[~Hidden]",  // one of two hidden
        part("b", 1, "B*IPT.1[ZID1]", "1", "4"),
        part("c", 1, "C*IPT.1[ZID1]", "1", "5"),
        part("d", 1, "D*IPT.1[ZID1]", "1", "6"),
    };
    fs::create_directories(session.folder);
    ASSERT_TRUE(bom::build(session, {}).ok);
    bom::ThumbnailList thumbnails;
    BomGridModel model(session, thumbnails);
    model.endBuild();
    const int top = 0, a = rowWithKey(session.grid, "[ROW-ID2]"),
              b = rowWithKey(session.grid, "[ROW-ID3]"), c = rowWithKey(session.grid, "[ROW-ID5]"),
              d = rowWithKey(session.grid, "[ROW-ID6]");
    // The mark is appended because the tag tail holds other tags too, the row key among them;
    // replacing the cell would lose them.
    model.setCell(c, bom::kTagTailCell,
                  std::string(session.grid.cell(c, bom::kTagTailCell)) + "[NeedRefresh]");
    model.setCell(d, bom::kTagTailCell,
                  std::string(session.grid.cell(d, bom::kTagTailCell)) + "[Removed]");

    // Each call asks the model again, so the checks after the record edits see the current state
    // and not a value kept from before.
    auto color = [&](int row) {
        return model.data(model.index(row, 4), Qt::ForegroundRole).value<QColor>();
    };
    auto bold = [&](int row) {
        return model.data(model.index(row, 4), BomGridModel::BoldRole).toBool();
    };
    auto struck = [&](int row) {
        return model.data(model.index(row, 4), BomGridModel::StrikeOutRole).toBool();
    };
    // Red alone does not tell a removed row from one to rebuild; the strike-out does. Silver needs
    // every record of the row hidden, so B with one of two hidden stays black.
    struct Case {
        const char* what;
        int row;
        QColor color;
        bool bold, struck;
    } cases[] = {
        {"product", top, kBlack, true, false},
        {"every record hidden", a, kSilverColor, false, false},
        {"one of two hidden", b, kBlack, false, false},
        {"to rebuild", c, kRedColor, false, false},
        {"removed", d, kRedColor, false, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(color(k.row), k.color) << k.what;
        EXPECT_EQ(bold(k.row), k.bold) << k.what;
        EXPECT_EQ(struck(k.row), k.struck) << k.what;
    }
    EXPECT_TRUE(model.data(model.index(a, 0), Qt::DisplayRole).isNull());  // no text in column 0
    model.setNeedWeightRefresh(true);
    EXPECT_EQ(color(top), kRedColor);  // product weights wait for Update BOM
    // Put back so that the colour checks that follow depend on the records alone.
    model.setNeedWeightRefresh(false);

    // Hiding the second record of B through the model: B is all hidden now, without a build.
    const size_t line = session.index.lineOfRowKey("[ROW-ID4]");
    // The number is used to write into the record list next, so a wrong one has to stop the test
    // here.
    ASSERT_EQ(line, 4u);
    model.replaceRecord(line, std::string(session.records.lines[line]) + "[~Hidden]");
    EXPECT_EQ(color(b), kSilverColor);
    model.removeRecord(session.index.lineOfRowKey("[ROW-ID4]"));
    EXPECT_EQ(color(b), kSilverColor);  // the one record left is hidden
    EXPECT_EQ(color(a), kSilverColor);
}

// Compares pixels of the picture column with the expected blend for a hidden, a partly hidden and
// a removed part, and saves pictures of the whole window on the way.
TEST(Grid, MarksOverHiddenAndRemovedPartsAndAPictureOfTheWindow) {
    Sandbox sandbox;
    auto records = fixtureRecords();
    for (auto& record : records) {
        // The clip's only record hidden; one of the bolt's three records in Frame.1 hidden.
        if (bom::contains(record, "[ROW-ID11]") || bom::contains(record, "[ROW-ID3]"))
            record += "[~Hidden]";
    }
    const fs::path exportFile = writeFixtureExport(sandbox, "-BOMtemp", true, records);
    // A plain red picture gives the blend a known base. It has to be in place before the window
    // starts and builds from this folder.
    writePicture(exportFile.parent_path() / "clip.jpg", 0xFFD02020u);
    Window window({{exportFile.string(), "macrostart"}, sandbox.write("prog/Strukton", "")});
    ASSERT_TRUE(window.waitForBuilds(1));
    TForm1& form = *window.form;
    // The pictures go below the folder named in the environment, or below the current one when the
    // variable is not set.
    const std::string screenshots = [] {
        const char* dir = std::getenv("TESSA_TEST_BINARY_DIR");
        return (fs::path(dir ? dir : ".") / "screenshots").string();
    }();
    fs::create_directories(screenshots);
    // Only the saving is checked; what the picture shows is left to the person looking at it.
    EXPECT_TRUE(
        form.grab().save(QString::fromStdString(screenshots + "/strukton_single_level.png")));

    form.CBViewModeChange(1);
    ASSERT_TRUE(window.waitForBuilds(2));
    const bom::BomGrid& grid = form.session.grid;
    // Row numbers are looked up after the second build, as the Multi Level grid has its own rows.
    // A missing one would be -1, hence the assertions before they are used.
    const int bolt = rowWithKey(grid, "[ROW-ID3]"), clip = rowWithKey(grid, "[ROW-ID11]"),
              plate = rowWithKey(grid, "[ROW-ID10]");
    ASSERT_GE(bolt, 0);
    ASSERT_GE(clip, 0);
    ASSERT_GE(plate, 0);
    form.gridModel()->setCell(plate, bom::kTagTailCell,
                              std::string(grid.cell(plate, bom::kTagTailCell)) + "[Removed]");
    // Keeps the selection on the top row, away from the three rows whose pixels are read.
    form.selectRow(0);

    // Scrolling has to come before visualRect(), which gives the place at the current scroll
    // position. The picture is taken of the viewport, so both share one origin, and the point 4
    // pixels in lies clear of the cell's edge.
    auto pixelOf = [&](int row) {
        const QModelIndex index = form.gridModel()->index(row, 0);
        form.StringGrid1->scrollTo(index);
        const QRect cell = form.StringGrid1->visualRect(index);
        const QImage shot = form.StringGrid1->viewport()->grab().toImage();
        return shot.pixelColor(cell.topLeft() + QPoint(4, 4));
    };
    // Fully hidden: the pale mark at 0.85 over the red picture.
    expectNear(pixelOf(clip), blend(0xD0, 235, 0.85f), blend(0x20, 235, 0.85f),
               blend(0x20, 235, 0.85f), "hidden");
    // Partly hidden: the picture itself.
    expectNear(pixelOf(bolt), 0x30, 0xA0, 0x40, "partly hidden");
    // Removed: the white mark at 0.5.
    expectNear(pixelOf(plate), blend(0xC0, 255, 0.5f), blend(0x80, 255, 0.5f),
               blend(0x20, 255, 0.5f), "removed");
    EXPECT_EQ(form.gridModel()->cellColor(clip), kSilverColor);
    EXPECT_EQ(form.gridModel()->cellColor(bolt), kBlack);

    // Reading the pixels left the grid scrolled, so it goes back to the top for the picture.
    form.StringGrid1->scrollToTop();
    EXPECT_TRUE(
        form.grab().save(QString::fromStdString(screenshots + "/strukton_multi_level.png")));
    form.StringGrid1->scrollToBottom();
    EXPECT_TRUE(form.grab().save(QString::fromStdString(screenshots + "/strukton_marks.png")));
    Answerer answerer;
    // A BOM from a macro start counts as unsaved, so the close asks once.
    answerer.answers = {"No"};
    form.close();
}
