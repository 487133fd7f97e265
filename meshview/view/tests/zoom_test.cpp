// The wheel, keyboard, rectangle and animated zooms, standard views and the view's preferences,
// on a real view.
#include "view_fixture.h"

#include <cfloat>
#include <cstring>

#include <QTest>

using namespace meshview;
using namespace meshview::testing;

namespace {

// Zoom is measured throughout by the window's height: the ratio of two heights is the zoom factor,
// and it turns negative if the edges ever swap.
float Height(const stVector3& min, const stVector3& max) {
    return max.y - min.y;
}

}  // namespace

// Every row uses the same view and scene. The flag is stored, taken up and the scene fitted again
// before each wheel event, so no row inherits the zoom of the one before.
TEST_F(ViewTest, WheelStepsFollowOnlyTheDirectionTheReverseFlagAndTheMiddleButton) {
    const struct {
        int delta;
        bool reverse;
        bool middleHeld;
        // A share taken on both sides counts twice: 1 + 2 x 2/5 = 1.8 going out, 1 - 2 x 1/5 = 0.6
        // going in.
        double factor;  // new height / old height
    } rows[] = {
        {120, false, false, 1.8},   // forward: out by 2/5 of the height on each side
        {360, false, false, 1.8},   // three notches: the same step
        {-120, false, false, 0.6},  // backward: in by 1/5 on each side
        {-360, false, false, 0.6}, {120, true, false, 0.6},
        {-120, true, false, 1.8},  {120, false, true, 1.0},  // the middle button held: no zoom
        {-120, false, true, 1.0},
    };
    Open();
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "delta " << row.delta << " reverse " << row.reverse
                                          << " middle " << row.middleHeld);
        RegWriteInt(key, L"Preferences\\MouseNavigation", L"ReverseWheelZooming", row.reverse);
        // The view already exists, so writing the registry alone is not enough; setting the scene
        // again makes the view read its preferences afresh.
        view->SetScene(scene.get());
        view->ZoomAll();
        stVector3 min, max;
        Window(min, max);
        const float before = Height(min, max);
        Wheel(row.delta, QPoint(200, 150), row.middleHeld ? Qt::MiddleButton : Qt::NoButton);
        Window(min, max);
        EXPECT_NEAR(Height(min, max) / before, row.factor, 1e-4);
    }
}

TEST_F(ViewTest, WheelZoomKeepsTheWorldPointUnderTheCursor) {
    Open();
    const QPoint at(130, 250);
    // Where a world point is shown against the view-plane point of the pixel under the cursor.
    auto offset = [&](const stVector3& world) {
        cRenderGL& camera = Camera();
        stVector3 shown;
        camera.WorldToView(shown, world, false);
        float px = 0, py = 0;
        camera.ScreenToView(at.x(), at.y(), px, py);
        const stVector3& centre = camera.GetWindowCentre();
        // ScreenToView gives its point relative to the window's centre, so the centre is taken off
        // the world point's view position before the two are compared.
        return std::pair<float, float>(shown.x - centre.x - px, shown.y - centre.y - py);
    };
    float vx = 0, vy = 0;
    Camera().ScreenToView(at.x(), at.y(), vx, vy);
    stVector3 world;
    Camera().ViewToWorld(world, {vx, vy, 0});
    // The later offsets are compared with this one and not with zero, so a constant difference at
    // the start does no harm; only drift caused by zooming fails.
    const auto start = offset(world);
    // In, out, in, in: the height goes to 0.6, 1.08, 0.648 and 0.3888 of its first value, so
    // errors that build up over mixed directions show too.
    for (const int delta : {-120, 120, -120, -120}) {
        Wheel(delta, at);
        stVector3 min, max;
        Window(min, max);
        // The tolerance is a fraction of the current height, so it shrinks with the window and
        // stays the same share of a pixel at each step.
        const float tolerance = (max.y - min.y) * 1e-4f;
        const auto now = offset(world);
        EXPECT_NEAR(now.first, start.first, tolerance);
        EXPECT_NEAR(now.second, start.second, tolerance);
    }
}

