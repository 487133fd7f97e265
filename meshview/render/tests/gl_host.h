#pragma once
// A QOpenGLWidget that carries a renderer the way the viewer's view does: the context is created
// in initializeGL, and frames are drawn with the context current. Tests draw frames directly
// (Frame) and read the pixels back through the renderer.

#include <QImage>
#include <QOpenGLWidget>
#include <memory>
#include <vector>

#include "meshview/model/scene.h"
#include "meshview/render/gl_renderer.h"

namespace meshview::testing {

// The application object of a GL test program, created once with the viewer's surface format.
void EnsureApplication();

class cGLHost : public QOpenGLWidget {
public:
    explicit cGLHost(I3DScene* scene, std::unique_ptr<cRenderGL> renderer = nullptr,
                     QWidget* parent = nullptr);
    ~cGLHost() override;

    cRenderGL& Renderer() { return *renderer_; }
    I3DScene* Scene() { return scene_; }
    // Shows the widget in a window of its own of w x h pixels and waits for its context.
    bool ShowSized(int width, int height);
    int Initialisations() const { return initialisations_; }
    int CreateResult() const { return created_; }

    // Turns the camera to a preset orientation and fits the scene into the window; the next
    // frame draws afresh.
    void LookFrom(int preset);
    // Draws a frame with the context current: viewport, projection, clear, scene (at the cached
    // level the renderer holds), finished. Leaves the context current.
    void Frame(int budget = kFullQualityBudget);
    // The frame's colours as a picture (top row first) and its depth values (bottom row first).
    QImage ReadColour();
    std::vector<float> ReadDepth();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    I3DScene* scene_;
    std::unique_ptr<cRenderGL> renderer_;
    int initialisations_ = 0;
    int created_ = -2;
};

// A picture of a surface read back from GL (bottom row first, RGBA).
QImage SurfaceToImage(const cRenderSurfaceColor& surface);

// Saves a picture under $TESSA_TEST_BINARY_DIR/screenshots (the system temporary folder when
// unset); the path written.
std::string SaveScreenshot(const QImage& image, const std::string& name);

}  // namespace meshview::testing
