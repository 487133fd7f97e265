// Draws one mesh file in a 1280 x 1024 view and prints what a designer feels of the renderer:
// the first full-quality frame, full-quality frames per second with the frame cache at level 0,
// cached frames per second (level 1 and an overlay blend), and the median drag frame at the
// 66 ms budget; beside them a baseline in the same window: the same triangles as one corner array
// with face normals, drawn by one glDrawArrays. Rates are taken from the median frame; full,
// cached and baseline frames are taken in turns. Run it under an X server:
//   cmake/with-private-display.sh -- build/meshview/bench_render torus_binary.stl
// The file is shown flat shaded with boundary edges, as a load leaves it (the load is not timed).
// Last line:
//   first=S full_fps=F cached_fps=C drag_ms=D base_first=S0 base_fps=F0 extra_mb=X base_array_mb=Y
#include <GL/gl.h>
#include <unistd.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "meshview/formats/formats.h"
#include "meshview/model/scene.h"
#include "meshview/render/gl_renderer.h"

using namespace meshview;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class cBenchView : public QOpenGLWidget {
public:
    explicit cBenchView(I3DScene* scene) : scene_(scene) {}
    cRenderGL renderer;
    int created = -2;

    // A frame as the view draws one, finished.
    void Frame(int budget) {
        makeCurrent();
        Prepare();
        renderer.RenderScene(scene_, budget);
        glFinish();
    }
    // A cached frame: the 3D picture restored, an overlay drawn and blended.
    void CachedFrame() {
        makeCurrent();
        Prepare();
        renderer.RenderScene(scene_, kFullQualityBudget);
        IGDIGraphicsLayer* layer = renderer.GetGraphicsLayer(width(), height());
        layer->ClearLayer();
        if (stGraphics* g = layer->GetGraphics()) {
            g->graphics->fillRect(QRect(20, 20, 420, 48), QColor(40, 40, 40, 180));
            g->graphics->setPen(Qt::white);
            g->graphics->drawText(QRect(30, 30, 400, 30), Qt::AlignLeft, "Tool bar");
            AddDirtyRect(g->collector, {20, 20, 440, 68});
        }
        layer->BlendOnto(&renderer, true);
        glFinish();
    }
    // The baseline: the same state, the corner array drawn at once.
    void BaselineFrame(const std::vector<float>& corners, cDecoratorObject& d) {
        makeCurrent();
        Prepare();
        const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
        renderer.SetupLights(scene_);
        renderer.PushViewTransform();
        glDisable(GL_COLOR_MATERIAL);
        const GLfloat front[4] = {d.front.r, d.front.g, d.front.b, d.front.a};
        const GLfloat back[4] = {d.back.r, d.back.g, d.back.b, d.back.a};
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, front);
        glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, back);
        glShadeModel(GL_FLAT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (d.displayFlags & kDisplayBackFaces)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 6 * sizeof(float), corners.data());
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), corners.data() + 3);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(corners.size() / 6));
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_COLOR_MATERIAL);
        renderer.PopViewTransform();
        glFinish();
    }

protected:
    void initializeGL() override { created = renderer.CreateContext(this, scene_); }
    void paintGL() override {}

private:
    void Prepare() {
        const int w = width(), h = height();
        renderer.SetViewport(0, 0, w, h);
        renderer.SetAspectRatio(double(w) / h);
        renderer.SetupProjection(scene_);
        renderer.ClearFrame(scene_);
    }
    I3DScene* scene_;
};

