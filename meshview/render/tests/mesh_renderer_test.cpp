// The mesh renderers: display modes and flags turned into pixels, the point step, and the time
// budget with its completion flag.
#include <gtest/gtest.h>

#include <testing/display.h>
#include <cmath>
#include <functional>

#include "fixtures.h"
#include "gl_host.h"

using namespace meshview;
using namespace meshview::testing;

// The comma expression runs requireDisplay for its effect while the globals are initialised, and
// leaves true as the constant's value.
[[maybe_unused]] const bool meshRendererDisplayChecked = (testing_support::requireDisplay(), true);

namespace {

// Gives each test a fresh scene and a visible 240 x 200 host. A test puts its mesh in with Show,
// changes the decorator that Show returns, and calls Draw for the picture.
class MeshRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is constructed.
        EnsureApplication();
        host = std::make_unique<cGLHost>(&scene);
        ASSERT_TRUE(host->ShowSized(240, 200));
    }
    // One object in the scene, in the test colours.
    cDecoratorObject& Show(cTexturedMeshObject* object) {
        // Removing the earlier object first keeps its pixels out of the next picture, as table
        // tests call Show once per row.
        scene.ClearObjects();
        EXPECT_TRUE(scene.AddObject(object));
        UseTestColours(scene, object->GetDecorator());
        object->GetDecorator().displayFlags = 0;
        return object->GetDecorator();
    }
    // 40 pixels per unit, the origin at the window's centre; preset 2 looks from +z, 3 from -z.
    QImage Draw(int preset, int budget = kFullQualityBudget) {
        cRenderGL& r = host->Renderer();
        stTransform view;
        r.GetPresetOrientation(view, preset);
        r.SetViewMatrix(view);
        // The window is 6 x 5 units on 240 x 200 pixels, which gives 40 pixels per unit both ways,
        // with no distortion.
        r.SetWindow({-3, -2.5f, -3}, {3, 2.5f, 3});
        // Colours, modes and triangle flags change between calls, so a cached picture must not be
        // shown again.
        r.InvalidateCache(0);
        host->Frame(budget);
        return host->ReadColour();
    }

    // The scene is declared before the host because the host keeps a plain pointer to it; members
    // are destroyed in reverse order, so the host goes first.
    cScene scene{nullptr};
    std::unique_ptr<cGLHost> host;
};

struct stProbe {
    float x, y, z;
    QPoint offset;  // pixels from the point's pixel
    eHue hue;
    int radius;  // the hue somewhere within this many pixels
};

}  // namespace