TEST_F(ViewTest, RepeatedZoomInNeverInvertsTheWindow) {
    Open();
    // Sixty steps of 0.6 would leave about 5e-14 of the first height, beyond what float edges can
    // tell apart. A size of zero is therefore accepted below, but not a negative or non-finite
    // one.
    for (int i = 0; i < 60; ++i) {
        Wheel(-120, QPoint(10, 10));
        stVector3 min, max;
        Window(min, max);
        ASSERT_TRUE(std::isfinite(min.x) && std::isfinite(max.y));
        ASSERT_GE(max.x - min.x, 0) << "after " << i + 1 << " steps";
        ASSERT_GE(max.y - min.y, 0) << "after " << i + 1 << " steps";
    }
}

// Zooming in leaves 1 - 2/3 = 1/3 of the height. Zooming out multiplies by 1 + 4/3 = 7/3, so the
// pair ends at 7/9 of the start: the two commands are not inverses.
TEST_F(ViewTest, KeyboardZoomStepsAThirdOfTheHeightAboutTheCentre) {
    Open();
    stVector3 min, max;
    Window(min, max);
    const float before = Height(min, max);
    view->RouteCommand(kCmdZoomIn);
    Window(min, max);
    EXPECT_NEAR(Height(min, max) / before, 1.0 / 3.0, 1e-4);
    view->RouteCommand(kCmdZoomOut);
    Window(min, max);
    EXPECT_NEAR(Height(min, max) / before, 1.0 / 3.0 * (1 + 4.0 / 3.0), 1e-4);
}

TEST_F(ViewTest, RectangleZoomRefusesThinBandsAndFillsTheHeightWithATallOne) {
    Open(480, 360);
    stVector3 min, max;
    Window(min, max);
    view->ZoomToRect({100, 100, 104, 300});  // 4 pixels wide
    stVector3 min2, max2;
    Window(min2, max2);
    // Exact equality is meant: a refused band must leave the window untouched, not merely close to
    // what it was.
    EXPECT_EQ(min2, min);
    EXPECT_EQ(max2, max);

    // A tall narrow band: its height fills the window, the client aspect stays.
    const stRect band{300, 60, 320, 300};
    cRenderGL& camera = Camera();
    float topX, topY, bottomX, bottomY, cx, cy;
    // The corners and the centre must be converted before the zoom, because the same pixels map to
    // other view points afterwards.
    camera.ScreenToView(band.left, band.top, topX, topY);
    camera.ScreenToView(band.right, band.bottom, bottomX, bottomY);
    camera.ScreenToView((band.left + band.right) / 2, (band.top + band.bottom) / 2, cx, cy);
    // The last column of the view matrix holds the pan. It is copied now, since the zoom shifts it
    // by the band centre's offset, and the checks at the end need the old values.
    const double panX = camera.GetViewMatrix().m[0][3], panY = camera.GetViewMatrix().m[1][3];
    view->ZoomToRect(band);
    Window(min2, max2);
    // The band is 20 x 240 pixels, far narrower than the 4:3 client area, so its height decides
    // the zoom and the width follows from the aspect.
    EXPECT_NEAR(max2.y - min2.y, std::fabs(topY - bottomY), 1e-3 * (max.y - min.y));
    EXPECT_NEAR((max2.x - min2.x) / (max2.y - min2.y), 480.0 / 360.0, 1e-3);
    // The band's centre moved to the middle of the window.
    EXPECT_NEAR(Camera().GetViewMatrix().m[0][3], panX - cx, 1e-3 * (max.x - min.x));
    EXPECT_NEAR(Camera().GetViewMatrix().m[1][3], panY - cy, 1e-3 * (max.y - min.y));
}

TEST_F(ViewTest, AnimatedZoomRunsItsProgressSequenceAndEndsWithAFullFrame) {
    // The preference has to be stored before Open, which sets the scene and thereby reads it.
    RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", 1);
    Open();
    ASSERT_TRUE(view->IsAnimatedZooming());
    stVector3 min, max;
    Window(min, max);
    const float before = Height(min, max);
    Wheel(120, QPoint(200, 150));
    ASSERT_TRUE(view->IsZoomAnimating());
    // The wheel event itself already shows the first step, so the list starts with a value before
    // any tick.
    std::vector<int> progress{view->GetLastZoomProgress()};
    // The limit of 20 ends the loop if the animation never finishes; the comparison below then
    // fails instead of the test hanging.
    while (view->IsZoomAnimating() && progress.size() < 20) {
        clock->Tick();
        progress.push_back(view->GetLastZoomProgress());
    }
    // One value from the wheel and seven from ticks. The early steps cover about half of what is
    // left: 48 remain after the first, then 23, then 11.
    EXPECT_EQ(progress, (std::vector<int>{52, 77, 89, 94, 97, 98, 99, 100}));
    EXPECT_FALSE(clock->Running());
    Window(min, max);
    // The animation ends at the same factor as the immediate zoom, 1.8 for a forward step.
    EXPECT_NEAR(Height(min, max) / before, 1.8, 1e-4);
}

