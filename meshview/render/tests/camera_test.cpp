// The camera without GL: presets, conversions, window fitting, view state and cache levels.
#include <gtest/gtest.h>

#include <cmath>

#include "meshview/model/scene.h"
#include "meshview/render/base_renderer.h"

using namespace meshview;

namespace {

// The camera part alone; the GL operations do nothing and the viewport is set by the test.
class cCamera : public cBase3DRenderer {
public:
    // The base class asks for this through GetViewport, so a test changes the screen size by
    // assigning here.
    stRect viewport{0, 0, 200, 100};

    void GetViewport(stRect& out) override { out = viewport; }
    ISceneObjectRenderer* GetObjectRenderer(ISceneObject*, const stGUID&) override {
        return nullptr;
    }
    int CreateContext(QOpenGLWidget*, I3DScene*) override { return -1; }
    void DestroyContext() override {}
    void SetViewport(int, int, int, int) override {}
    int32_t CreateTexture(const cRGBImage*) override { return -1; }
    void DeleteTexture(int32_t) override {}
    void SetupLights(I3DScene*) override {}
    void ClearFrame(I3DScene*) override {}
    void RenderScene(I3DScene*, int) override {}
    bool PresentFrame() override { return false; }
    int ClearToBlack() override { return 0; }
    void FinishRendering() override {}
    void PushObjectTransform() override {}
    void PopObjectTransform() override {}
    void ReadColorPixels(cRenderSurfaceColor&, const stRect&, bool, float, float) override {}
    void ReadDepthPixels(cRenderSurfaceColor&, const stRect&, float, float) override {}
    void ReadColorAndDepth(stSurfacePair&, const stRect&, bool) override {}
    void DrawColorPixels(const cRenderSurfaceColor&, const stRect*, bool, bool) override {}
    void DrawColorRects(const cRenderSurfaceColor&, const stRect*, int, bool) override {}
    void DrawDepthPixels(const cRenderSurfaceColor&, bool) override {}
    void DrawColorAndDepth(const stSurfacePair&, bool, bool) override {}
    void SaveFrame(uint32_t, bool) override {}
    void RestoreFrame(uint32_t, bool) override {}
    cOffscreenCanvas* GetCanvas(int, int, bool) override { return nullptr; }
    IGDIGraphicsLayer* GetGraphicsLayer(int, int) override { return nullptr; }
    bool MakeCurrent() override { return false; }
    void RestorePreviousContext() override {}
    bool IsCurrent() override { return false; }
    void PushViewTransform() override {}
    void PopViewTransform() override {}
    void GetEngineInfo(std::wstring&) override {}

    // Lets a test start from a chosen cache level without rendering anything.
    void SetCachedLevel(uint32_t level) { cachedLevel_ = level; }
};

struct stDirection {
    double x, y, z;
};

// The world direction shown towards the viewer (the view's z axis) and the one shown upwards.
stDirection From(const stTransform& m) {
    // The matrix takes world to view coordinates, so each row holds one view axis in world
    // components. For an identity matrix this gives (0, 0, 1).
    return {m.m[2][0], m.m[2][1], m.m[2][2]};
}
stDirection Up(const stTransform& m) {
    return {m.m[1][0], m.m[1][1], m.m[1][2]};
}

// Only the expected vector is scaled to length 1, so it must not be zero. The actual one is
// compared as it stands, which also catches a matrix whose rows have lost their unit length.
void ExpectDirection(const stDirection& actual, stDirection expected, const char* what, int n) {
    const double length =
        std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z);
    EXPECT_NEAR(actual.x, expected.x / length, 1e-6) << what << " of preset " << n;
    EXPECT_NEAR(actual.y, expected.y / length, 1e-6) << what << " of preset " << n;
    EXPECT_NEAR(actual.z, expected.z / length, 1e-6) << what << " of preset " << n;
}

// A single triangle is enough to span the box: its first corner carries all the minima and its
// third all the maxima, provided the arguments are given in that order.
cTexturedMeshObject* Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    mesh->AddVertex(x0, y0, z0, false, 0);
    mesh->AddVertex(x1, y0, z0, false, 0);
    mesh->AddVertex(x1, y1, z1, false, 0);
    mesh->AddTriangle(0, 1, 2);
    mesh->Rebuild();
    return object;
}

}  // namespace