// Each row draws one mesh with one mode, flag set and view, then looks at chosen points. The
// probes sit where the features differ: inside either triangle, on an outer edge, on the shared
// diagonal, and just outside a corner. They expect black unless a row asks for another hue.
TEST_F(MeshRendererTest, ModesAndFlagsDecideWhatIsDrawn) {
    // The square (0.5, 0.5)..(2, 2): triangle 0 below its diagonal, triangle 1 above.
    const stProbe below{1.6f, 0.9f, 0, {}, eHue::Black, 0};
    // Swapping x and y mirrors the point across the diagonal, so this one lies in triangle 1 and a
    // row can tell the two triangles apart.
    const stProbe above{0.9f, 1.6f, 0, {}, eHue::Black, 0};
    // Three pixels right of and above the corner lies outside the square, yet inside a 9 pixel
    // point centred on the vertex, which reaches 4 pixels each way. Red here therefore means that
    // points were drawn.
    const stProbe pastCorner{2, 2, 0, {3, -3}, eHue::Black, 0};
    // The bottom edge belongs to triangle 0 and the left edge to triangle 1, so selecting triangle
    // 0 turns only the bottom boundary blue.
    const stProbe bottomEdge{1.25f, 0.5f, 0, {}, eHue::Black, 2};
    const stProbe leftEdge{0.5f, 1.25f, 0, {}, eHue::Black, 2};
    // Both triangles share the diagonal, so it counts as no boundary and appears only in the wire
    // frame row.
    const stProbe diagonal{1.25f, 1.25f, 0, {}, eHue::Black, 1};
    // The probe is taken by value, so recolouring it for one row leaves the black original for the
    // others.
    auto with = [](stProbe p, eHue hue) {
        p.hue = hue;
        return p;
    };
    const struct {
        const char* what;
        std::function<cTexturedMeshObject*()> mesh;  // none: the square
        uint32_t mode, flags;
        int preset;
        std::function<void(cTexturedMesh&, cDecoratorObject&)> setup;
        std::vector<stProbe> probes;
    } table[] = {
        {"flat shaded",
         nullptr,
         kDisplayFlat,
         0,
         2,
         nullptr,
         {with(below, eHue::Red), with(above, eHue::Red), pastCorner}},
        {"flat and points draw the solid only",
         nullptr,
         kDisplayFlat | kDisplayPoints,
         0,
         2,
         [](cTexturedMesh&, cDecoratorObject& d) { d.pointSize = 9; },
         {with(below, eHue::Red), pastCorner}},
        {"points alone",
         nullptr,
         kDisplayPoints,
         0,
         2,
         [](cTexturedMesh&, cDecoratorObject& d) { d.pointSize = 9; },
         {with(pastCorner, eHue::Red), below}},
        {"hidden and selected triangles",
         nullptr,
         kDisplaySmooth,
         0,
         2,
         [](cTexturedMesh& m, cDecoratorObject&) {
             // Hiding triangle 0 leaves its probe black while the selected triangle 1 takes the
             // selection colour.
             m.Triangle(0).flags |= kTriangleHidden;
             m.Triangle(1).flags |= kTriangleSelected;
         },
         {below, with(above, eHue::Blue)}},
        {"back faces culled", nullptr, kDisplayFlat, 0, 3, nullptr, {below, above}},
        {"back faces shown",
         nullptr,
         kDisplayFlat,
         kDisplayBackFaces,
         3,
         nullptr,
         {with(below, eHue::Green), with(above, eHue::Green)}},
        {"transparent keeps culling on",
         nullptr,
         kDisplayFlat,
         kDisplayBackFaces | kDisplayTransparent,
         3,
         nullptr,
         {below, above}},
        {"bounding box",
         nullptr,
         0,
         kDisplayBoundingBox,
         2,
         nullptr,
         {with(bottomEdge, eHue::White), with(leftEdge, eHue::White), below}},
        {"boundaries of an open square",
         nullptr,
         0,
         kDisplayBoundaries,
         2,
         nullptr,
         {with(bottomEdge, eHue::Yellow), with(leftEdge, eHue::Yellow), diagonal, below}},
        {"a selected triangle's boundary",
         nullptr,
         0,
         kDisplayBoundaries,
         2,
         [](cTexturedMesh& m, cDecoratorObject&) { m.Triangle(0).flags |= kTriangleSelected; },
         {with(bottomEdge, eHue::Blue), with(leftEdge, eHue::Yellow)}},
        {"wire frame",
         nullptr,
         kDisplayWireFrame,
         0,
         2,
         [](cTexturedMesh&, cDecoratorObject& d) { d.wire[0] = d.wire[1] = d.wire[2] = 1; },
         {with(diagonal, eHue::White), with(bottomEdge, eHue::White), below}},
        {"boundaries of a closed mesh",
         [] { return Cube(0.5f, 0.5f, -0.75f, 1.5f); },
         0,
         kDisplayBoundaries,
         2,
         nullptr,
         {{1.25f, 0.5f, 0.75f, {}, eHue::Black, 2}, {0.5f, 1.25f, 0.75f, {}, eHue::Black, 2}}},
    };
    for (const auto& row : table) {
        // Every row gets a new mesh, since setup may set triangle flags that would otherwise carry
        // over into the next row.
        cTexturedMeshObject* object = row.mesh ? row.mesh() : Square(0.5f, 0.5f, 2, 2);
        cDecoratorObject& d = Show(object);
        d.displayMode = row.mode;
        d.displayFlags = row.flags;
        // Setup runs after the row's mode and flags are stored and before Draw, so its changes are
        // part of the picture.
        if (row.setup) row.setup(*object->GetModel(), d);
        const QImage image = Draw(row.preset);
        for (const stProbe& probe : row.probes) {
            // PixelOf depends on the view and window that Draw has set, so the position is worked
            // out after drawing.
            const QPoint at = PixelOf(host->Renderer(), probe.x, probe.y, probe.z) + probe.offset;
            EXPECT_TRUE(HueNear(image, at, probe.hue, probe.radius))
                << row.what << ": at (" << probe.x << ", " << probe.y << ") + (" << probe.offset.x()
                << ", " << probe.offset.y() << "), pixel "
                << image.pixelColor(at).name().toStdString() << ", wanted hue " << int(probe.hue);
        }
    }
}

