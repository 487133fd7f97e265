// The scene drawing of the GL renderer, read back under Xvfb: gradient, triad, the frame cache
// levels, and a context that is destroyed and created again.
#include <gtest/gtest.h>

#include <testing/display.h>
#include <testing/wait.h>
#include <QHBoxLayout>
#include <QOpenGLContext>

#include "fixtures.h"
#include "gl_host.h"

using namespace meshview;
using namespace meshview::testing;

[[maybe_unused]] const bool rendererDisplayChecked = (testing_support::requireDisplay(), true);

namespace {

// Counts how often the scene drawing asks for the object's renderer.
class cSpyRenderer : public cRenderGL {
public:
    ISceneObjectRenderer* GetObjectRenderer(ISceneObject* object, const stGUID& kind) override {
        ++requests;
        return cRenderGL::GetObjectRenderer(object, kind);
    }
    void SetCachedLevel(uint32_t level) { cachedLevel_ = level; }
    int requests = 0;
};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

QColor Expected(const stColour& c) {
    return QColor::fromRgbF(c.r, c.g, c.b);
}

bool Close(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of `hue` inside a rectangle given from the lower left corner of the picture.
int CountFromLowerLeft(const QImage& image, QRect area, eHue hue) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += HueOf(image.pixelColor(x, image.height() - 1 - y)) == hue;
    return n;
}

}  // namespace

TEST_F(RendererTest, EmptySceneShowsTheGradientAndTheLabelledTriad) {
    cScene scene(nullptr);
    cGLHost host(&scene);
    ASSERT_TRUE(host.ShowSized(200, 160));
    ASSERT_EQ(host.CreateResult(), 0);
    host.Frame();
    const QImage image = host.ReadColour();
    ASSERT_EQ(image.size(), QSize(200, 160));

    const QColor top = Expected(scene.GetDecorator().front);
    const QColor bottom = Expected(scene.GetDecorator().back);
    EXPECT_TRUE(Close(image.pixelColor(190, 0), top, 3))
        << image.pixelColor(190, 0).name().toStdString();
    EXPECT_TRUE(Close(image.pixelColor(190, 159), bottom, 3))
        << image.pixelColor(190, 159).name().toStdString();
    const QColor middle = image.pixelColor(190, 80);
    EXPECT_TRUE(Close(middle,
                      QColor((top.red() + bottom.red()) / 2, (top.green() + bottom.green()) / 2,
                             (top.blue() + bottom.blue()) / 2),
                      3))
        << middle.name().toStdString();

    // The corner triad of the top view: the x arrow to the right of its centre (56, 56), the
    // y arrow upwards, and each axis's letter beyond the arrow's tip.
    EXPECT_GT(CountFromLowerLeft(image, QRect(62, 50, 28, 12), eHue::Red), 20);
    EXPECT_GT(CountFromLowerLeft(image, QRect(50, 62, 12, 28), eHue::Green), 20);
    EXPECT_GT(CountFromLowerLeft(image, QRect(52, 52, 8, 8), eHue::Blue), 4);
    EXPECT_GT(CountFromLowerLeft(image, QRect(91, 48, 16, 16), eHue::Red), 5);
    EXPECT_GT(CountFromLowerLeft(image, QRect(48, 91, 16, 16), eHue::Green), 5);
    // Nothing of the triad far from the corner.
    EXPECT_EQ(CountFromLowerLeft(image, QRect(130, 0, 70, 160), eHue::Red), 0);
    EXPECT_EQ(host.Renderer().GetCachedLevel(), 1u);
}

TEST_F(RendererTest, ShadedMeshWithGradientAndTriadIsSaved) {
    cScene scene(nullptr);
    cTexturedMeshObject* sphere = Sphere(1, 16, 24);
    ASSERT_TRUE(scene.AddObject(sphere));
    sphere->GetDecorator().displayMode = kDisplayFlat;
    sphere->GetDecorator().displayFlags |= kDisplayBoundaries;
    cGLHost host(&scene);
    ASSERT_TRUE(host.ShowSized(320, 240));
    host.LookFrom(6);
    host.Frame();
    const QImage image = host.ReadColour();
    const std::string path = SaveScreenshot(image, "meshview_render_shaded_sphere.png");
    EXPECT_TRUE(QImage(QString::fromStdString(path)).size() == image.size()) << path;

    // The lit front colour at the centre, brighter towards the light than at the rim.
    // Beside the origin axes that stand at the sphere's centre.
    const QColor centre = image.pixelColor(140, 100);
    const QColor front = Expected(sphere->GetDecorator().front);
    EXPECT_FALSE(Close(centre, image.pixelColor(300, 10), 10)) << "the sphere covers the centre";
    EXPECT_GT(centre.red(), front.red() / 2) << centre.name().toStdString();
    EXPECT_LT(std::abs(centre.red() - centre.blue()), 40) << "front colour is grey-blue";
}