// The triangles as corners (normal and position, 6 floats each) with their face normals.
std::vector<float> CornerArray(cMesh& mesh) {
    std::vector<float> corners;
    corners.reserve(size_t(mesh.GetTriangleCount()) * 18);
    for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i) {
        const stMeshTriangle& t = mesh.Triangle(i);
        for (int k = 0; k < 3; ++k) {
            const cVertex& v = mesh.Vertex(t.v[k]);
            corners.insert(corners.end(), {t.normal[0], t.normal[1], t.normal[2], v.x, v.y, v.z});
        }
    }
    return corners;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Turn(cRenderGL& renderer, double degrees) {
    stTransform m = renderer.GetViewMatrix();
    const double axis[3] = {0, 1, 0};
    RotateAboutAxis(m, axis, degrees * M_PI / 180);
    renderer.SetViewMatrix(m);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_render FILE.stl\n");
        return 2;
    }
    QSurfaceFormat::setDefaultFormat(ViewerSurfaceFormat());
    QApplication app(argc, argv);

    // The shaders of the drawing state are compiled once per process: a small scene warms them
    // up for the renderer and the baseline alike.
    cScene scene(nullptr);
    auto* warm = new cTexturedMeshObject();
    {
        cTexturedMesh* m = warm->GetModel();
        m->AddVertex(-1, -1, 0, false, 0);
        m->AddVertex(1, -1, 0, false, 0);
        m->AddVertex(0, 1, 0, false, 0);
        m->AddTriangle(0, 1, 2);
        m->Rebuild();
        warm->GetDecorator().displayMode = kDisplayFlat;
        warm->GetDecorator().displayFlags |= kDisplayBoundaries;
    }
    scene.AddObject(warm);
    cBenchView view(&scene);
    view.resize(1280, 1024);
    view.show();
    while (view.created == -2)
        app.processEvents();
    if (view.created != 0) {
        std::fprintf(stderr, "bench_render: no OpenGL context\n");
        return 1;
    }
    cRenderGL& renderer = view.renderer;
    stTransform iso;
    renderer.GetStandardView(iso, &scene, 6);
    renderer.SetViewMatrix(iso);
    renderer.ResetView(&scene, nullptr);
    view.Frame(kFullQualityBudget);
    view.Frame(66);
    {
        std::vector<float> small = CornerArray(*warm->GetModel());
        view.BaselineFrame(small, warm->GetDecorator());
    }
    scene.ClearObjects();

    auto* object = new cTexturedMeshObject();
    if (!ReadStlFile(&SharedNullProgress(), object->GetModel(), argv[1])) {
        std::fprintf(stderr, "bench_render: Failed to load the file %s\n", argv[1]);
        delete object;
        return 1;
    }
    cDecoratorObject& d = object->GetDecorator();
    d.displayMode = kDisplayFlat;
    d.displayFlags |= kDisplayBoundaries;
    scene.AddObject(object);
    cMesh& mesh = *object->GetModel();
    std::printf("vertices=%u triangles=%u window=%dx%d\n", mesh.GetVertexCount(),
                mesh.GetTriangleCount(), view.width(), view.height());
    renderer.SetViewMatrix(iso);
    renderer.ResetView(&scene, nullptr);
    const double loaded = ResidentMiB();

    renderer.InvalidateCache(0);
    auto start = Clock::now();
    view.Frame(kFullQualityBudget);
    const double first = Since(start);
    const double extra = ResidentMiB() - loaded;

    // A drag: the modes turn the view a little and redraw at the budget.
    std::vector<double> drag;
    renderer.interacting = 1;
    for (int i = 0; i < 30; ++i) {
        Turn(renderer, 2);
        renderer.InvalidateCache(0);
        start = Clock::now();
        view.Frame(66);
        drag.push_back(Since(start) * 1000);
    }
    renderer.interacting = 0;
    std::printf("drag point step=%d, last frame %s\n", d.pointStep,
                renderer.LastDrawCompleted() ? "complete" : "cut at the budget");
    renderer.SetViewMatrix(iso);
    renderer.ResetView(&scene, nullptr);

    start = Clock::now();
    std::vector<float> corners = CornerArray(mesh);
    view.BaselineFrame(corners, d);
    const double baseFirst = Since(start);
    const double arrayMiB = double(corners.size() * sizeof(float)) / (1024.0 * 1024.0);

    // Full frames of both and cached frames (level 1 and an overlay, as a hover over a button
    // draws them), taken in turns, so that the machine's load falls on all of them alike.
    std::vector<double> full, base, cached;
    for (int i = 0; i < 7; ++i) {
        renderer.InvalidateCache(0);
        start = Clock::now();
        view.Frame(kFullQualityBudget);
        full.push_back(Since(start));
        for (int k = 0; k < 5; ++k) {
            start = Clock::now();
            view.CachedFrame();
            cached.push_back(Since(start));
        }
        start = Clock::now();
        view.BaselineFrame(corners, d);
        base.push_back(Since(start));
    }
    const double fullFps = 1 / Median(full), baseFps = 1 / Median(base);
    const double cachedFps = 1 / Median(cached);

    std::printf(
        "first=%.3f full_fps=%.2f cached_fps=%.1f drag_ms=%.1f base_first=%.3f base_fps=%.2f "
        "extra_mb=%.1f base_array_mb=%.1f\n",
        first, fullFps, cachedFps, Median(drag), baseFirst, baseFps, extra, arrayMiB);
    return 0;
}
