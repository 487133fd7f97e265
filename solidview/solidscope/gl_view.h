#pragma once
// The OpenGL view of Solidscope: a QOpenGLWidget in a 2.1 compatibility context that draws the
// scene with the shared renderer, paints the overlay texts with Qt, and hands its mouse events
// on. Picking draws into the view's own buffers, outside a paint.

#include <QFont>
#include <QOpenGLWidget>
#include <functional>

#include "solidview/scope/navigation.h"
#include "solidview/scope/render.h"

namespace solidscope {

// The surface format every view of the program asks for: OpenGL 2.1, compatibility profile
// (a 3.x request would give a core context without the fixed-function pipeline), double
// buffered, 24 depth bits, no stencil, no multisampling. Set before the application object.
void useViewSurfaceFormat();

class TglPanel : public QOpenGLWidget {
    Q_OBJECT
public:
    TglPanel(solidview::scope::SceneRenderer& renderer, QWidget* parent);

    // The mouse, as the navigation takes it: the button of the event and the buttons held after
    // it. Positions, sizes and everything the renderer draws over the part are in the widget's own
    // pixels; the renderer alone maps them to the device pixels of the framebuffer.
    std::function<void(solidview::scope::MouseButton, solidview::scope::MouseButtons, int, int)>
        onMouseDown, onMouseUp;
    std::function<void(solidview::scope::MouseButtons, int, int)> onMouseMove;
    // The window caption after each frame.
    std::function<void(const QString&)> onCaption;

    void setOverlayFont(const QFont& font);
    const QFont& overlayFont() const { return font_; }

    // With the view's context made current for the call.
    int PickPart(int x, int y);
    solidview::scope::Vec3d UnprojectCursor(int x, int y);

    // False when no context could be made.
    bool hasContext() const { return contextReady_; }
    // Frames finished (drawn and handed to the window system).
    int framesDrawn() const { return framesDrawn_; }

signals:
    void frameDrawn();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FormPaint();
    void resetStateLeftByQt();
    void useWholeFramebuffer();
    void drawOverlayTexts();

    solidview::scope::SceneRenderer& renderer_;
    QFont font_;
    bool contextReady_ = false;
    int framesDrawn_ = 0;
};

}  // namespace solidscope