TEST_F(RendererTest, CachedLevelsRestoreOrDrawNothing) {
    cScene scene(nullptr);
    cTexturedMeshObject* cube = Cube(-0.5f, -0.5f, -0.5f, 1);
    ASSERT_TRUE(scene.AddObject(cube));
    auto spy = std::make_unique<cSpyRenderer>();
    cSpyRenderer& renderer = *spy;
    cGLHost host(&scene, std::move(spy));
    ASSERT_TRUE(host.ShowSized(160, 120));
    host.LookFrom(7);

    host.Frame();
    const QImage drawn = host.ReadColour();
    const std::vector<float> depth = host.ReadDepth();
    EXPECT_GT(renderer.requests, 0);
    EXPECT_EQ(renderer.GetCachedLevel(), 1u);

    // Level 1: the cleared frame gets the saved picture back, colour and depth, and the object
    // is not drawn.
    const int requests = renderer.requests;
    host.Frame();
    EXPECT_EQ(renderer.requests, requests);
    EXPECT_EQ(Difference(host.ReadColour(), drawn), "");
    EXPECT_EQ(DepthsDiffering(host.ReadDepth(), depth), 0u);

    // Level 2: nothing is drawn over the cleared frame, and the level stays.
    renderer.SetCachedLevel(2);
    host.Frame();
    EXPECT_EQ(renderer.requests, requests);
    EXPECT_EQ(renderer.GetCachedLevel(), 2u);
    const QImage cleared = host.ReadColour();
    const QColor clearColour = cleared.pixelColor(0, 0);
    QImage plain(cleared.size(), cleared.format());
    plain.fill(clearColour);
    EXPECT_EQ(Difference(cleared, plain), "");
    EXPECT_TRUE(Close(clearColour, Expected(scene.GetDecorator().front), 1));
}

TEST_F(RendererTest, SamePictureAfterMovingToAnotherWindowAndBack) {
    cScene scene(nullptr);
    ASSERT_TRUE(scene.AddObject(Cube(-0.5f, -0.5f, -0.5f, 1)));
    QWidget first, second;
    first.setLayout(new QHBoxLayout);
    second.setLayout(new QHBoxLayout);
    auto* host = new cGLHost(&scene);
    host->setFixedSize(160, 120);
    first.layout()->addWidget(host);
    first.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return host->Initialisations() == 1; }));
    cRenderGL& renderer = host->Renderer();
    host->LookFrom(9);
    host->Frame();
    const QImage picture = host->ReadColour();
    const unsigned label = renderer.LabelTexture();
    EXPECT_NE(label, 0u);

    for (QWidget* window : {&second, &first}) {
        const int before = host->Initialisations();
        window->layout()->addWidget(host);
        window->show();
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return host->Initialisations() == before + 1 && host->isVisible(); }));
        EXPECT_EQ(host->CreateResult(), 0);
        ASSERT_TRUE(renderer.HasContext());
        EXPECT_NE(renderer.LabelTexture(), 0u);
        renderer.InvalidateCache(0);
        host->Frame();
        EXPECT_EQ(Difference(host->ReadColour(), picture), "");
    }
    delete host;
}

TEST_F(RendererTest, EngineInformationNamesTheCacheAndTheCanvas) {
    cScene scene(nullptr);
    cGLHost host(&scene);
    ASSERT_TRUE(host.ShowSized(64, 64));
    host.Frame();
    std::wstring text;
    host.Renderer().GetEngineInfo(text);
    EXPECT_NE(text.find(L"OpenGL vendor: "), std::wstring::npos);
    EXPECT_NE(text.find(L"OpenGL max viewport dimensions: "), std::wstring::npos);
    EXPECT_NE(text.find(L"Cache implementation: SWFrameBufferCache\nOverlays: 2\n"
                        L"Current cached level: 1\n\n"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"Canvas object: 256x256\n\n"), std::wstring::npos);
}
