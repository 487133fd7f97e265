// Push and toggle buttons across pointer and button events, their pictures and effects.
#include "overlay_fixture.h"

#include "meshview/overlay/buttons.h"
#include "meshview/overlay/tooltip.h"

namespace overlay_test {
namespace {

// The context is the address of an int counter, so the same function serves as click callback and,
// in the idle test, as update callback.
int CountClick(cC_Button*, void* context) {
    ++*static_cast<int*>(context);
    return 0;
}

// An effect that counts what it is told.
class CountingEffect : public cRCObject<IBase>, public IVEffect {
public:
    int enters = 0, leaves = 0;
    // Answers null for every identifier; the tests keep the concrete pointer and read the counters
    // from it.
    void* QueryInterface(const stGUID& id) override { return nullptr; }
    void OnEnter(IBase* control) override { ++enters; }
    void OnLeave(IBase* control) override { ++leaves; }
};

// kOver and kAway also set the position used by the presses and releases that follow. kDisable
// holds for the rest of the scenario, as no action enables the button again.
enum Action { kOver, kAway, kPress, kRelease, kDisable };

struct Step {
    Action action;
    int answer;  // of a press or release; -1 for the other actions
    // The state expected after the step; clicks is the running total since the scenario began, not
    // the step's own share.
    int down;
    int clicks;
};

struct Scenario {
    const char* what;
    bool toggle;
    std::vector<Step> steps;
};

class ButtonTest : public OverlayTest {
protected:
    // Buttons keep this counter's address as their callback context, so one count serves every
    // button a test makes.
    int clicks = 0;