TEST_F(ViewTest, APressDuringTheAnimatedZoomCompletesItAndStillActs) {
    RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", 1);
    Open();
    Wheel(-120, QPoint(200, 150));
    clock->Tick();
    // The wheel showed 52 and the single tick 77, so the zoom is still well short of its end when
    // the mouse comes in.
    ASSERT_EQ(view->GetLastZoomProgress(), 77);
    // Moves during the zoom are dropped: no mode sees them.
    const stPoint last = view->GetLastPosition();
    MoveHeld(Qt::NoButton, QPoint(300, 200));
    EXPECT_EQ(view->GetLastPosition(), last);
    EXPECT_TRUE(view->IsZoomAnimating());
    // The middle button rotates in the resting rectangle mode.
    Press(Qt::MiddleButton, QPoint(240, 180));
    // The press first brings the zoom to its end, and the same event then reaches the mode: the
    // user need not press twice.
    EXPECT_EQ(view->GetLastZoomProgress(), 100);
    EXPECT_FALSE(view->IsZoomAnimating());
    auto* mode = dynamic_cast<CUIM_RotateTranslate*>(view->GetActiveMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetDragState(), kActionRotate);
    Release(Qt::MiddleButton, QPoint(240, 180));
}

TEST_F(ViewTest, ClosingTheWindowDuringTheAnimatedZoomDrawsNoFurtherFrame) {
    RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", 1);
    Open();
    Wheel(-120, QPoint(200, 150));
    ASSERT_TRUE(view->IsZoomAnimating());
    view->close();
    EXPECT_FALSE(view->IsZoomAnimating());
    EXPECT_FALSE(clock->Running());
    const int framesAtClose = frames;
    // Stopping the clock cleared its callback, so this tick does nothing. The direct Redraw and
    // the pending events are the other ways a frame could still be presented and counted.
    clock->Tick();
    view->Redraw(0);  // the window is gone: nothing is drawn
    QApplication::processEvents();
    EXPECT_EQ(frames, framesAtClose);
}

TEST_F(ViewTest, DestroyingTheViewDuringTheAnimatedZoomIsClean) {
    RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", 1);
    Open();
    Wheel(120, QPoint(200, 150));
    ASSERT_TRUE(view->IsZoomAnimating());
    // The clock was handed to the view in Open, so the fixture's raw pointer to it must not be
    // used from here on.
    view.reset();  // under ASan: no use of the animation or its cell after this
    QApplication::processEvents();
}

TEST_F(ViewTest, AnimateZoomingOtherThanOneZoomsAtOnce) {
    // Only the value 1 switches the animation on; other non-zero numbers do not count as true.
    RegWriteInt(key, L"Preferences\\Display", L"AnimateZooming", 2);
    Open();
    EXPECT_FALSE(view->IsAnimatedZooming());
    stVector3 min, max;
    Window(min, max);
    const float before = Height(min, max);
    Wheel(120, QPoint(200, 150));
    EXPECT_FALSE(view->IsZoomAnimating());
    EXPECT_EQ(clock->starts, 0);
    Window(min, max);
    EXPECT_NEAR(Height(min, max) / before, 1.8, 1e-4);
}

TEST_F(ViewTest, MissingPreferencesAreWrittenWithTheirDefaults) {
    Open();
    // Both start at -1, so a zero below can only have come from the store.
    int animate = -1, reverse = -1;
    EXPECT_TRUE(RegReadInt(key, L"Preferences\\Display", L"AnimateZooming", animate));
    EXPECT_TRUE(RegReadInt(key, L"Preferences\\MouseNavigation", L"ReverseWheelZooming", reverse));
    EXPECT_EQ(animate, 0);
    EXPECT_EQ(reverse, 0);
    std::wstring profile;
    // ActiveProfile is the exception: opening a view does not write a default for it.
    EXPECT_FALSE(RegReadString(key, L"Preferences\\MouseNavigation", L"ActiveProfile", profile));
}

