// Layout arithmetic: alignment in a slot, stack panels, invalidation and caching, and the
// redraw request that reaches the view.
#include "overlay_fixture.h"

#include "meshview/overlay/buttons.h"

namespace overlay_test {
namespace {

// One row for AlignInSlot: the control's edges on one axis, the two margins, the slot's end and
// the edges expected afterwards. Ends are exclusive, so 3 to 7 covers four units. The `vertical`
// flag matters where Alignment::None meets an inverted rectangle: 5 to 2 stays as it is
// horizontally but becomes 5 to 5 vertically.
struct AlignCase {
    const char* what;
    Alignment alignment;
    bool vertical;
    int32_t start, end;  // the rectangle before
    int32_t leading, trailing;
    int32_t slotEnd;  // the slot is [0, slotEnd)
    int32_t wantStart, wantEnd;
};

TEST(AlignInSlotTest, PlacesByTheTable) {
    // Centring halves what margins and size leave over, then adds the leading margin: 20 - 2 - 4 -
    // 4 = 10, so the start is 2 + 5 = 7. For 12 in a slot of 11 the remainder is -1, and -1 / 2 is
    // 0, where rounding down would start at -1. Stretch runs between the margins but does not end
    // before its start: margins 7 and 6 in 11 give 7 to 7, not 7 to 5.
    const AlignCase cases[] = {
        {"centre of 4 in 11", Alignment::Center, false, 0, 4, 0, 0, 11, 3, 7},
        {"centre truncates toward zero", Alignment::Center, false, 0, 12, 0, 0, 11, 0, 12},
        {"centre with margins", Alignment::Center, true, 0, 4, 2, 4, 20, 2 + 5, 2 + 5 + 4},
        {"near", Alignment::Near, false, 0, 4, 3, 0, 11, 3, 7},
        {"far", Alignment::Far, true, 0, 4, 0, 2, 11, 5, 9},
        {"stretch", Alignment::Stretch, false, 0, 4, 1, 2, 11, 1, 9},
        {"stretch, margins wider than the slot", Alignment::Stretch, false, 0, 4, 7, 6, 11, 7, 7},
        {"negative leading margin", Alignment::Near, false, 0, 4, -5, 0, 11, -5, -1},
        {"negative trailing margin", Alignment::Far, false, 0, 4, 0, -5, 11, 12, 16},
        {"none keeps the place", Alignment::None, false, 6, 9, 3, 3, 11, 6, 9},
        {"none across keeps the edges", Alignment::None, false, 5, 2, 0, 0, 11, 5, 2},
        {"none vertically raises a bottom above the top", Alignment::None, true, 5, 2, 0, 0, 11, 5,
         5},
    };
    for (const AlignCase& c : cases) {
        // AlignInSlot changes both edges in place, so each row works on copies and the table stays
        // const.
        int32_t start = c.start, end = c.end;
        AlignInSlot(start, end, c.alignment, c.leading, c.trailing, 0, c.slotEnd, c.vertical);
        EXPECT_EQ(start, c.wantStart) << c.what;
        EXPECT_EQ(end, c.wantEnd) << c.what;
    }
}

class LayoutTest : public OverlayTest {};

TEST_F(LayoutTest, StackPanelMeasuresChildrenWithSpacing) {
    auto* panel = Add(new cC_StackPanel);
    panel->SetSpacing(2);
    cC_Image* boxes[3];
    const int widths[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        // The sizes come to 10 x 6, 20 x 8 and 30 x 10. The panel holds its own reference, so the
        // pointers in `boxes` stay usable after Release.
        boxes[i] = MakeBox(widths[i], 6 + 2 * i);
        panel->AddChild(boxes[i]);
        boxes[i]->Release();
    }
    boxes[0]->SetVerticalAlignment(Alignment::Center);
    Draw();
    EXPECT_EQ(panel->GetDesiredSize(nullptr, &view), (stLayoutSize{64, 10}));
    // Every child gets the panel's full inner height, so the first one is centred in it.
    EXPECT_EQ(boxes[0]->GetArrangedRect(), (stLayoutRect{0, 2, 10, 8}));
    auto* first = panel->FirstRecord();
    // Each left edge is the previous one plus its width and the spacing: 0 + 10 + 2 = 12, then 12
    // + 20 + 2 = 34.
    EXPECT_EQ(first->next->value.left, 12);
    EXPECT_EQ(first->next->next->value.left, 34);

    // The spacing after the second child stays: a record follows it.
    boxes[2]->SetVisible(0);
    EXPECT_EQ(panel->GetDesiredSize(nullptr, &view).width, 34);

    panel->SetOrientation(cC_StackPanel::kVertical);
    // The hidden third box counts on neither axis: the width is 20 instead of 30, and the height
    // is 18, with the spacing after the second box still in it.
    EXPECT_EQ(panel->GetDesiredSize(nullptr, &view), (stLayoutSize{20, 6 + 2 + 8 + 2}));
}

TEST_F(LayoutTest, HidingAChildMeasuresItsParentAgainButNotTheChild) {
    std::vector<std::string> log;
    auto* panel = Add(new cC_StackPanel);
    auto* a = new Probe("a", &log, 10, 10);
    auto* b = new Probe("b", &log, 30, 10);
    panel->AddChild(a);
    panel->AddChild(b);
    a->Release();
    b->Release();
    Draw();
    ASSERT_EQ(a->measures, 1);
    ASSERT_EQ(b->measures, 1);

    // Visibility changes what the parent measures but not the child's own size, so only the panel
    // loses its cached measure. Both counters staying at 1 after the next draw shows that the new
    // panel size came from the children's cached sizes.
    b->SetVisible(0);
    EXPECT_TRUE(b->IsMeasureValid());
    EXPECT_FALSE(panel->IsMeasureValid());
    NewFrame();
    Draw();
    EXPECT_EQ(panel->GetDesiredSize(nullptr, &view).width, 10);
    EXPECT_EQ(a->measures, 1);
    EXPECT_EQ(b->measures, 1);
    // The panel shrank to the visible child.
    EXPECT_EQ(layer->collector.rects.size(), 1u);
    EXPECT_EQ(layer->collector.rects[0].Width(), 10);
}

TEST_F(LayoutTest, AFrameWithNoChangeLaysOutNothing) {
    std::vector<std::string> log;
    auto* toolbar = Add(new cC_Toolbar);
    auto* probe = new Probe("p", &log, 20, 20);
    toolbar->AddItem(probe);
    probe->Release();
    Draw();
    // The counts serve as a baseline, so the test does not depend on how often one draw lays out a
    // control. The rectangles must be copied, because NewFrame destroys the layer that holds them.
    // Requiring at least one layout keeps the comparison from passing on a probe that was never
    // reached.
    const int layouts = probe->layouts;
    const int measures = probe->measures;
    const std::vector<stLayoutRect> drawn = layer->collector.rects;
    ASSERT_GT(layouts, 0);

    NewFrame();
    Draw();
    EXPECT_EQ(probe->layouts, layouts);
    EXPECT_EQ(probe->measures, measures);
    EXPECT_EQ(layer->collector.rects, drawn);

    // A change lays out the chain from the changed control to the root again.
    probe->SetPadding(1);
    NewFrame();
    Draw();
    EXPECT_GT(probe->layouts, layouts);
}

TEST_F(LayoutTest, TopLevelControlsAreAlignedOnTheCanvas) {
    auto* topRight = Add(MakeBox(30, 20));
    topRight->SetVerticalAlignment(Alignment::Near);
    topRight->SetHorizontalAlignment(Alignment::Far);
    topRight->SetMargin(20);
    auto* hanging = Add(MakeBox(50, 10));
    hanging->SetVerticalAlignment(Alignment::Near);
    // Margins go left, top, right, bottom. The negative top margin lifts the box 5 above the
    // canvas, and the horizontal alignment, left at its default, centres it: (400 - 50) / 2 = 175.
    hanging->SetMargin(0, -5, 0, -5);
    Draw();
    ASSERT_EQ(layer->collector.rects.size(), 2u);
    EXPECT_EQ(layer->collector.rects[0], (stLayoutRect{kWidth - 50, 20, kWidth - 20, 40}));
    EXPECT_EQ(layer->collector.rects[1], (stLayoutRect{175, -5, 225, 5}));
    // Right edges are exclusive: the rectangle ends at 380, so column 379 is painted and column
    // 380 stays clear.
    EXPECT_EQ(qAlpha(layer->At(kWidth - 21, 20)), 255);
    EXPECT_EQ(qAlpha(layer->At(kWidth - 20, 20)), 0);
}

TEST_F(LayoutTest, DrawControlAtAnchorsTheFarCornerWithItsMargins) {
    cC_Image* box = MakeBox(10, 6);
    box->SetHorizontalAlignment(Alignment::Far);
    box->SetVerticalAlignment(Alignment::Far);
    box->SetMargin(0, 0, 2, 3);
    // The box is not in the overlay, so the test keeps its reference until the end. Both far edges
    // are counted back from the point (50, 40): right 50 - 2 = 48, left 48 - 10 = 38, bottom 40 -
    // 3 = 37, top 37 - 6 = 31.
    manager->DrawControlAt(box, &layer->graphics, 50, 40);
    ASSERT_EQ(layer->collector.rects.size(), 1u);
    EXPECT_EQ(layer->collector.rects[0], (stLayoutRect{38, 31, 48, 37}));
    EXPECT_EQ(qAlpha(layer->At(47, 36)), 255);
    EXPECT_EQ(qAlpha(layer->At(48, 36)), 0);
    EXPECT_EQ(qAlpha(layer->At(47, 37)), 0);
    EXPECT_EQ(qAlpha(layer->At(38, 31)), 255);
    EXPECT_EQ(qAlpha(layer->At(37, 31)), 0);
    // The painter's transform is back where it was.
    EXPECT_TRUE(layer->painter.worldTransform().isIdentity());
    box->Release();
}

TEST_F(LayoutTest, AButtonStateChangeRepaintsThroughTheFrameCache) {
    struct Case {
        const char* what;
        bool hasWindow, locked;
        std::vector<int> levels;
        int repaints;
    };
    const Case cases[] = {
        {"a window", true, false, {1}, 1},
        {"redraw locked", true, true, {}, 0},
        {"no window", false, false, {}, 0},
    };
    auto* toolbar = Add(new cC_Toolbar);
    auto* button = new cC_Button;
    toolbar->AddItem(button);
    button->Release();
    Draw();
    for (const Case& c : cases) {
        view.hasWindow = c.hasWindow;
        view.redrawLocked = c.locked;
        view.invalidatedLevels.clear();
        view.repaints = 0;
        // Flipping the state makes each pass a real change, so a missing request can only be due
        // to the view's flags. The expected level 1 is what the fake view answers as its overlay
        // level.
        button->SetDown(!button->IsDown());
        EXPECT_EQ(view.invalidatedLevels, c.levels) << c.what;
        EXPECT_EQ(view.repaints, c.repaints) << c.what;
    }
    // A state that does not change requests nothing.
    view.hasWindow = true;
    // The view can repaint again here, so a count of 0 is due to the unchanged state alone.
    view.redrawLocked = false;
    view.repaints = 0;
    button->SetDown(button->IsDown());
    EXPECT_EQ(view.repaints, 0);
}

TEST_F(LayoutTest, ChildListOperations) {
    auto* panel = Add(new cC_StackPanel);
    cC_Image* boxes[4];
    for (auto*& box : boxes)
        box = MakeBox(4, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->AddChild(boxes[i]), i);
    // Adding a child twice is refused and leaves the list as it was.
    EXPECT_EQ(panel->AddChild(boxes[1]), -1);
    EXPECT_EQ(panel->GetChildCount(), 3);
    EXPECT_EQ(panel->RemoveChild(boxes[3]), -1);

    // The answer 3 is not the child's position: placed after index 0 it sits at index 1, and
    // RemoveChild below answers that 1. The test's own reference keeps the box alive between its
    // removal and the second insertion.
    EXPECT_EQ(panel->InsertChildAfterIndex(boxes[3], 0), 3);
    EXPECT_EQ(panel->GetChildAt(1), boxes[3]);
    EXPECT_EQ(boxes[3]->GetParent(), panel);
    EXPECT_EQ(panel->GetChildAt(-1), nullptr);
    EXPECT_EQ(panel->GetChildAt(4), nullptr);

    EXPECT_EQ(panel->RemoveChild(boxes[3]), 1);
    EXPECT_EQ(boxes[3]->GetParent(), nullptr);
    EXPECT_EQ(panel->InsertChildAfter(boxes[3], boxes[2]), 3);
    EXPECT_EQ(panel->GetChildAt(3), boxes[3]);
    for (auto* box : boxes)
        box->Release();
}

}  // namespace
}  // namespace overlay_test
