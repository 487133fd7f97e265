// Pixel transfers, context switching, the overlay layer's blend, the frame cache and the canvas.
#include <gtest/gtest.h>

#include <testing/display.h>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>

#include "fixtures.h"
#include "gl_host.h"

using namespace meshview;
using namespace meshview::testing;

// Compares pixels read back from a real GL window with what each operation should leave there.
// Tests that need varied colour and depth call ShowTilted, which draws the fixture's scene once;
// they then read a reference picture, disturb the frame, apply the operation and compare. Colour
// pictures count rows from the top, while GL rectangles and the depth array count from the bottom,
// so the expectations convert between the two. The display check runs during static
// initialisation, before any test starts.
[[maybe_unused]] const bool transferCacheDisplayChecked = (testing_support::requireDisplay(), true);

namespace {

class TransferTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are built but before the test body, so the application
    // exists by the time the body creates its host widget.
    void SetUp() override { EnsureApplication(); }

    // A tilted square over the gradient, so that colour and depth vary across the frame.
    void ShowTilted(cGLHost& host, int width, int height) {
        cTexturedMeshObject* object = Square(-1, -1, 1, 1);
        // A failing ASSERT in this helper returns from ShowTilted only; the calling test carries
        // on with whatever was set up so far.
        ASSERT_TRUE(scene.AddObject(object));
        object->GetDecorator().displayFlags |= kDisplayBackFaces;
        ASSERT_TRUE(host.ShowSized(width, height));
        host.LookFrom(7);
        host.Frame();
    }

    // GoogleTest builds a new fixture for each test, so no objects carry over. As a member, the
    // scene also outlives the hosts, which are locals of the test bodies and are given its
    // address.
    cScene scene{nullptr};
};

QImage Part(const QImage& image, QRect r) {
    return image.copy(r);
}

}  // namespace

TEST_F(TransferTest, ColourAndDepthRoundTripForARectanglePartlyOutside) {
    cGLHost host(&scene);
    ShowTilted(host, 160, 120);
    cRenderGL& r = host.Renderer();
    const QImage before = host.ReadColour();
    const std::vector<float> depthBefore = host.ReadDepth();

    // GL window pixels, origin lower left: 20 pixels hang out at the left and the bottom.
    stSurfacePair pair;
    host.makeCurrent();
    r.ReadColorAndDepth(pair, {-20, -20, 90, 70}, true);
    // The rectangle holds edges, not sizes: -20 to 90 by -20 to 70 is 110 x 90, and clipping at 0
    // leaves 90 x 70. The surface's own rectangle starts again at 0, 0.
    EXPECT_EQ(pair.colour.Rect(), (stRect{0, 0, 90, 70}));
    EXPECT_EQ(pair.depth.Rect(), (stRect{0, 0, 90, 70}));
    EXPECT_EQ(pair.colour.pixelFormat, kPixelFormatRGBA);
    EXPECT_EQ(pair.colour.Pixels()[3], 255) << "alpha forced to 1";

    r.ClearToBlack();
    r.DrawColorAndDepth(pair, true, false);
    r.FinishRendering();
    const QImage after = host.ReadColour();
    const std::vector<float> depthAfter = host.ReadDepth();
    // The rectangle's pixels are back (lower left 90 x 70); the rest stays cleared.
    const QRect back(0, 120 - 70, 90, 70);
    EXPECT_EQ(Difference(Part(after, back), Part(before, back)), "");
    // The first sample lies outside the rectangle in both directions; the second is in the bottom
    // row and outside only because column 100 is past 89.
    EXPECT_EQ(HueOf(after.pixelColor(120, 20)), eHue::Black);
    EXPECT_EQ(HueOf(after.pixelColor(100, 119)), eHue::Black);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // Depth rows start at the bottom, so y needs no flip here: pixel (89, 69), the last
            // one restored, is index 69 * 160 + 89 = 11129.
            const size_t i = size_t(y) * 160 + x;
            const float expected = (x < 90 && y < 70) ? depthBefore[i] : 1.0f;
            ASSERT_NEAR(depthAfter[i], expected, 1e-6f) << x << ", " << y;
        }

    // A rectangle wholly outside empties the surface.
    r.ReadColorPixels(pair.colour, {200, 0, 260, 10}, true, 0, 1);
    // The window is 160 wide, so nothing from x = 200 on can be read. The surface still held the
    // earlier 90 x 70 pixels, which must not survive as a stale result.
    EXPECT_FALSE(pair.colour.HasPixels());
}

TEST_F(TransferTest, ContextSwitchingComesBackToTheOtherContext) {
    cGLHost host(&scene);
    ASSERT_TRUE(host.ShowSized(64, 64));
    cRenderGL& r = host.Renderer();
    QOffscreenSurface surface;
    surface.setFormat(ViewerSurfaceFormat());
    surface.create();
    QOpenGLContext other;
    other.setFormat(ViewerSurfaceFormat());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&surface));

    // Restoring while another context is current does nothing.
    r.RestorePreviousContext();
    EXPECT_EQ(QOpenGLContext::currentContext(), &other);
    EXPECT_FALSE(r.IsCurrent());

    // The answer tells whether the context was already current, so false here is a successful
    // switch and not a failure.
    EXPECT_FALSE(r.MakeCurrent());  // it switched
    EXPECT_TRUE(r.IsCurrent());
    EXPECT_TRUE(r.MakeCurrent());  // already current
    r.RestorePreviousContext();
    // The second MakeCurrent changed nothing, so it must not replace the remembered context; one
    // restore still leads back to the other one.
    EXPECT_EQ(QOpenGLContext::currentContext(), &other);
    EXPECT_EQ(other.surface(), &surface);

    // Operations outside a frame switch and come back by themselves.
    r.ClearToBlack();
    EXPECT_EQ(QOpenGLContext::currentContext(), &other);
    other.doneCurrent();
}