TEST(Camera, PresetsShowTheSceneFromTheirSides) {
    // For preset 6 this gives a direction of about (-0.612, -0.612, 0.5) and an up of (0.354,
    // 0.354, 0.866). Both have length 1 and their dot product is 0, as two axes of one rotation
    // must.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6), h = std::sqrt(0.5);
    // "from" points at the viewer, "up" is shown upwards; presets 6..13 look 30 degrees from
    // above or below along a diagonal, with up leaning towards +Z.
    const struct {
        int preset;
        stDirection from, up;
    } table[] = {
        {0, {1, 0, 0}, {0, 0, 1}},
        {1, {-1, 0, 0}, {0, 0, 1}},
        {2, {0, 0, 1}, {0, 1, 0}},
        {3, {0, 0, -1}, {0, -1, 0}},
        {4, {0, -1, 0}, {0, 0, 1}},
        {5, {0, 1, 0}, {0, 0, 1}},
        {6, {-h * c, -h * c, s}, {h * s, h * s, c}},
        {7, {h * c, -h * c, s}, {-h * s, h * s, c}},
        {8, {-h * c, h * c, s}, {h * s, -h * s, c}},
        {9, {h * c, h * c, s}, {-h * s, -h * s, c}},
        {10, {-h * c, -h * c, -s}, {-h * s, -h * s, c}},
        {11, {h * c, -h * c, -s}, {h * s, -h * s, c}},
        {12, {-h * c, h * c, -s}, {-h * s, h * s, c}},
        {13, {h * c, h * c, -s}, {h * s, h * s, c}},
        {14, {0, -1, 0}, {0, 0, 1}},
        {15, {0, 0, -1}, {0, -1, 0}},
    };
    cCamera camera;
    for (const auto& row : table) {
        // The starting translation is non-zero so that the exact zeros checked below prove the
        // preset cleared it.
        stTransform m = stTransform::Translation(3, 4, 5);
        camera.GetPresetOrientation(m, row.preset);
        ExpectDirection(From(m), row.from, "from", row.preset);
        ExpectDirection(Up(m), row.up, "up", row.preset);
        EXPECT_EQ(m.m[0][3], 0);
        EXPECT_EQ(m.m[1][3], 0);
        EXPECT_EQ(m.m[2][3], 0);
    }
}

TEST(Camera, HomePresetIgnoresTheCurrentRotation) {
    cCamera camera;
    stTransform turned;
    camera.GetPresetOrientation(turned, 9);
    // Starting from preset 9 rather than from identity would expose a home preset that turned the
    // current rotation instead of replacing it.
    stTransform home = turned;
    camera.GetPresetOrientation(home, 14);
    ExpectDirection(From(home), {0, -1, 0}, "from", 14);
    ExpectDirection(Up(home), {0, 0, 1}, "up", 14);
    // A user-defined home is returned as stored, without its translation.
    camera.homeOrientation = turned;
    // Only this copy gets a translation, so the check for 0 below shows that the stored one is not
    // passed on.
    camera.homeOrientation.m[0][3] = 7;
    stTransform m;
    camera.GetPresetOrientation(m, 14);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m.m[r][k], turned.m[r][k]);
    EXPECT_EQ(m.m[0][3], 0);
    // Numbers outside the table only clear the translation.
    stTransform other = turned;
    other.m[1][3] = 2;
    // The table above ends at 15, so 16 is the first number past it. The rotation has to come
    // through untouched.
    camera.GetPresetOrientation(other, 16);
    EXPECT_EQ(other.m[1][3], 0);
    EXPECT_EQ(other.m[0][0], turned.m[0][0]);
}

TEST(Camera, StandardViewStartsFromTheInvertedBaseOrientation) {
    cCamera camera;
    // Preset 4 is not its own inverse, so a result inverted only once would differ from the base
    // and fail the comparison.
    camera.GetPresetOrientation(camera.baseOrientation, 4);  // a mapped top view
    stTransform top;
    camera.GetStandardView(top, nullptr, 2);
    // Preset 2 turns nothing: the result is the base orientation inverted, twice.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(top.m[r][k], camera.baseOrientation.m[r][k], 1e-12);
}

