// The application view: the in-view tool bar follows the active mode, the information panel,
// the Open, logo and settings buttons, and a picture of the whole view.
#include "view_fixture.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <filesystem>

using namespace meshview;
using namespace meshview::testing;

class ApplicationViewTest : public ViewTest {
protected:
    // The middle of a control of the overlay, found by hit testing along the rows of the view.
    QPoint CentreOf(IScreenControl_GDI* control) {
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        cScreenObjectManager_GDI* root = view->Overlay().GetGDIRoot();
        for (int y = 0; y < view->height(); y += 2)
            for (int x = 0; x < view->width(); x += 2) {
                int localX = 0, localY = 0;
                for (IScreenControl_GDI* hit =
                         root->HitTestDeep(x, y, view.get(), &localX, &localY);
                     hit; hit = hit->GetParent())
                    if (hit == control) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                        break;
                    }
            }
        return right < 0 ? QPoint(-1, -1) : QPoint((left + right) / 2, (top + bottom) / 2);
    }
    void Click(IScreenControl_GDI* control) {
        const QPoint at = CentreOf(control);
        ASSERT_GE(at.x(), 0) << "the control is not on the view";
        MoveHeld(Qt::NoButton, at);
        Press(Qt::LeftButton, at);
        Release(Qt::LeftButton, at);
    }
    bool ButtonsShow(int down) {
        for (int i = 1; i <= 4; ++i)
            if (view->ModeButton(i)->IsDown() != (i == down)) return false;
        return true;
    }
};

TEST_F(ApplicationViewTest, ModeButtonsFollowTheActiveModeAndEscapeReturnsToRest) {
    Open();
    // Default rests in ZoomRect: "Rectangular Zoom" is down.
    EXPECT_TRUE(testing_support::waitUntil([&] { return ButtonsShow(1); }));
    Click(view->ModeButton(4));  // "Zoom Mode"
    EXPECT_EQ(view->GetActiveModeCode(), kModeZoom);
    EXPECT_TRUE(testing_support::waitUntil([&] { return ButtonsShow(4); }));
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->GetActiveModeCode(), kModeZoomRect);
    EXPECT_TRUE(testing_support::waitUntil([&] { return ButtonsShow(1); }));

    // The button of the active mode pressed again: the mode stays, the button is down again.
    Click(view->ModeButton(1));
    EXPECT_EQ(view->GetActiveModeCode(), kModeZoomRect);
    EXPECT_TRUE(testing_support::waitUntil([&] { return ButtonsShow(1); }));

    view->SetActiveProfile(L"Polyworks");
    EXPECT_TRUE(testing_support::waitUntil([&] { return ButtonsShow(2); }));
}

TEST_F(ApplicationViewTest, TheSettingsButtonDropsAChosenModeBeforeTheDialog) {
    Open();
    int32_t modeWhenShown = 0;
    stViewHooks hooks;
    hooks.settingsDialog = [&] { modeWhenShown = view->GetActiveModeCode(); };
    view->SetHooks(hooks);
    view->SetZoomMode();
    Click(view->ModeButton(11));
    EXPECT_EQ(modeWhenShown, kModeZoomRect);
    EXPECT_EQ(view->ModeButton(11)->GetTitle(), L"Customize Colour Appearance");
    EXPECT_EQ(view->ModeButton(11)->GetDescription(), L"");
}

TEST_F(ApplicationViewTest, TheInformationPanelShowsTheExtentsInAxisOrder) {
    Open();
    EXPECT_FALSE(view->InfoPanel()->IsVisible());
    view->RefreshInfoPanel();
    EXPECT_TRUE(view->InfoPanel()->IsVisible());
    EXPECT_EQ(view->InfoPanel()->GetExtentText(0)->GetText(), L"10.000 mm");
    EXPECT_EQ(view->InfoPanel()->GetExtentText(1)->GetText(), L"20.000 mm");
    EXPECT_EQ(view->InfoPanel()->GetExtentText(2)->GetText(), L"30.000 mm");
    EXPECT_EQ(view->InfoPanel()->GetVertexText()->GetText(), L"8");
    EXPECT_EQ(view->InfoPanel()->GetTriangleText()->GetText(), L"12");
    EXPECT_EQ(view->GetMeshObject(),
              QueryAs<cTexturedMesh>(scene->FirstObject(), IID_cTexturedMesh));
}