namespace {

// A turn of `degrees` about the x (0), y (1) or z (2) axis.
stTransform Turn(int axis, double degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    // The other two axes follow in cyclic order: for axis 2, i = 0 and j = 1, so 90 degrees takes
    // x to y. The axis's own row and column keep what stTransform starts with, which has to be the
    // identity.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    stTransform t;
    t.m[i][i] = c;
    t.m[i][j] = -s;
    t.m[j][i] = s;
    t.m[j][j] = c;
    return t;
}

// The pixels that show the object's back colour: those that change when the back colour does
// (the axes drawn over the scene stay as they are).
int BackColourPixels(cGLHost& host, cDecoratorObject& d) {
    // The colour is put back before returning, but the frame buffer still holds the second
    // picture, with back faces in blue. A screenshot saved after a failure thus shows the counted
    // pixels in blue, and a caller that wants the real colours must draw again.
    const stColour back = d.back;
    host.Renderer().InvalidateCache(0);
    host.Frame();
    const QImage shown = host.ReadColour();
    d.back = {0, 0, 1, 1};
    // The second frame must be drawn afresh, or the cached picture would hide the colour change
    // and the count would be 0.
    host.Renderer().InvalidateCache(0);
    host.Frame();
    const QImage changed = host.ReadColour();
    d.back = back;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += shown.pixel(x, y) != changed.pixel(x, y);
    return count;
}

}  // namespace

TEST_F(MeshRendererTest, AClosedMeshShowsNoBackColourEvenAlongItsSilhouette) {
    // Turned off every axis, a closed plate, cube and sphere show no back colour, not even the
    // one-pixel seam where their front and back faces meet at the outline; also while edges are
    // drawn over the faces.
    const struct {
        const char* what;
        std::function<cTexturedMeshObject*()> mesh;
    } shapes[] = {{"plate", [] { return Box(-2.2f, -1.6f, -0.1f, 4.4f, 3.2f, 0.2f); }},
                  {"cube", [] { return Cube(-1.3f, -1.3f, -1.3f, 2.6f); }},
                  {"sphere", [] { return Sphere(2, 10, 14); }}};
    const double turns[][3] = {{35, 20, 10}, {-62, 47, 0}, {81, -33, 26}, {12, 171, -5}};
    // Three shapes, four turns and two modes make 24 cases, and each compares two frames.
    for (const auto& shape : shapes)
        for (const auto& turn : turns)
            for (const auto& [mode, flags] :
                 {std::pair{kDisplaySmooth, kDisplayBackFaces},
                  std::pair{kDisplayFlat, kDisplayBackFaces | kDisplayBoundaries}}) {
                // The shape is built anew for each case because Show clears the scene first.
                cDecoratorObject& d = Show(shape.mesh());
                d.displayMode = mode;
                d.displayFlags = flags;
                cRenderGL& r = host->Renderer();
                r.SetViewMatrix(Turn(0, turn[0]) * Turn(1, turn[1]) * Turn(2, turn[2]));
                r.SetWindow({-3, -2.5f, -3}, {3, 2.5f, 3});
                if (const int back = BackColourPixels(*host, d))
                    ADD_FAILURE() << back << " pixels of the back colour: " << shape.what
                                  << " turned " << turn[0] << ", " << turn[1] << ", " << turn[2]
                                  << (mode == kDisplayFlat ? ", flat" : ", smooth") << ", "
                                  << SaveScreenshot(host->ReadColour(),
                                                    std::string("closed-") + shape.what + ".png");
            }
}