TEST(Camera, ScreenAndViewConversionsRoundTrip) {
    cCamera camera;  // viewport 200 x 100 pixels, window 4 x 2 units: 50 pixels per unit
    camera.SetWindow({-2, -1, 0}, {2, 1, 0});
    // Pixel y runs down while view y runs up. Pixel (150, 25) is 50 to the right of the centre
    // (100, 50) and 25 above it, which at 50 pixels per unit is (1, 0.5).
    const struct {
        int px, py;
        float x, y;
    } table[] = {{100, 50, 0, 0}, {0, 100, -2, -1}, {150, 25, 1, 0.5f}, {175, 90, 1.5f, -0.8f}};
    for (const auto& row : table) {
        float x, y;
        camera.ScreenToView(row.px, row.py, x, y);
        EXPECT_FLOAT_EQ(x, row.x);
        EXPECT_FLOAT_EQ(y, row.y);
        EXPECT_EQ(camera.ViewToScreen(x, y), (stPoint{row.px, row.py}));
    }
    // 150 pixels at 50 per unit make 3 units.
    EXPECT_FLOAT_EQ(camera.PixelsToViewLength(150), 3);
    stVector3 delta;
    // The same two pixels as in the table, now as a difference: the move is right and up, and
    // depth does not take part.
    camera.ViewDelta(delta, {100, 50}, {150, 25});
    EXPECT_EQ(delta, (stVector3{1, 0.5f, 0}));

    // World and view coordinates through a rotation, a pan and an off-centre window.
    camera.SetWindow({1, 2, 3}, {5, 4, 3});
    stTransform m;
    camera.GetPresetOrientation(m, 7);
    camera.SetViewMatrix(m);
    camera.SetPan(0.25, -0.5);
    camera.SetDepthOffset(2);
    const stVector3 world{3.5f, -1.25f, 2};
    stVector3 view, back;
    camera.WorldToView(view, world, false);
    camera.ViewToWorld(back, view);
    // The coordinates are floats that pass through a rotation and back, so exact equality cannot
    // be expected.
    EXPECT_NEAR(back.x, world.x, 1e-5);
    EXPECT_NEAR(back.y, world.y, 1e-5);
    EXPECT_NEAR(back.z, world.z, 1e-5);
}