TEST_F(TransferTest, LayerBlendsOnlyItsDirtyRectangles) {
    cGLHost host(&scene);
    ShowTilted(host, 160, 120);
    cRenderGL& r = host.Renderer();
    const QImage before = host.ReadColour();

    IGDIGraphicsLayer* layer = r.GetGraphicsLayer(160, 120);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetWidth(), 160);
    layer->ClearLayer();
    stGraphics* graphics = layer->GetGraphics();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(graphics->graphics, nullptr);
    // A half-transparent red rectangle, collected; an opaque blue one, not collected.
    graphics->graphics->fillRect(QRect(10, 20, 40, 30), QColor(255, 0, 0, 128));
    // Left, top, right and bottom of the same area that fillRect took as position and size: 10 +
    // 40 = 50 and 20 + 30 = 50.
    AddDirtyRect(graphics->collector, {10, 20, 50, 50});
    graphics->graphics->fillRect(QRect(100, 20, 40, 30), QColor(0, 0, 255));
    host.makeCurrent();
    layer->BlendOnto(&r, true);
    r.FinishRendering();
    const QImage after = host.ReadColour();

    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const QColor was = before.pixelColor(x, y), now = after.pixelColor(x, y);
            if (QRect(10, 20, 40, 30).contains(x, y)) {
                // Source-over blending with alpha 128 of 255: a former red of 100 becomes (32640 +
                // 12700) / 255, about 177. The tolerance of 2 absorbs rounding to 8 bits.
                ASSERT_NEAR(now.red(), (255 * 128 + was.red() * 127) / 255, 2) << x << ", " << y;
                ASSERT_NEAR(now.green(), was.green() * 127 / 255, 2) << x << ", " << y;
            } else {
                // This branch also covers the blue rectangle, which would show up here if the
                // whole layer were blended.
                ASSERT_EQ(now, was) << x << ", " << y;
            }
        }
    // Cleared, the layer blends nothing.
    layer->ClearLayer();
    EXPECT_EQ(graphics->collector->ActiveCount(), 0);
    // This pixel belongs to the blue rectangle that was never collected, so clearing has to wipe
    // the whole image and not just the dirty rectangles.
    EXPECT_EQ(static_cast<cGDIGraphicsLayer*>(layer)->Image()->pixelColor(100, 20).alpha(), 0);
}

TEST_F(TransferTest, FrameCacheKeepsColourAndDepthInTiles) {
    cGLHost host(&scene);
    // Larger than one 512 tile in both directions and no multiple of it, so the comparison crosses
    // tile seams and partly filled tiles.
    ShowTilted(host, 1000, 700);
    cRenderGL& r = host.Renderer();
    const QImage drawn = host.ReadColour();
    const std::vector<float> depth = host.ReadDepth();
    auto* cache = dynamic_cast<cSWFrameBufferCache*>(r.FrameCache());
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(cache->Tiles(0), nullptr);
    EXPECT_EQ(cache->Tiles(0)->TextureCount(), 4u);  // 2 x 2 tiles of 512
    // The test has saved nothing itself: the frame drawn in ShowTilted already filled level 0.
    EXPECT_EQ(cache->GetValidLevels(), 1u);

    host.makeCurrent();
    r.ClearToBlack();
    // Levels at or above the count change nothing.
    r.RestoreFrame(2, true);
    r.SaveFrame(2, true);
    EXPECT_EQ(cache->GetValidLevels(), 1u);
    r.FinishRendering();
    EXPECT_EQ(HueOf(host.ReadColour().pixelColor(500, 350)), eHue::Black);

    host.makeCurrent();
    r.RestoreFrame(0, true);
    r.FinishRendering();
    EXPECT_EQ(Difference(host.ReadColour(), drawn), "");
    EXPECT_EQ(DepthsDiffering(host.ReadDepth(), depth), 0u);
}

TEST_F(TransferTest, CanvasGrowsInStepsOfItsGranularity) {
    cOffscreenCanvas canvas(32);
    EXPECT_TRUE(canvas.ResizeCanvas(1, 1));
    EXPECT_EQ(QSize(canvas.Width(), canvas.Height()), QSize(32, 32));
    EXPECT_TRUE(canvas.ResizeCanvas(20, 30));
    EXPECT_EQ(QSize(canvas.Width(), canvas.Height()), QSize(32, 32));
    ASSERT_NE(canvas.Painter(), nullptr);
    EXPECT_EQ(canvas.Image()->size(), QSize(32, 32));

    cGLHost host(&scene);
    ASSERT_TRUE(host.ShowSized(64, 64));
    cRenderGL& r = host.Renderer();
    const struct {
        int w, h;
        bool exact;
        QSize expected;
    } table[] = {{100, 100, false, {256, 256}},
                 {100, 100, true, {100, 100}},
                 {300, 10, false, {320, 128}},
                 {320, 128, true, {320, 128}}};
    // The rows share one renderer, so each request meets the canvas left by the row before, and
    // reordering them can change the expected sizes. The second row shows that an exact request
    // also shrinks, from 256 x 256 to 100 x 100.
    for (const auto& row : table) {
        cOffscreenCanvas* c = r.GetCanvas(row.w, row.h, row.exact);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(QSize(c->Width(), c->Height()), row.expected)
            << row.w << " x " << row.h << (row.exact ? " exact" : "");
    }
}