TEST_F(ViewTest, UserDefinedViewIsTakenOnlyAsA96ByteBinaryValue) {
    stTransform turned;
    // A quarter turn about z. Its element [0][1] is -1 where the identity has 0, so that one
    // element tells whether the stored view was taken.
    turned.m[0][0] = 0, turned.m[0][1] = -1, turned.m[1][0] = 1, turned.m[1][1] = 0;
    const struct {
        platform::registry::ValueType type;
        // 96 bytes are 3 rows of 4 elements at 8 bytes each; 48 is half a matrix.
        uint32_t size;
        bool taken;
    } rows[] = {
        {platform::registry::ValueType::Binary, 96, true},
        {platform::registry::ValueType::String, 96, false},
        {platform::registry::ValueType::Binary, 48, false},
    };
    Open();
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "size " << row.size);
        // Without this reset the orientation accepted in the first row would remain and make the
        // refused rows look taken.
        Camera().homeOrientation = stTransform::Identity();
        RegWriteValue(key, L"Preferences\\Display", L"UserDefinedView", row.type, turned.m,
                      row.size);
        view->SetScene(scene.get());
        const stTransform& home = Camera().homeOrientation;
        EXPECT_EQ(home.m[0][1], row.taken ? -1.0 : 0.0);
    }
    // The writer stores what the reader takes.
    Camera().SetViewMatrix(turned);
    // The last row left a refused 48-byte value in the store, so the -1 read back below must come
    // from what is saved here.
    view->SaveUserDefinedView();
    Camera().homeOrientation = stTransform::Identity();
    view->SetScene(scene.get());
    EXPECT_EQ(Camera().homeOrientation.m[0][1], -1.0);
}

TEST_F(ViewTest, ColoursAreReadAtSetSceneAndWrittenBackWhenTheViewIsDestroyed) {
    RegWriteInt(key, L"Preferences\\Display\\Colours", L"BackgroundTop", 0x112233);
    Open();
    // The entries belong to the scene, which outlives the view here, so the reference is still
    // valid after the view is destroyed.
    std::vector<stColourEntry>& entries = scene->ColourEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].registryName, L"BackgroundTop");
    EXPECT_EQ(entries[0].currentColour, 0x112233u);
    // Each colour depends on its entry's id, so values stored under the wrong name would be
    // noticed.
    for (stColourEntry& entry : entries)
        entry.currentColour = 0x010203u + uint32_t(entry.id);
    view.reset();
    for (const stColourEntry& entry : entries) {
        int stored = 0;
        EXPECT_TRUE(
            RegReadInt(key, L"Preferences\\Display\\Colours", entry.registryName.c_str(), stored));
        EXPECT_EQ(uint32_t(stored), 0x010203u + uint32_t(entry.id))
            << std::string(entry.registryName.begin(), entry.registryName.end());
    }
}

namespace {

// A world direction along one axis: +1 or -1 times the axis.
struct stSide {
    // 0, 1 or 2 for x, y or z; it also indexes the coordinate arrays in the checks.
    int axis;
    int sign;
};

}  // namespace

