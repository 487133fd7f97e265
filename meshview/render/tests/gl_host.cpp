/*
 * Hosts a renderer in a Qt OpenGL widget so that a test can draw a frame on demand and read it
 * back. ShowSized makes the widget visible and waits for initializeGL, which hands the renderer
 * its context; then the camera is set, Frame draws, and ReadColour or ReadDepth fetch the viewport
 * that Frame set. Painting by Qt draws nothing, so the pixels a test reads come from its own last
 * Frame. The free functions set up the application, store pictures and build a test sphere.
 */
#include "gl_host.h"

#include "fixtures.h"

#include <GL/gl.h>

#include <testing/wait.h>
#include <QApplication>
#include <QDir>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace meshview::testing {

void EnsureApplication() {
    // QApplication keeps a reference to argc and uses the argv pointers for its whole life, so
    // these have to outlive this call.
    static int argc = 1;
    static char name[] = "meshview_render_gl_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // The default format must be in place before a widget makes its context, so it is set
        // ahead of the application object.
        QSurfaceFormat::setDefaultFormat(ViewerSurfaceFormat());
        return new QApplication(argc, argv);
    }();
    (void)app;
}

cGLHost::cGLHost(I3DScene* scene, std::unique_ptr<cRenderGL> renderer, QWidget* parent)
    : QOpenGLWidget(parent),
      scene_(scene),
      renderer_(renderer ? std::move(renderer) : std::make_unique<cRenderGL>()) {
    // PartialUpdate keeps the frame buffer's contents between paints, where the default lets them
    // be discarded.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

cGLHost::~cGLHost() {
    // The renderer frees its GL objects while the widget's context still exists.
    renderer_.reset();
}

bool cGLHost::ShowSized(int width, int height) {
    resize(width, height);
    show();
    // Being visible is not enough: the renderer has its context only once initializeGL has run.
    return testing_support::waitUntil([&] { return initialisations_ > 0 && isVisible(); });
}

void cGLHost::initializeGL() {
    ++initialisations_;
    created_ = renderer_->CreateContext(this, scene_);
}

void cGLHost::paintGL() {
    // Tests draw their frames themselves (Frame), so that no paint changes the cached level
    // behind their backs.
}

void cGLHost::LookFrom(int preset) {
    stTransform view;
    renderer_->GetStandardView(view, scene_, preset);
    renderer_->SetViewMatrix(view);
    renderer_->ResetView(scene_, nullptr);
    renderer_->InvalidateCache(0);
}

void cGLHost::Frame(int budget) {
    makeCurrent();
    // The viewport counts device pixels: a 240 x 200 widget at a ratio of 2 draws 480 x 400.
    const int w = int(width() * devicePixelRatio()), h = int(height() * devicePixelRatio());
    renderer_->SetViewport(0, 0, w, h);
    renderer_->SetAspectRatio(h > 0 ? double(w) / h : 1.0);
    renderer_->SetupProjection(scene_);
    renderer_->ClearFrame(scene_);
    renderer_->RenderScene(scene_, budget);
    renderer_->FinishRendering();
}

QImage SurfaceToImage(const cRenderSurfaceColor& surface) {
    const int w = surface.Width(), h = surface.Height();
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(h - 1 - y), surface.Pixels() + size_t(y) * w * 4, size_t(w) * 4);
    return image;
}

QImage cGLHost::ReadColour() {
    makeCurrent();
    stRect viewport;
    renderer_->GetViewport(viewport);
    cRenderSurfaceColor surface;
    renderer_->ReadColorPixels(surface, viewport, true, 0.0f, 1.0f);
    return SurfaceToImage(surface);
}

std::vector<float> cGLHost::ReadDepth() {
    makeCurrent();
    stRect viewport;
    renderer_->GetViewport(viewport);
    cRenderSurfaceColor surface;
    renderer_->ReadDepthPixels(surface, viewport, 0.0f, 1.0f);
    const size_t n = size_t(std::max(0, surface.Width())) * std::max(0, surface.Height());
    return std::vector<float>(surface.Depths(), surface.Depths() + n);
}

std::string SaveScreenshot(const QImage& image, const std::string& name) {
    const char* root = std::getenv("TESSA_TEST_BINARY_DIR");
    std::filesystem::path folder = root ? std::filesystem::path(root) / "screenshots"
                                        : std::filesystem::temp_directory_path() / "screenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    image.save(QString::fromStdString(file.string()));
    return file.string();
}

}  // namespace meshview::testing

namespace meshview::testing {

cTexturedMeshObject* Sphere(float radius, int rings, int segments) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    // The poles weld into one vertex each, so the sphere is closed.
    std::vector<uint32_t> index(size_t(rings + 1) * segments);
    // Rows 0 and `rings` are the poles, where sin(a) is zero or a rounding remainder that the weld
    // distance of 1e-5 absorbs.
    for (int i = 0; i <= rings; ++i) {
        const double a = M_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double b = 2 * M_PI * j / segments;
            index[size_t(i) * segments + j] =
                mesh->AddVertex(float(radius * std::sin(a) * std::cos(b)),
                                float(radius * std::sin(a) * std::sin(b)),
                                float(radius * std::cos(a)), true, 1e-5f);
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The last segment joins the first: with 14 segments, j = 13 gives k = 0.
            const int k = (j + 1) % segments;
            const uint32_t a = index[size_t(i) * segments + j], b = index[size_t(i) * segments + k];
            const uint32_t c = index[size_t(i + 1) * segments + j];
            const uint32_t d = index[size_t(i + 1) * segments + k];
            mesh->AddTriangle(a, c, b);  // refused where two corners are the pole
            mesh->AddTriangle(b, c, d);
        }
    mesh->Rebuild();
    return object;
}

}  // namespace meshview::testing
