// The camera: fitting, fixed views, the clip planes, and the two navigation styles driven by
// mouse events with their times.
#include <gtest/gtest.h>

#include <cmath>

#include "solidview/scope/camera.h"
#include "solidview/scope/navigation.h"

using namespace solidview::scope;

namespace {

// A view of 800 x 600 pixels whose left half (x < 400) shows the part.
class FakeView : public NavigationHost {
public:
    // NothingMovesBeforeAPartIsLoaded clears this to show that drags are then ignored.
    bool loaded = true;
    int frames = 0;
    int picks = 0;
    bool viewLoaded() const override { return loaded; }
    int viewHeight() const override { return 600; }
    // Answers 0 for the one part or -1 for the background, and counts the query either way.
    int PickPart(int x, int y) override {
        ++picks;
        return x < 400 ? 0 : -1;
    }
    // The pixel itself comes back as the model point, at a fixed depth of 7, so a pivot taken from
    // a click at (100, 50) can be compared exactly with {100, 50, 7}.
    Vec3d UnprojectCursor(int x, int y) override { return {double(x), double(y), 7}; }
    void drawFrame() override { ++frames; }
};

struct Navigation {
    Camera camera;
    FakeView view;
    // Must stay below `camera` and `view`: members are initialised in the order of declaration,
    // and the navigator works on these two.
    Navigator navigator{camera, view};
    explicit Navigation(NavigationStyle style = NavigationStyle::Typical) {
        navigator.style = style;
    }
    // A drag from (x, y) by (dx, dy) in one-pixel steps, with `held` down throughout.
    void drag(MouseButton button, MouseButtons held, int x, int y, int dx, int dy, uint32_t at) {
        // `held` already contains the pressed button here, while the release below passes it
        // without that button: both give the state after the event.
        navigator.mouseDown(button, held, x, y, at);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        // Integer division rounds the shorter axis toward zero, yet the last step lands exactly on
        // the target. A drag by (37, 23) takes 37 steps, with y moved by 0 at step 1, by 1 at step
        // 2 and by 23 at step 37. A drag by (0, 0) skips the loop and so never divides by zero.
        for (int i = 1; i <= steps; ++i)
            navigator.mouseMove(held, x + dx * i / steps, y + dy * i / steps);
        // Five seconds between press and release keep a drag well clear of the 400 ms under which
        // a press counts as a quick click.
        navigator.mouseUp(button, held & ~button, x + dx, y + dy, at + 5000);
    }
};

double angleBetween(Vec3d a, Vec3d b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    return std::acos(std::clamp(dot(normalised(a), normalised(b)), -1.0, 1.0)) * 180 / M_PI;
}

OverallBounds boundsOf(Vec3f min, Vec3f max) {
    return {min, max, {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2}};
}

}  // namespace

TEST(Camera, FitAllTakesAQuarterOfTheRoundedDiagonal) {
    struct Case {
        float diagonal;
        // The zoom is minus a quarter of the rounded diagonal. Halves round to the even number:
        // 401.5 and 402.5 both become 402, hence -100.5. 0.4 rounds to 0, which leaves nothing to
        // fit, so the zoom keeps the -800 of a new camera.
        float zoom;
    } cases[] = {{400, -100}, {401.5f, -100.5f}, {402.5f, -100.5f}, {0.4f, -800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagonal);
        Camera camera;
        camera.panX = 3;
        // The box extends along x only, so its diagonal is exactly the length in the table.
        const OverallBounds bounds = boundsOf({-10, 2, 3}, {-10 + c.diagonal, 2, 3});
        FitAll(camera, bounds);
        EXPECT_EQ(camera.zoom, c.zoom);
        EXPECT_EQ(camera.pivot, toDouble(bounds.centre));
        EXPECT_EQ(camera.panX, 0);
    }
}

