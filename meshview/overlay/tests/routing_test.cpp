// Hit testing and mouse routing through the manager: which control gets an event, and the order
// of enter and leave notices. Every test ends with no control alive.
#include "overlay_fixture.h"

#include "meshview/overlay/buttons.h"

namespace overlay_test {
namespace {

using Log = std::vector<std::string>;

class RoutingTest : public OverlayTest {
protected:
    Log log;

    // A 20 x 20 probe centred on the canvas: (190, 140) to (210, 160).
    Probe* CentredProbe(const char* name, QRgb colour = 0xFF204080u) {
        return Add(new Probe(name, &log, 20, 20, colour));
    }
    // A panel of probes side by side, centred on the canvas.
    cC_StackPanel* Row(std::initializer_list<const char*> names, int spacing) {
        auto* panel = Add(new cC_StackPanel);
        panel->SetSpacing(spacing);
        for (const char* name : names) {
            auto* probe = new Probe(name, &log, 20, 20);
            panel->AddChild(probe);
            probe->Release();
        }
        return panel;
    }
};

TEST_F(RoutingTest, AControlNeverMeasuredIsNotHit) {
    CentredProbe("p");
    EXPECT_EQ(manager->OnLButtonDown(200, 150, kMouseLeftKey), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->GetHover(), nullptr);

    Draw();
    EXPECT_EQ(manager->OnLButtonDown(200, 150, kMouseLeftKey), 1);
    EXPECT_EQ(log, (Log{"p enter 10,10", "p down 10,10"}));
}

TEST_F(RoutingTest, TheEmptyAreaOfAContainerFallsThrough) {
    // 20 + 10 + 20 wide from x = 175: the gap is 195..205.
    Row({"a", "b"}, 10);
    Draw();
    EXPECT_EQ(manager->OnLButtonDown(200, 150, kMouseLeftKey), 0);
    EXPECT_EQ(manager->OnLButtonUp(200, 150, 0), 0);
    EXPECT_TRUE(log.empty());

    // The panel is hovered already, so inside it the enter follows the event.
    EXPECT_EQ(manager->OnLButtonDown(185, 150, kMouseLeftKey), 1);
    EXPECT_EQ(log, (Log{"a down 10,10", "a enter 10,10"}));
}

TEST_F(RoutingTest, OfTwoOverlappingControlsTheLaterOneIsOnTopAndGetsTheMouse) {
    CentredProbe("first", 0xFFFF0000u);
    CentredProbe("second", 0xFF00FF00u);
    Draw();
    EXPECT_EQ(layer->At(200, 150), 0xFF00FF00u);
    EXPECT_EQ(manager->OnRButtonDown(200, 150, kMouseRightKey), 0);
    EXPECT_EQ(log, (Log{"second enter 10,10"}));
}

TEST_F(RoutingTest, EnterAndLeaveComeBeforeTheEventAtTheTopAndAfterItInsideContainers) {
    Row({"a", "b"}, 0);  // a: 180..200, b: 200..220, y 140..160
    auto* corner = Add(new Probe("c", &log, 20, 20));
    corner->SetVerticalAlignment(Alignment::Near);
    corner->SetHorizontalAlignment(Alignment::Near);
    Draw();

    manager->OnMouseMove(185, 150, 0);
    EXPECT_EQ(log, (Log{"a enter 5,10", "a move 5,10"}));
    log.clear();
    manager->OnMouseMove(205, 150, 0);
    EXPECT_EQ(log, (Log{"b move 5,10", "a leave", "b enter 5,10"}));
    log.clear();
    manager->OnMouseMove(5, 6, 0);
    EXPECT_EQ(log, (Log{"b leave", "c enter 5,6", "c move 5,6"}));
    log.clear();
    manager->OnMouseLeaveView();
    EXPECT_EQ(log, (Log{"c leave"}));
    EXPECT_EQ(manager->GetHover(), nullptr);
}

TEST_F(RoutingTest, LosingTheFocusReleasesTheHoverChain) {
    Row({"a"}, 0);
    Draw();
    manager->OnMouseMove(195, 150, 0);
    log.clear();
    manager->OnViewFocusLost(0);
    EXPECT_EQ(log, (Log{"a leave"}));
    EXPECT_EQ(manager->GetHover(), nullptr);
    // Nothing has the focus, so keys and commands fall through to the view.
    EXPECT_EQ(manager->OnKeyDown('A', 1, 0), 0);
    EXPECT_EQ(manager->OnCommand(32775, 0), 0);
}

TEST_F(RoutingTest, RemovingTheHoverControlSendsNoLeave) {
    Probe* probe = CentredProbe("p");
    Draw();
    manager->OnMouseMove(200, 150, 0);
    ASSERT_EQ(manager->GetHover(), probe);
    log.clear();
    EXPECT_EQ(manager->RemoveControl(probe), 0);
    EXPECT_EQ(manager->GetHover(), nullptr);
    manager->OnMouseMove(10, 10, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, ADisabledOverlayDrawsAndRoutesNothing) {
    CentredProbe("p");
    EXPECT_EQ(manager->SetEnabled(0), 1);
    Draw();
    EXPECT_TRUE(layer->collector.rects.empty());
    EXPECT_EQ(layer->At(200, 150), 0u);
    EXPECT_EQ(manager->OnLButtonDown(200, 150, kMouseLeftKey), 0);
    EXPECT_EQ(manager->OnMouseWheel(0, 120, 200, 150), 0);
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(manager->SetEnabled(1), 0);
    Draw();
    EXPECT_EQ(layer->collector.rects.size(), 1u);
    EXPECT_EQ(manager->OnLButtonDown(200, 150, kMouseLeftKey), 1);
}

TEST_F(RoutingTest, AWheelOverAButtonOfAWindowAwayFromTheScreenOriginHitsIt) {
    view.originX = 300;
    view.originY = 200;
    auto* toolbar = Add(new cC_Toolbar);
    auto* button = MakeFacedButton(20, 20);
    toolbar->AddItem(button);
    button->Release();
    Draw();

    // No control handles the wheel, but the pointer is over the button.
    EXPECT_EQ(manager->OnMouseWheel(0, 120, 300 + 200, 200 + 150), 0);
    EXPECT_FALSE(button->IsPointerOutside());
    // The same numbers as client coordinates lie outside the window's overlay.
    EXPECT_EQ(manager->OnMouseWheel(0, 120, 200, 150), 0);
    EXPECT_TRUE(button->IsPointerOutside());
}

TEST_F(RoutingTest, DeepHitTestFindsTheLeafInItsCoordinates) {
    cC_StackPanel* row = Row({"a", "b"}, 0);
    Draw();
    int x = -1, y = -1;
    IScreenControl_GDI* hit = manager->GetGDIRoot()->HitTestDeep(207, 143, &view, &x, &y);
    EXPECT_EQ(hit, row->GetChildAt(1));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(manager->GetGDIRoot()->HitTestDeep(150, 150, &view, &x, &y), nullptr);
    uintptr_t first = 7, second = 7;
    EXPECT_EQ(manager->QueryInfoAt(&first, &second, 207, 143), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
}

}  // namespace
}  // namespace overlay_test