TEST(Camera, ZeroSizedWindowGivesTheCentre) {
    cCamera camera;
    // The 9s show that the call really writes zeros rather than leaving its outputs alone.
    float x = 9, y = 9;
    camera.SetWindow({1, -1, 0}, {1, 1, 0});  // no width
    camera.ScreenToView(30, 40, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The window is made usable again so that the empty viewport is the only degenerate input
    // left.
    camera.SetWindow({-1, -1, 0}, {1, 1, 0});
    camera.viewport = {0, 0, 0, 0};  // nor does an empty viewport divide by zero
    camera.ScreenToView(30, 40, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Camera, AdjustWindowToAspectAveragesTheWidths) {
    cCamera camera;
    camera.SetWindow({-1, 0, -5}, {3, 2, 5});  // 4 wide, 2 high about (1, 1)
    // The present width is 4, and the height of 2 at a ratio of 1 asks for a width of 2. Their
    // average is 3, so the window becomes 3 by 3 about (1, 1), from -0.5 to 2.5, with z left as it
    // was.
    camera.AdjustWindowToAspect(1.0);
    stVector3 min, max;
    camera.GetWindow(min, max);
    EXPECT_EQ(min, (stVector3{-0.5f, -0.5f, -5}));
    EXPECT_EQ(max, (stVector3{2.5f, 2.5f, 5}));
    EXPECT_EQ(camera.GetWindowCentre(), (stVector3{1, 1, 0}));
}

TEST(Camera, FitToBoundsMakesACubeAboutTheBox) {
    cScene scene(nullptr);
    cCamera camera;
    // A failed fit must leave the window alone, so the cube from -1 to 1 seen below is the one the
    // camera was created with.
    EXPECT_FALSE(camera.FitToBounds(&scene, nullptr));  // no objects: invalid bounds
    stVector3 min, max;
    camera.GetWindow(min, max);
    EXPECT_EQ(min, (stVector3{-1, -1, -1}));
    EXPECT_EQ(max, (stVector3{1, 1, 1}));

    // The sides are 2, 4 and 4, so the diagonal is sqrt(4 + 16 + 16) = 6.
    cTexturedMeshObject* box = Box(0, 0, 0, 2, 4, 4);  // half diagonal 3 about (1, 2, 2)
    ASSERT_TRUE(scene.AddObject(box));
    EXPECT_TRUE(camera.FitToBounds(&scene, box));
    camera.GetWindow(min, max);
    // The radius is about 3.6, half the diagonal plus a fifth. That puts min.x near -2.6, max.y
    // near 5.6 and min.z near -1.6. The factor is a float widened to double, which is not exactly
    // 1.2.
    const float r = float(double(1.2f) * 3);
    EXPECT_FLOAT_EQ(min.x, 1 - r);
    EXPECT_FLOAT_EQ(max.y, 2 + r);
    EXPECT_FLOAT_EQ(min.z, 2 - r);

    // ResetView keeps the rotation, clears pan and depth and forgets the reference point.
    stTransform turned;
    camera.GetPresetOrientation(turned, 6);
    // Both translation entries are set away from zero so that their clearing can be seen.
    turned.m[0][3] = 5, turned.m[2][3] = 6;
    camera.SetViewMatrix(turned);
    camera.referencePoint = {1, 2, 3};
    camera.ResetView(&scene, nullptr);
    const stTransform& m = camera.GetViewMatrix();
    EXPECT_EQ(m.m[0][3], 0);
    EXPECT_EQ(m.m[2][3], 0);
    EXPECT_EQ(m.m[1][1], turned.m[1][1]);
    EXPECT_FALSE(camera.IsReferencePointSet());
}

TEST(Camera, SavedViewStateRestoresRotationPanAndWindow) {
    cCamera camera;
    stTransform m;
    camera.GetPresetOrientation(m, 11);
    // The pan is kept in the translation column, so setting it here puts it into the saved state
    // along with the rotation.
    m.m[0][3] = 0.5;
    camera.SetViewMatrix(m);
    camera.SetWindow({-3, -2, -1}, {3, 2, 1});
    std::unique_ptr<IViewState> state = camera.SaveViewState();

    // The rotation, pan and window are all overwritten, so a Restore that skipped one of them
    // would be caught.
    camera.SetViewMatrix(stTransform());
    camera.SetWindow({0, 0, 0}, {1, 1, 1});
    camera.SetAspectRatio(2.0);
    state->Restore();
    stVector3 min, max;
    camera.GetWindow(min, max);
    EXPECT_EQ(min, (stVector3{-3, -2, -1}));
    EXPECT_EQ(max, (stVector3{3, 2, 1}));
    EXPECT_EQ(camera.GetViewMatrix().m[0][3], 0.5);
    EXPECT_EQ(camera.GetViewMatrix().m[2][1], m.m[2][1]);
    // The aspect fit is not part of the state: the next projection applies it again.
    camera.SetupProjection(nullptr);
    camera.GetWindow(min, max);
    // The restored window is 6 by 4, a ratio of 1.5. Finding 2 here means that the projection step
    // has fitted it again.
    EXPECT_FLOAT_EQ(max.x - min.x, 2 * (max.y - min.y));
}

TEST(Camera, InvalidateCacheOnlyLowersTheLevel) {
    // Each expected value is the smaller of the other two. Raising a level from 0 to 1 would make
    // cRenderGL::RenderScene restore a stored frame where it ought to draw a new one.
    const struct {
        uint32_t level, invalidate, expected;
    } table[] = {{1, 2, 1}, {1, 1, 1}, {1, 0, 0}, {2, 1, 1}, {0, 0, 0}, {2, 0, 0}};
    for (const auto& row : table) {
        cCamera camera;
        camera.SetCachedLevel(row.level);
        camera.InvalidateCache(row.invalidate);
        EXPECT_EQ(camera.GetCachedLevel(), row.expected)
            << row.level << " invalidated at " << row.invalidate;
    }
}

TEST(Camera, FlipsMirrorInTheViewport) {
    cCamera camera;
    camera.viewport = {0, 0, 200, 100};
    stPoint p{5, 10};
    // A point names a pixel, and rows run from 0 to 99, so row 10 becomes 100 - 1 - 10 = 89.
    camera.FlipPointY(p);
    EXPECT_EQ(p, (stPoint{5, 89}));
    stRect r{0, 10, 20, 30};
    // Rectangle edges lie between pixels, so there is no 1 to subtract: 10 and 30 become 90 and
    // 70, and they change places to keep top above bottom.
    camera.FlipRectY(r);
    EXPECT_EQ(r, (stRect{0, 70, 20, 90}));
    stRect inside{0, 10, 20, 30};
    // This variant lands 2 lower in value than FlipRectY, at 68 instead of 70. It keeps the height
    // of 20 and also returns the new top.
    EXPECT_EQ(camera.FlipRectInside(inside), 68);
    EXPECT_EQ(inside, (stRect{0, 68, 20, 88}));
}