TEST_F(ApplicationViewTest, AMeshWithoutVerticesShowsZeroExtents) {
    Open(480, 360, false);
    view->RefreshInfoPanel();
    EXPECT_FALSE(view->InfoPanel()->IsVisible());  // no mesh: the panel stays as it was
    EXPECT_EQ(view->GetMeshObject(), nullptr);
    scene->AddObject(new cTexturedMeshObject());
    view->RefreshInfoPanel();
    ASSERT_TRUE(view->InfoPanel()->IsVisible());
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(view->InfoPanel()->GetExtentText(axis)->GetText(), L"0.000 mm");
}

TEST_F(ApplicationViewTest, TheOpenButtonRunsTheFramesOpenThenRefreshesThePanel) {
    Open();
    int opened = 0;
    stViewHooks hooks;
    hooks.openFile = [&] { ++opened; };
    view->SetHooks(hooks);
    Click(view->OpenButton());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(view->InfoPanel()->IsVisible());
}

TEST_F(ApplicationViewTest, ADocumentUpdateDoesNotRepaint) {
    Open();
    const int redrawn = frames;
    view->Redraw(0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return frames > redrawn; }));
    const int before = frames;
    view->OnUpdate();
    // Two rounds of a sentinel: whatever the update requested is handled by then.
    for (int round = 0; round < 2; ++round) {
        bool sentinel = false;
        QTimer::singleShot(0, [&] { sentinel = true; });
        ASSERT_TRUE(testing_support::waitUntil([&] { return sentinel; }));
    }
    EXPECT_EQ(frames, before);
}

TEST_F(ApplicationViewTest, PictureOfTheViewWithToolBarToolTipAndPanel) {
    Open(1024, 600);
    view->RefreshInfoPanel();
    const QPoint rotate = CentreOf(view->ModeButton(2));
    ASSERT_GE(rotate.x(), 0);
    MoveHeld(Qt::NoButton, rotate);
    ASSERT_TRUE(view->ToolTip()->IsVisible());
    // The resting mode's button is down once the idle update ran.
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->ModeButton(1)->IsDown() != 0; }));
    EXPECT_EQ(view->ToolTip()->GetTitleText()->GetText(), L"Rotate Mode");
    view->Redraw(0);
    const QImage picture = view->grabFramebuffer();
    ASSERT_FALSE(picture.isNull());
    // The tool tip hangs below the mode panel: white title text on the dark tip at the top.
    const std::string file = SaveScreenshot(picture, "meshview_view.png");
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ApplicationViewTest, AButtonWhoseDialogClosedIsLeftWhenThePointerMovesOn) {
    Open();
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->hasFocus(); }));
    // A modal dialog as the frame's Open and the colour settings show it; it closes once it has
    // taken the focus from the view.
    bool focusTaken = false;
    auto modalDialog = [&] {
        QDialog dialog;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (view->hasFocus()) return;
            focusTaken = true;
            dialog.accept();
        });
        poll.start(10);
        QTimer::singleShot(10000, &dialog, &QDialog::reject);
        dialog.exec();
    };
    stViewHooks hooks;
    hooks.openFile = modalDialog;
    hooks.settingsDialog = modalDialog;
    view->SetHooks(hooks);

    const QPoint free(view->width() / 2, view->height() / 2);
    for (cC_ImageButton* button : {view->OpenButton(), view->ModeButton(11)}) {
        SCOPED_TRACE(button == view->OpenButton() ? "Open" : "Customize Colour Appearance");
        focusTaken = false;
        const QPoint at = CentreOf(button);
        ASSERT_GE(at.x(), 0);
        MoveHeld(Qt::NoButton, at);
        EXPECT_FALSE(button->IsPointerOutside());
        Press(Qt::LeftButton, at);
        Release(Qt::LeftButton, at);
        EXPECT_TRUE(focusTaken) << "the dialog never took the focus";
        // Moves over the 3D picture and a key command: the button is left, its tip gone.
        MoveHeld(Qt::NoButton, free);
        MoveHeld(Qt::NoButton, free + QPoint(5, 5));
        Key(Qt::Key_W);
        EXPECT_TRUE(button->IsPointerOutside());
        EXPECT_FALSE(view->ToolTip()->IsVisible());
    }
}