TEST_F(ViewTest, StandardViewsAndQuarterTurnsShowTheSidesTheyName) {
    // The box 10 x 20 x 30 from the origin, picked with Ctrl and the middle button as a user
    // does: the point under the middle of the view lies on the side seen, and points picked
    // above and right of it lie further along the directions shown upwards and rightwards.
    Open();
    const QPoint centre(view->width() / 2, view->height() / 2);
    auto pick = [&](QPoint at) {
        Press(Qt::MiddleButton, at, Qt::ControlModifier);
        // The pivot is read while the button is still down, as the result of the press.
        const stVector3 point = view->GetPivot();
        Release(Qt::MiddleButton, at, Qt::ControlModifier);
        return point;
    };
    // Must match the box that Open creates.
    const float extent[3] = {10, 20, 30};
    auto check = [&](stSide from, stSide up) {
        const stVector3 middle = pick(centre);
        // FLT_MAX in x marks a pick that hit nothing. A failed assertion leaves only this lambda,
        // so the remaining views are still checked.
        ASSERT_NE(middle.x, FLT_MAX) << "the box is under the middle of the view";
        const float m[3] = {middle.x, middle.y, middle.z};
        // Seen from the positive side the face lies at the box's extent, otherwise at 0: z = 30
        // from the top, y = 0 from the front.
        EXPECT_NEAR(m[from.axis], from.sign > 0 ? extent[from.axis] : 0, 1e-3)
            << "the side seen is not the one facing axis " << from.axis;
        // Screen y grows downwards, so 15 pixels up are subtracted.
        const stVector3 above = pick(centre - QPoint(0, 15));
        const float a[3] = {above.x, above.y, above.z};
        EXPECT_GT((a[up.axis] - m[up.axis]) * up.sign, 1) << "up is not along axis " << up.axis;
        // Rightwards: up x from.
        const int right = 3 - from.axis - up.axis;
        // The sign of the cross product up x from: positive when from's axis follows up's in the
        // cycle x, y, z. Front view: up +z, from -y; x follows z, not y, so -1 x 1 x -1 = +1, and
        // x runs to the right.
        const int rightSign = ((up.axis + 1) % 3 == from.axis ? 1 : -1) * up.sign * from.sign;
        const stVector3 beside = pick(centre + QPoint(15, 0));
        const float b[3] = {beside.x, beside.y, beside.z};
        EXPECT_GT((b[right] - m[right]) * rightSign, 1) << "a mirrored picture";
    };
    const struct {
        uint32_t command;
        stSide from, up;
    } views[] = {
        {kCmdFrontView, {1, -1}, {2, 1}}, {kCmdBackView, {1, 1}, {2, 1}},
        {kCmdTopView, {2, 1}, {1, 1}},    {kCmdBottomView, {2, -1}, {1, -1}},
        {kCmdLeftView, {0, -1}, {2, 1}},  {kCmdRightView, {0, 1}, {2, 1}},
    };
    for (const auto& row : views) {
        SCOPED_TRACE(row.command);
        view->RouteCommand(row.command);
        check(row.from, row.up);
    }

    // Quarter turns from the front view: left and right about the upright, up and down about
    // the view's horizontal axis.
    const struct {
        uint32_t command;
        stSide from, up;
    } turns[] = {
        {kCmdTurnLeft, {0, 1}, {2, 1}},
        {kCmdTurnRight, {0, -1}, {2, 1}},
        {kCmdTurnUp, {2, -1}, {1, -1}},
        {kCmdTurnDown, {2, 1}, {1, 1}},
    };
    for (const auto& row : turns) {
        SCOPED_TRACE(row.command);
        // Every row starts from the front again, so turns do not add up. A left turn then brings
        // the x = 10 side to face the viewer.
        view->RouteCommand(kCmdFrontView);
        view->RouteCommand(row.command);
        // Orthonormal rows alone would also admit a mirrored matrix; the pick to the right in the
        // check rules that out.
        EXPECT_TRUE(IsRotation(Camera().GetViewMatrix()));
        check(row.from, row.up);
    }
}

TEST_F(ViewTest, TheViewsKeysRunItsCommands) {
    Open();
    view->activateWindow();
    view->setFocus();
    // Qt matches shortcuts by the active window and focus, so the keys must wait until the view
    // really has it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->hasFocus(); }));
    const bool wireFrame = scene->IsWireFrameOn();
    QTest::keyClick(view.get(), Qt::Key_W);
    EXPECT_NE(scene->IsWireFrameOn(), wireFrame);
    QTest::keyClick(view.get(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(scene->FirstObject()->GetDecorator().displayMode, 2u);
    stVector3 min, max;
    Window(min, max);
    const float before = Height(min, max);
    // The keypad's plus sign must take the same step as the zoom-in command, to a third of the
    // height.
    QTest::keyClick(view.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Window(min, max);
    EXPECT_NEAR(Height(min, max) / before, 1.0 / 3.0, 1e-4);
    ASSERT_NE(view->CommandAction(kCmdEngineInformation), nullptr);
    EXPECT_EQ(view->CommandAction(kCmdEngineInformation)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
}