TEST(Camera, TheEightViews) {
    struct Case {
        ViewDirection view;
        Vec3f side, up;
        // Side cross up, not normalised. For Iso2, (-1, 1, 0) x (0.33, 0.33, 1) = (1, 1, -0.66).
        Vec3d looking;
    } cases[] = {
        {ViewDirection::Top, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {ViewDirection::Bottom, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {ViewDirection::Left, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {ViewDirection::Right, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {ViewDirection::Front, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {ViewDirection::Rear, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {ViewDirection::Iso1, {-1, 1, 0}, {0.5f, 0.5f, 1}, {1, 1, -1}},
        {ViewDirection::Iso2, {-1, 1, 0}, {0.33f, 0.33f, 1}, {1, 1, -0.66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.view));
        Camera camera;
        camera.pivot = {1, 2, 3};
        camera.zoom = -42;
        SetViewDirection(camera, c.view);
        EXPECT_EQ(camera.side, c.side);
        EXPECT_EQ(camera.up, c.up);
        const Vec3d looking = viewingDirection(camera);
        EXPECT_NEAR(looking.x, c.looking.x, 1e-6);
        EXPECT_NEAR(looking.y, c.looking.y, 1e-6);
        EXPECT_NEAR(looking.z, c.looking.z, 1e-6);
        // A fixed view changes the orientation only; what the user centred on and the zoom survive
        // it.
        EXPECT_EQ(camera.pivot, (Vec3d{1, 2, 3}));
        EXPECT_EQ(camera.zoom, -42);
    }
}

TEST(Camera, WheelZoomsOutForwardAndNeverInBeyondTheLimit) {
    Navigation n;
    n.camera.zoom = -100;
    for (int notch = 0; notch < 10; ++notch)
        n.navigator.wheel(120);
    // Zoom is negative, and further from zero means further out: ten forward notches of 120 add up
    // to -60.
    EXPECT_FLOAT_EQ(n.camera.zoom, -160);
    EXPECT_EQ(n.view.frames, 10);
    // One notch inwards from here would pass the limit, so the zoom stops exactly on it.
    n.camera.zoom = -10;
    n.navigator.wheel(-120);
    EXPECT_EQ(n.camera.zoom, kZoomLimit);
}

TEST(Camera, DragZoomFollowsTheMouseHalfAUnitPerPixel) {
    Navigation n;
    n.camera.zoom = -100;
    n.drag(MiddleButton, MiddleButton, 100, 300, 0, -10, 0);  // up by 10
    EXPECT_FLOAT_EQ(n.camera.zoom, -95);
    // 400 pixels at half a unit each would carry the zoom from -95 to +105; it has to stop at the
    // limit instead.
    n.drag(MiddleButton, MiddleButton, 100, 300, 0, -400, 10000);
    EXPECT_EQ(n.camera.zoom, kZoomLimit);
}

TEST(Camera, PanningMovesThePictureWithTheMouse) {
    Navigation n;
    // The visible height is four times the zoom's magnitude, so at -150 one pixel equals one unit
    // and the expected pan is simply the mouse path. panY grows downwards, like the mouse's y.
    n.camera.zoom = -150;  // 600 units over 600 pixels
    n.drag(RightButton, RightButton, 100, 100, 30, -20, 0);
    EXPECT_FLOAT_EQ(n.camera.panX, 30);
    EXPECT_FLOAT_EQ(n.camera.panY, -20);
}

TEST(Camera, ATypicalDragOf360PixelsTurnsCloseToHalfATurn) {
    Navigation n;
    SetViewDirection(n.camera, ViewDirection::Front);
    const Vec3d before = viewingDirection(n.camera);
    n.drag(LeftButton, LeftButton, 100, 300, 360, 0, 0);
    const Vec3d after = viewingDirection(n.camera);
    // angleBetween never exceeds 180, so a turn that overshoots reads as less again: the check
    // accepts turns between 175 and 185 degrees, about half a degree per pixel.
    EXPECT_GT(angleBetween(before, after), 175);
    EXPECT_NEAR(angleBetween(toDouble(n.camera.up), {0, 0, 1}), 0, 1e-3) << "turned about up";
    // The side vector must still have unit length after 360 separate moves; drift would distort
    // the view.
    EXPECT_NEAR(length(toDouble(n.camera.side)), 1, 1e-6);
}

TEST(Camera, NothingMovesBeforeAPartIsLoaded) {
    Navigation n;
    n.view.loaded = false;
    const Camera before = n.camera;
    n.drag(LeftButton, LeftButton, 100, 100, 50, 50, 0);
    n.drag(RightButton, RightButton, 100, 100, 50, 50, 0);
    EXPECT_EQ(n.camera.up, before.up);
    EXPECT_EQ(n.camera.panX, before.panX);
    EXPECT_EQ(n.view.frames, 0);
}

TEST(Camera, AsCatiaPressAndReleaseSequences) {
    struct Step {
        enum Kind { Down, Up, Move } kind;
        MouseButton button;
        MouseButtons held;  // after the event
        // Only y varies, because vertical movement is enough to tell zooming from panning.
        int y;
        uint32_t at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool zoomed;  // the last middle drag zoomed
        bool panned;  // ... or panned
        bool zoomMode;
    };
    using S = Step;
    // A click of another button under a held middle button switches to zooming if it lasts less
    // than 400 ms: 1399 - 1100 = 299 does, 1500 - 1100 = 400 does not. In the wrapping case the
    // unsigned difference 0x40 - 0xffffff80 is 0xC0, or 192 ms, so it still counts as quick. Move
    // events carry no time, so their last number is unused.
    const std::vector<Case> cases = {
        {"middle drag pans",
         {{S::Down, MiddleButton, MiddleButton, 300, 0},
          {S::Move, MiddleButton, MiddleButton, 310, 0}},
         false,
         true,
         false},
        {"a quick left click under middle: the drag zooms",
         {{S::Down, MiddleButton, MiddleButton, 300, 1000},
          {S::Down, LeftButton, MiddleButton | LeftButton, 300, 1100},
          {S::Up, LeftButton, MiddleButton, 300, 1399},
          {S::Move, MiddleButton, MiddleButton, 310, 0}},
         true,
         false,
         true},
        {"a left click held 400 ms under middle changes nothing",
         {{S::Down, MiddleButton, MiddleButton, 300, 1000},
          {S::Down, LeftButton, MiddleButton | LeftButton, 300, 1100},
          {S::Up, LeftButton, MiddleButton, 300, 1500},
          {S::Move, MiddleButton, MiddleButton, 310, 0}},
         false,
         true,
         false},
        {"releasing middle goes back to panning",
         {{S::Down, MiddleButton, MiddleButton, 300, 1000},
          {S::Down, RightButton, MiddleButton | RightButton, 300, 1050},
          {S::Up, RightButton, MiddleButton, 300, 1100},
          {S::Up, MiddleButton, 0, 300, 3000},
          {S::Down, MiddleButton, MiddleButton, 300, 4000},
          {S::Move, MiddleButton, MiddleButton, 310, 0}},
         false,
         true,
         false},
        {"the tick count wraps between press and release",
         {{S::Down, MiddleButton, MiddleButton, 300, 0xffffff00u},
          {S::Down, LeftButton, MiddleButton | LeftButton, 300, 0xffffff80u},
          {S::Up, LeftButton, MiddleButton, 300, 0x40},
          {S::Move, MiddleButton, MiddleButton, 310, 0}},
         true,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Navigation n(NavigationStyle::AsCatia);
        n.camera.zoom = -150;
        for (const Step& s : c.steps) {
            // x = 500 lies on the background half of FakeView, so a pick there finds no part.
            if (s.kind == S::Down) n.navigator.mouseDown(s.button, s.held, 500, s.y, s.at);
            if (s.kind == S::Up) n.navigator.mouseUp(s.button, s.held, 500, s.y, s.at);
            if (s.kind == S::Move) n.navigator.mouseMove(s.held, 500, s.y);
        }
        // Exact comparison is sound here: a zoom that no step touched still holds the very value
        // set above.
        EXPECT_EQ(n.camera.zoom != -150, c.zoomed);
        EXPECT_EQ(n.camera.panY != 0, c.panned);
        EXPECT_EQ(n.camera.zoomMode, c.zoomMode);
    }
}

TEST(Camera, AsCatiaTurnsWithMiddleAndAnotherButtonOnly) {
    // The press below names the middle button every time; only the mask differs, so the last two
    // cases show that the mask decides whether the view turns.
    for (MouseButtons held : std::initializer_list<MouseButtons>{
             MiddleButton | LeftButton, MiddleButton | RightButton, LeftButton, RightButton}) {
        SCOPED_TRACE(held);
        Navigation n(NavigationStyle::AsCatia);
        const Vec3f side = n.camera.side;
        n.navigator.mouseDown(MiddleButton, held, 100, 100, 0);
        n.navigator.mouseMove(held, 138, 100);
        EXPECT_EQ(n.camera.side != side, (held & MiddleButton) != 0);
        EXPECT_EQ(n.camera.panX, 0);
    }
}

TEST(Camera, AQuickMiddleClickRecentresOnThePartNotOnTheBackground) {
    struct Case {
        const char* name;
        int x;
        // 399 ms is still a quick click and 400 ms no longer is.
        uint32_t releasedAfter;
        bool recentred;
    } cases[] = {{"on the part", 100, 399, true},
                 {"on the background", 600, 100, false},
                 {"held too long", 100, 400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Navigation n;
        n.camera.pivot = {1, 1, 1};
        n.camera.panX = 12;
        n.navigator.mouseDown(MiddleButton, MiddleButton, c.x, 50, 5000);
        n.navigator.mouseUp(MiddleButton, 0, c.x, 50, 5000 + c.releasedAfter);
        EXPECT_EQ(n.camera.pivot == (Vec3d{double(c.x), 50, 7}), c.recentred);
        // Re-centring must also clear the pan; otherwise the new pivot would appear 12 units away
        // from the middle.
        EXPECT_EQ(n.camera.panX == 0, c.recentred);
    }
}

TEST(Camera, ClipPlanesHoldTheWholePartAtAnyTurn) {
    struct Case {
        const char* name;
        float half;
        bool asBefore;  // the planes the viewer always had: 1 and 10 000
    } cases[] = {{"a 400-unit part", 200, true}, {"a 5000-unit part", 2500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Navigation n;
        const OverallBounds bounds =
            boundsOf({-c.half, -c.half, -c.half}, {c.half, c.half, c.half});
        FitAll(n.camera, bounds);
        // Computed once, before any turning, so the same two planes have to suit every orientation
        // tried below.
        const ClipPlanes planes = ClipPlanesFor(n.camera, bounds);
        EXPECT_EQ(planes.nearPlane == 1 && planes.farPlane == 10000, c.asBefore);
        bool outsideTheOldPlanes = false;
        for (int turn = 0; turn < 24; ++turn) {
            // The drags add up, so each pass sees the cube from a further angle.
            n.drag(LeftButton, LeftButton, 300, 300, 37, 23, 0);
            const Mat4 modelView = ModelViewMatrix(n.camera);
            for (int corner = 0; corner < 8; ++corner) {
                // Bits 0, 1 and 2 of `corner` choose the sign of x, y and z: corner 5 is (+half,
                // -half, +half).
                const std::array<double, 4> point{corner & 1 ? c.half : -c.half,
                                                  corner & 2 ? c.half : -c.half,
                                                  corner & 4 ? c.half : -c.half, 1};
                // The eye looks along negative z, so the distance in front of it is minus the
                // transformed z.
                const double depth = -modelView.apply(point)[2];
                EXPECT_GT(depth, planes.nearPlane);
                EXPECT_LT(depth, planes.farPlane);
                outsideTheOldPlanes |= depth < 1 || depth > 10000;
            }
        }
        // Shows that the wider planes are needed: with 1 and 10 000 some corner of the large cube
        // would be cut off at some turn, and none of the small one.
        EXPECT_EQ(outsideTheOldPlanes, !c.asBefore);
    }
}

TEST(Camera, ProjectionIsTheOrthographicBoxOfTheZoom) {
    Camera camera;
    camera.zoom = -100;
    const OverallBounds bounds = boundsOf({-1, -1, -1}, {1, 1, 1});
    const auto projection = ProjectionMatrix(camera, 800, 400, bounds);
    // Dereferencing an empty optional is undefined, so the test has to stop here if there is no
    // matrix.
    ASSERT_TRUE(projection);
    // Half the visible height is 200 units; the width follows the aspect ratio.
    const Mat4 modelView = ModelViewMatrix(camera);
    // 400 units of height over 400 pixels make one unit per pixel, and the origin falls on the
    // centre (400, 200).
    const Viewport viewport{0, 0, 800, 400};
    const auto centre = project({0, 0, 0}, modelView, *projection, viewport);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 400, 1e-9);
    EXPECT_NEAR(centre->y, 200, 1e-9);
    const auto back = unproject(*centre, modelView, *projection, viewport);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 0, 1e-9);
    EXPECT_NEAR(back->z, 0, 1e-9);
    // Zero zoom means zero visible height, a box without extent, so no matrix is returned.
    camera.zoom = 0;
    EXPECT_FALSE(ProjectionMatrix(camera, 800, 400, bounds));
}
