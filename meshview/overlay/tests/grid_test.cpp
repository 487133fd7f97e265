// The table container and the model information panel.
#include "overlay_fixture.h"

#include "meshview/overlay/grid.h"

namespace overlay_test {
namespace {

class GridTest : public OverlayTest {
protected:
    // Puts a box of the given size into the cell and drops the creator's reference.
    static cC_Image* Cell(cC_Grid* grid, int width, int height, uint32_t column, uint32_t row) {
        cC_Image* box = MakeBox(width, height);
        grid->AddChildAt(box, column, row);
        box->Release();
        return box;
    }
};

TEST_F(GridTest, ColumnsTakeTheWidestChildAndTheSpacing) {
    auto* grid = Add(new cC_Grid);
    grid->SetSpacing(4);
    grid->SetPadding(5);
    Cell(grid, 30, 10, 0, 0);
    Cell(grid, 50, 20, 1, 0);
    Cell(grid, 12, 8, 0, 1);
    // Column 0 is as wide as the wider of 30 and 12, so the width is 5 + 30 + 4 + 50 + 5 = 94.
    EXPECT_EQ(grid->GetDesiredSize(nullptr, &view), (stLayoutSize{94, 5 + 20 + 4 + 8 + 5}));
    Draw();
    EXPECT_EQ(grid->ColumnEdge(0), 5);
    EXPECT_EQ(grid->ColumnEdge(1) - grid->GetSpacing(), 35);
    // An edge is where a column starts: 5 + 30 + 4 = 39. Taking the spacing off gives 35, the end
    // of the column before it. Likewise edge 2 is 39 + 50 + 4 = 93, and 89 without the spacing.
    EXPECT_EQ(grid->ColumnEdge(1), 39);
    EXPECT_EQ(grid->ColumnEdge(2) - grid->GetSpacing(), 89);
    EXPECT_EQ(grid->RowEdge(1), 5 + 20 + 4);
}

TEST_F(GridTest, AHiddenChildKeepsItsCellAndTheSpacingAroundIt) {
    auto* grid = Add(new cC_Grid);
    grid->SetSpacing(4);
    Cell(grid, 10, 10, 0, 0);
    cC_Image* middle = Cell(grid, 20, 10, 1, 0);
    Cell(grid, 30, 10, 2, 0);
    EXPECT_EQ(grid->GetDesiredSize(nullptr, &view).width, 68);
    middle->SetVisible(0);
    // The hidden child's 20 pixels go but both gaps stay: 10 + 4 + 0 + 4 + 30 = 48, down from 68.
    EXPECT_EQ(grid->GetDesiredSize(nullptr, &view).width, 48);
}

TEST_F(GridTest, CellsBeyondTheLimitGoToTheLastOneAndCountsNeverShrink) {
    auto* grid = Add(new cC_Grid);
    cC_Image* box = MakeBox(4, 4);
    // Column 300 is cut to 254, the last of 255, while row 2 fits and makes three rows. The result
    // 0 is the child's index.
    EXPECT_EQ(grid->AddChildAt(box, 300, 2), 0);
    EXPECT_EQ(grid->GetColumnCount(), 255u);
    EXPECT_EQ(grid->GetRowCount(), 3u);
    EXPECT_EQ(grid->FindRecord(box)->value.column, 254u);
    EXPECT_EQ(grid->FindRecord(box)->value.row, 2u);

    // Placing a child again moves it.
    EXPECT_EQ(grid->AddChildAt(box, 1, 1), -1);
    // The -1 above means that no child was added, yet the record moved to the new cell. The counts
    // below keep their earlier values.
    EXPECT_EQ(grid->GetChildCount(), 1);
    EXPECT_EQ(grid->FindRecord(box)->value.column, 1u);
    EXPECT_EQ(grid->GetColumnCount(), 255u);
    EXPECT_EQ(grid->GetRowCount(), 3u);

    // To the right of an existing child.
    cC_Image* next = MakeBox(4, 4);
    EXPECT_EQ(grid->InsertChildAfter(next, box), 1);
    // One column right of the box, which now sits in column 1, and in the same row.
    EXPECT_EQ(grid->FindRecord(next)->value.column, 2u);
    EXPECT_EQ(grid->FindRecord(next)->value.row, 1u);
    box->Release();
    next->Release();
}

TEST_F(GridTest, AChildAppendedToAGridWithoutCellsIsNotLaidOut) {
    auto* grid = Add(new cC_Grid);
    grid->SetPadding(3);
    cC_Image* box = MakeBox(10, 10);
    EXPECT_EQ(grid->AddChild(box), 0);
    box->Release();
    EXPECT_EQ(grid->GetColumnCount(), 0u);
    // Without columns or rows only the padding is left, 3 + 3 = 6 each way.
    EXPECT_EQ(grid->GetDesiredSize(nullptr, &view), (stLayoutSize{6, 6}));
    Draw();
    // The box still has its default rectangle after a drawing. The pointer remains usable because
    // the grid holds the child.
    EXPECT_EQ(box->GetArrangedRect(), (stLayoutRect{}));
    EXPECT_EQ(grid->FindRecord(box)->value.right, 0);
}

TEST_F(GridTest, TheInformationPanelShowsValuesWithoutTheLocale) {
    auto* panel = Add(new cGeneralInfo);
    // Thirteen children in 2 x 7 = 14 cells leave at least one cell empty.
    EXPECT_EQ(panel->GetChildCount(), 13);
    EXPECT_EQ(panel->GetColumnCount(), 2u);
    EXPECT_EQ(panel->GetRowCount(), 7u);
    EXPECT_STREQ(panel->GetClassName(), L"cC_Grid");

    panel->SetValues(12, 20, 10.0, 2.5, 0.1234);
    const int narrow = panel->GetDesiredSize(nullptr, &view).width;
    EXPECT_EQ(panel->GetExtentText(0)->GetText(), L"10.000 mm");
    EXPECT_EQ(panel->GetExtentText(1)->GetText(), L"2.500 mm");
    // Three decimals are kept, so 0.1234 shows as 0.123.
    EXPECT_EQ(panel->GetExtentText(2)->GetText(), L"0.123 mm");
    EXPECT_EQ(panel->GetVertexText()->GetText(), L"12");
    EXPECT_EQ(panel->GetTriangleText()->GetText(), L"20");

    // The value column follows the widest value.
    panel->SetValues(1234567, 2469134, 12345.5, 2.5, 0.1234);
    // No grouping mark appears among the thousands, whatever the locale would use.
    EXPECT_EQ(panel->GetExtentText(0)->GetText(), L"12345.500 mm");
    EXPECT_GT(panel->GetDesiredSize(nullptr, &view).width, narrow);

    // An empty box's extent is a large negative number, written out in full.
    EXPECT_EQ(FormatMillimetres(-3.4028234663852886e38),
              L"-340282346638528859811704183484516925440.000 mm");

    // White text in the top-right corner, 20 pixels in.
    panel->SetVerticalAlignment(Alignment::Near);
    panel->SetHorizontalAlignment(Alignment::Far);
    panel->SetMargin(20);
    Draw();
    // One rectangle is collected for the whole panel, not one for each text. Its top and right
    // edges then show the margin of 20.
    ASSERT_EQ(layer->collector.rects.size(), 1u);
    EXPECT_EQ(layer->collector.rects[0].top, 20);
    EXPECT_EQ(layer->collector.rects[0].right, kWidth - 20);
}

}  // namespace
}  // namespace overlay_test