    // A button with a 20 x 20 face in a tool bar centred on the canvas: (190, 140) to (210, 160).
    cC_Button* ButtonInToolbar() {
        cC_Button* button = MakeFacedButton(20, 20);
        button->SetClickCallback(CountClick, &clicks);
        auto* toolbar = Add(new cC_Toolbar);
        toolbar->AddItem(button);
        // The tool bar keeps the button alive from here on. The returned pointer is borrowed and
        // must not be used once the tool bar is gone.
        button->Release();
        Draw();
        return button;
    }
};

TEST_F(ButtonTest, PushAndToggleButtonsFollowTheStateTable) {
    // Each step reads action, answer, down, clicks. In the toggle scenario {kPress, 1, 0, 2} means
    // that the second press is answered with 1, pops the button up and makes the second click,
    // while the releases add none.
    const Scenario scenarios[] = {
        {"push: a click", false, {{kOver, -1, 0, 0}, {kPress, 1, 1, 0}, {kRelease, 0, 0, 1}}},
        {"push: leaving pops it up and a release elsewhere clicks nothing",
         false,
         {{kOver, -1, 0, 0}, {kPress, 1, 1, 0}, {kAway, -1, 0, 0}, {kRelease, 0, 0, 0}}},
        {"push: a release over it clicks even without the press",
         false,
         {{kAway, -1, 0, 0}, {kPress, 0, 0, 0}, {kOver, -1, 0, 0}, {kRelease, 0, 0, 1}}},
        {"toggle: acts on the press and keeps its state",
         true,
         {{kOver, -1, 0, 0},
          {kPress, 1, 1, 1},
          {kRelease, 0, 1, 1},
          {kAway, -1, 1, 1},
          {kOver, -1, 1, 1},
          {kPress, 1, 0, 2},
          {kRelease, 0, 0, 2}}},
        {"push disabled: the press is consumed, nothing runs",
         false,
         {{kDisable, -1, 0, 0}, {kOver, -1, 0, 0}, {kPress, 1, 0, 0}, {kRelease, 1, 0, 0}}},
        {"toggle disabled",
         true,
         {{kDisable, -1, 0, 0}, {kOver, -1, 0, 0}, {kPress, 1, 0, 0}, {kRelease, 1, 0, 0}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        // The expected totals start from 0 in each scenario, but the counter is shared by all of
        // them.
        clicks = 0;
        cC_Button* button = ButtonInToolbar();
        button->SetToggle(scenario.toggle);
        // The pointer starts outside the button, which spans 190 to 210 by 140 to 160.
        int x = 20, y = 20;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            // Stays -1 for moves and disabling, matching the value the table gives for steps
            // without an answer.
            int answer = -1;
            switch (step.action) {
                case kOver:
                    x = 200, y = 150;
                    manager->OnMouseMove(x, y, 0);
                    break;
                case kAway:
                    x = 20, y = 20;
                    manager->OnMouseMove(x, y, 0);
                    break;
                case kPress:
                    answer = manager->OnLButtonDown(x, y, kMouseLeftKey);
                    break;
                case kRelease:
                    answer = manager->OnLButtonUp(x, y, 0);
                    break;
                case kDisable:
                    button->SetEnabled(0);
                    break;
            }
            EXPECT_EQ(answer, step.answer) << "step " << i;
            EXPECT_EQ(button->IsDown(), step.down) << "step " << i;
            EXPECT_EQ(clicks, step.clicks) << "step " << i;
        }
        // The pointer leaves before the controls go, so that no hover from this scenario carries
        // over into the next.
        manager->OnMouseLeaveView();
        // Two levels up from the button is the tool bar, the control that was added to the
        // manager.
        manager->RemoveControl(button->GetParent()->GetParent());
    }
}

TEST_F(ButtonTest, ADisabledButtonKeepsItsToolTipButNotItsPrimaryEffectOrCursor) {
    cC_Button* button = ButtonInToolbar();
    button->SetCursor(17004);
    // In the bottom-right corner, away from the button.
    auto* tip = Add(new cVE_GlobalToolTip);
    tip->SetVerticalAlignment(Alignment::Far);
    tip->SetHorizontalAlignment(Alignment::Far);
    auto* effect = new CountingEffect;
    // This reference, given back at the end of the test, keeps the counters readable whatever the
    // button does with its own.
    effect->AddRef();
    button->SetPrimaryEffect(effect);
    button->SetSecondaryEffect(tip);
    const std::wstring title = L"Zoom All";
    button->SetTexts(&title, nullptr);

    // The first round runs with the button disabled: the secondary effect, the tooltip, still
    // appears, but the primary effect hears nothing and the cursor is 0.
    button->SetEnabled(0);
    manager->OnMouseMove(200, 150, 0);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetTitleText()->GetText(), L"Zoom All");
    EXPECT_EQ(effect->enters, 0);
    EXPECT_EQ(manager->GetCursor(1, 0x200), 0u);
    manager->OnMouseMove(20, 20, 0);
    EXPECT_FALSE(tip->IsVisible());

    button->SetEnabled(1);
    manager->OnMouseMove(200, 150, 0);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(effect->enters, 1);
    EXPECT_EQ(manager->GetCursor(1, 0x200), 17004u);
    manager->OnMouseMove(20, 20, 0);
    // One leave after two rounds shows that the disabled round did not report a leave either.
    EXPECT_EQ(effect->leaves, 1);
    effect->Release();
}

TEST_F(ButtonTest, OnlyAPressedOffsetInBothDirectionsMovesTheContent) {
    struct Case {
        int dx, dy;
        bool down;
        int wantX, wantY;  // where the face's top-left pixel lands
    };
    // Offsets of (0, 2) and (2, 0) leave the face at (20, 20) although the button is down. (1, 1)
    // moves it to (21, 21), and only while the button is down.
    const Case cases[] = {
        {0, 2, true, 20, 20},
        {2, 0, true, 20, 20},
        {1, 1, true, 21, 21},
        {1, 1, false, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (c.down ? " down" : " up"));
        auto* button = MakeFacedButton(10, 10);
        // Near alignment on both axes puts the face's corner at the point passed to DrawControlAt,
        // so any shift comes from the pressed offset.
        button->SetHorizontalAlignment(Alignment::Near);
        button->SetVerticalAlignment(Alignment::Near);
        button->SetPressedOffset(c.dx, c.dy);
        button->SetDown(c.down);
        Layer& frame = NewFrame();
        manager->DrawControlAt(button, &frame.graphics, 20, 20);
        // An opaque pixel with transparent ones to its left and above pins down the face's corner
        // exactly.
        EXPECT_EQ(qAlpha(frame.At(c.wantX, c.wantY)), 255);
        EXPECT_EQ(qAlpha(frame.At(c.wantX - 1, c.wantY)), 0);
        EXPECT_EQ(qAlpha(frame.At(c.wantX, c.wantY - 1)), 0);
        button->Release();
    }
}

TEST_F(ButtonTest, BitmapPicturesAreKeyedByTheirTopLeftColour) {
    // The 3 x 3 fixture: magenta (the key) at (0, 0), (2, 0) and (2, 1); near-magenta,
    // black, white and other colours elsewhere.
    struct Case {
        uint8_t alpha;
        int x, y;
        QRgb want;
    };
    // Alpha 160 is 0xA0, carried by every colour but the key, which gets 0. 0xFF00FE differs from
    // the key by one in blue and is still kept. In the rows with alpha 255 the key colour stays
    // opaque as well.
    const Case cases[] = {
        {160, 0, 0, 0x00FF00FFu}, {160, 2, 0, 0x00FF00FFu}, {160, 2, 1, 0x00FF00FFu},
        {160, 1, 0, 0xA00A141Eu}, {160, 0, 1, 0xA0FF00FEu}, {160, 1, 1, 0xA0C86432u},
        {160, 0, 2, 0xA0000000u}, {160, 1, 2, 0xA0FFFFFFu}, {160, 2, 2, 0xA00100FFu},
        {255, 0, 0, 0xFFFF00FFu}, {255, 1, 1, 0xFFC86432u},
    };
    for (const Case& c : cases) {
        stImageButtonSetup setup;
        setup.normal = 9003;
        setup.alpha = c.alpha;
        auto* button = new cC_ImageButton(setup);
        QImage* picture = button->GetStatePicture(kPictureNormal);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixel(c.x, c.y), c.want)
            << "alpha " << int(c.alpha) << " at " << c.x << "," << c.y;
        button->Release();
    }
}

TEST_F(ButtonTest, LoadingStatePictures) {
    stImageButtonSetup setup;
    setup.normal = 9003;
    setup.alpha = 160;
    auto* button = new cC_ImageButton(setup);
    QImage* normal = button->GetStatePicture(kPictureNormal);
    // The identifier it already has: the loaded picture stays.
    EXPECT_TRUE(button->LoadStatePicture(kPictureNormal, 9003, 0, 160));
    // Comparing pointers shows that the picture was not replaced by a newly loaded one.
    EXPECT_EQ(button->GetStatePicture(kPictureNormal), normal);
    // A missing picture leaves the state without one; it shows the normal picture.
    EXPECT_FALSE(button->LoadStatePicture(kPictureHot, 9999, 0, 160));
    // The hot state has no picture after the failed load, so this brings the fallback into view.
    button->SetHot(1);
    EXPECT_EQ(button->GetShownPicture(), normal);
    // A resource of a type that does not exist gives no picture.
    EXPECT_FALSE(button->LoadStatePicture(kPictureDown, 9003, 10, 160));
    // Identifier 0 is no picture, and no failure.
    EXPECT_TRUE(button->LoadStatePicture(kPictureNormal, 0, 0, 160));
    // The button is still hot, and with the normal picture gone too there is nothing left to fall
    // back on.
    EXPECT_EQ(button->GetShownPicture(), nullptr);
    button->Release();
}

TEST_F(ButtonTest, ThePictureFollowsTheState) {
    stImageButtonSetup setup;
    setup.toggle = 1;
    setup.normal = 17008, setup.hot = 17009, setup.down = 17031, setup.disabled = 17010;
    setup.alpha = 160;
    struct Case {
        const char* what;
        bool down, hot, disabled;
        ePictureState want;
    };
    // The rows set out the precedence: disabled comes before hot, hot before down, and normal is
    // shown when none applies. The last row sets all three flags at once.
    const Case cases[] = {
        {"normal", false, false, false, kPictureNormal},
        {"hot", false, true, false, kPictureHot},
        {"down", true, false, false, kPictureDown},
        {"hot wins over down", true, true, false, kPictureHot},
        {"disabled wins", true, true, true, kPictureDisabled},
    };
    for (const Case& c : cases) {
        auto* button = new cC_ImageButton(setup);
        button->SetDown(c.down);
        button->SetHot(c.hot);
        button->SetEnabled(!c.disabled);
        EXPECT_EQ(button->GetShownPicture(), button->GetStatePicture(c.want)) << c.what;
        // The desired size is the same in every state, so a change of state does not alter the
        // layout.
        EXPECT_EQ(button->GetDesiredSize(nullptr, &view), (stLayoutSize{26, 26})) << c.what;
        button->Release();
    }
}

TEST_F(ButtonTest, IdleUpdatesReachVisibleButtonsOnly) {
    auto* toolbar = Add(new cC_Toolbar);
    int updates[2] = {};
    // Each button gets its own counter, which tells apart the one that was updated from the one
    // that was not.
    for (int& count : updates) {
        auto* button = new cC_Button;
        button->SetUpdateCallback(CountClick, &count);
        toolbar->AddItem(button);
        button->Release();
    }
    toolbar->GetItemAt(1)->SetVisible(0);
    manager->OnIdleUpdate();
    EXPECT_EQ(updates[0], 1);
    EXPECT_EQ(updates[1], 0);
    // There are two items, so index 2 is just past the end.
    EXPECT_EQ(toolbar->GetItemAt(2), nullptr);
    toolbar->RemoveItemAt(0);
    EXPECT_EQ(toolbar->GetItemCount(), 1);
}

}  // namespace
}  // namespace overlay_test