TEST_F(MeshRendererTest, AnOpenBoxShowsItsInsideInTheBackColour) {
    // A cube without its top: seen from above, its floor and walls are seen from inside.
    auto* open = new cTexturedMeshObject();
    cTexturedMesh* mesh = open->GetModel();
    // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z, so i = 5 is (1.3,
    // -1.3, 1.3).
    for (int i = 0; i < 8; ++i)
        mesh->AddVertex(-1.3f + 2.6f * (i & 1), -1.3f + 2.6f * ((i >> 1) & 1),
                        -1.3f + 2.6f * ((i >> 2) & 1), false, 0);
    // The missing quad is {4, 5, 7, 6}, the four corners with bit 2 set, which leaves the side at
    // z = 1.3 open.
    const uint32_t faces[5][4] = {
        {0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh->AddTriangle(f[0], f[1], f[2]);
        mesh->AddTriangle(f[0], f[2], f[3]);
    }
    mesh->Rebuild();
    cDecoratorObject& d = Show(open);
    d.displayMode = kDisplaySmooth;
    d.displayFlags = kDisplayBackFaces;
    cRenderGL& r = host->Renderer();
    r.SetViewMatrix(Turn(0, 20) * Turn(1, -15));
    r.SetWindow({-3, -2.5f, -3}, {3, 2.5f, 3});
    // Seen straight on, the opening is 2.6 * 40 = 104 pixels a side, about 10800 in all, and the
    // slight turn takes off only a tenth. The limit of 2000 therefore leaves ample room for edges
    // and axes.
    EXPECT_GT(BackColourPixels(*host, d), 2000);
    // BackColourPixels left its blue variant in the frame buffer, so the scene is drawn again with
    // green restored before the floor is checked.
    r.InvalidateCache(0);
    host->Frame();
    const QImage image = host->ReadColour();
    EXPECT_EQ(HueOf(image.pixelColor(PixelOf(r, 0, 0, -1.3f))), eHue::Green);

    // Seen from below, where its opening is out of sight, its outline shows no seam of the back
    // colour either.
    r.SetViewMatrix(Turn(0, 160) * Turn(1, -15) * Turn(2, 10));
    if (const int back = BackColourPixels(*host, d))
        ADD_FAILURE() << back << " pixels of the back colour from below, "
                      << SaveScreenshot(host->ReadColour(), "open-box-below.png");
}

TEST_F(MeshRendererTest, PointStepDrawsEveryNthVertex) {
    // Two rows of four vertices, half a unit (20 pixels) apart.
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            mesh->AddVertex(0.5f + 0.5f * i, 0.5f + 0.5f * row, 0, false, 0);
    // Vertex i + 4 lies straight above vertex i, so each pass adds one quad between the rows as
    // two triangles.
    for (uint32_t i = 0; i < 3; ++i) {
        mesh->AddTriangle(i, i + 1, i + 5);
        mesh->AddTriangle(i, i + 5, i + 4);
    }
    mesh->Rebuild();
    cDecoratorObject& d = Show(object);
    d.displayMode = kDisplayPoints;
    // A 5 pixel point reaches 2 pixels from its centre and neighbours are 20 apart, so a drawn
    // vertex cannot colour a skipped one.
    d.pointSize = 5;
    // With 8 vertices, a step of 3 draws 0, 3 and 6, so the count runs on from the first row into
    // the second.
    d.pointStep = 3;
    const QImage image = Draw(2);
    for (uint32_t i = 0; i < 8; ++i) {
        const cVertex& v = mesh->Vertex(i);
        const QPoint at = PixelOf(host->Renderer(), v.x, v.y, v.z);
        EXPECT_EQ(HueOf(image.pixelColor(at)), i % 3 == 0 ? eHue::Red : eHue::Black)
            << "vertex " << i;
    }
}

TEST_F(MeshRendererTest, BudgetRunsOutAndAnEmptyMeshCompletes) {
    cTexturedMeshObject* object = Square(0.5f, 0.5f, 2, 2);
    cDecoratorObject& d = Show(object);
    // The renderer is called directly here, without Frame, so the test has to make the context
    // current itself.
    host->makeCurrent();
    cRenderGL& r = host->Renderer();
    ISceneObjectRenderer* renderer = r.GetObjectRenderer(object, kMeshRendererKind);
    ASSERT_NE(renderer, nullptr);
    const struct {
        uint32_t mode;
        int budget;
        uint8_t complete;
    } table[] = {{kDisplayFlat, 0, 0},
                 {kDisplayPoints, 0, 0},
                 {kDisplayFlat, kFullQualityBudget, 1},
                 {kDisplayPoints, kFullQualityBudget, 1}};
    for (const auto& row : table) {
        d.displayMode = row.mode;
        // The flag starts at 1, so the rows with no budget pass only if Render itself writes 0.
        uint8_t complete = 1;
        renderer->Render(stRenderContext{{0, 0, 1}}, row.budget, &complete);
        EXPECT_EQ(complete, row.complete) << "mode " << row.mode << " budget " << row.budget;
    }
    // A fast frame that did not finish thins the next one's points; the step stays.
    d.displayMode = kDisplayFlat;
    d.pointStep = 1;
    Draw(2, 0);
    EXPECT_FALSE(r.LastDrawCompleted());
    EXPECT_EQ(d.displayMode, kDisplayFlat);
    Draw(2, 0);
    // Two unfinished frames have now been drawn, and the step that began at 1 is 2.
    EXPECT_EQ(d.pointStep, 2);

    // A mesh without vertices draws nothing and finishes.
    auto* empty = new cTexturedMeshObject();
    // Show takes the square out of the scene, so its decorator and renderer from above are not
    // used past this point.
    Show(empty);
    host->makeCurrent();
    ISceneObjectRenderer* emptyRenderer = r.GetObjectRenderer(empty, kMeshRendererKind);
    ASSERT_NE(emptyRenderer, nullptr);
    uint8_t complete = 1;
    // Even a budget of 0 must not count as running out here, because there is no work to cut
    // short.
    emptyRenderer->Render(stRenderContext{}, 0, &complete);
    EXPECT_EQ(complete, 1);
    Draw(2, 0);
    EXPECT_TRUE(r.LastDrawCompleted());
}

TEST_F(MeshRendererTest, TexturedMeshesNeedATextureInEveryGroup) {
    cTexturedMeshObject* object = Square(0.5f, 0.5f, 2, 2);
    cTexturedMesh* mesh = object->GetModel();
    Show(object);
    for (auto [u, v] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}})
        mesh->AddTexCoord(u, v);
    stMaterial* material = mesh->AddMaterial(L"checker");
    ASSERT_NE(material, nullptr);
    // The texture triangles as a reader would add them, one of them pointing past the arrays.
    mesh->TexTriangles().PushBack({{0, 1, 2}, 0});
    // Only texture coordinates 0 to 3 exist, so index 99 is out of range and triangle 1 has no
    // usable entry.
    mesh->TexTriangles().PushBack({{0, 2, 99}, 1});
    // The mesh has triangles 0 and 1 only, so 77 refers to none.
    mesh->TexTriangles().PushBack({{0, 1, 2}, 77});
    material->firstTriangle = 0;
    material->lastTriangle = 5;  // beyond the texture triangles too
    host->makeCurrent();
    cRenderGL& r = host->Renderer();
    // The material exists but has no texture yet, and that alone must refuse the textured
    // renderer; the same request succeeds once a handle is set.
    EXPECT_EQ(r.GetObjectRenderer(object, kTexturedMeshRendererKind), nullptr) << "no texture";

    // A 3 x 2 picture (not a power of two) uploads whole.
    cRGBImage picture;
    ASSERT_TRUE(ResizeImage(picture, 3, 2, 4));
    // A pixel takes three bytes and its second byte is green, so x = 2 writes byte 7 of the row.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            picture.Row(y)[x * 3 + 1] = 255;  // green
    material->textureHandle = r.CreateTexture(&picture);
    ASSERT_GT(material->textureHandle, 0);
    ISceneObjectRenderer* textured = r.GetObjectRenderer(object, kTexturedMeshRendererKind);
    ASSERT_NE(textured, nullptr);
    // Drawn without reading outside the arrays: the valid triangle shows the texture.
    const QImage image = Draw(2);
    EXPECT_EQ(HueOf(image.pixelColor(PixelOf(r, 1.6f, 0.9f, 0))), eHue::Green);
    // This point lies in triangle 1, whose entry was the one with index 99, so it stays
    // background.
    EXPECT_EQ(HueOf(image.pixelColor(PixelOf(r, 0.9f, 1.6f, 0))), eHue::Black);
    host->makeCurrent();
    r.DeleteTexture(material->textureHandle);
    // The handle is reset so that the material, still in the scene, no longer names the deleted
    // texture.
    material->textureHandle = -1;
}
