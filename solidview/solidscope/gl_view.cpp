/*
 * Draws the scene into a Qt widget's framebuffer through a renderer it does not own, paints texts
 * over it and passes mouse events to callbacks. A paint resets GL state, draws the scene and ends
 * with QPainter, whose leftovers the next paint or pick must reset first. initializeGL sets
 * contextReady_; until then painting, picking and unprojecting return early, and the last two make
 * the context current themselves because they run outside a paint.
 */
#include "gl_view.h"

#include <GL/gl.h>

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>

namespace solidscope {
namespace {

using solidview::scope::MouseButton;
using solidview::scope::MouseButtons;

MouseButtons heldButtons(Qt::MouseButtons buttons) {
    MouseButtons held = 0;
    if (buttons & Qt::LeftButton) held |= solidview::scope::LeftButton;
    if (buttons & Qt::RightButton) held |= solidview::scope::RightButton;
    if (buttons & Qt::MiddleButton) held |= solidview::scope::MiddleButton;
    return held;
}

// Other buttons give nullopt, and the press and release handlers then drop the event.
std::optional<MouseButton> buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return solidview::scope::LeftButton;
        case Qt::RightButton:
            return solidview::scope::RightButton;
        case Qt::MiddleButton:
            return solidview::scope::MiddleButton;
        default:
            return std::nullopt;
    }
}

}  // namespace

void useViewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
}

TglPanel::TglPanel(solidview::scope::SceneRenderer& renderer, QWidget* parent)
    : QOpenGLWidget(parent), renderer_(renderer) {
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void TglPanel::setOverlayFont(const QFont& font) {
    font_ = font;
    // drawOverlayTexts measures with this same font, so the ascent must change together with it.
    renderer_.fontAscent = QFontMetrics(font_).ascent();
}

void TglPanel::initializeGL() {
    contextReady_ = context() && context()->isValid();
    if (!contextReady_) return;
    renderer_.SetupGLState();
}

void TglPanel::resizeGL(int width, int height) {
    renderer_.setViewSize(width, height);
}

// Qt paints its own things (the overlay texts) with shaders and vertex attributes; the
// fixed-function drawing needs them unbound.
void TglPanel::resetStateLeftByQt() {
    QOpenGLFunctions* gl = context()->functions();
    gl->glUseProgram(0);
    // With a buffer bound, the fixed-function array pointers would be read as offsets into it
    // instead of memory addresses.
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint attribute = 0; attribute < 8; ++attribute)
        gl->glDisableVertexAttribArray(attribute);
    gl->glActiveTexture(GL_TEXTURE0);
    renderer_.SetupGLState();
    // glClear obeys the scissor box and the depth mask: leftovers would clear part of the buffer
    // or keep old depths.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// The whole framebuffer: device pixels, rounded as Qt sizes the framebuffer.
void TglPanel::useWholeFramebuffer() {
    // A width of 333 at ratio 1.5 is 499.5 and rounds to 500.
    const QSize device = size() * devicePixelRatioF();
    glViewport(0, 0, device.width(), device.height());
}

void TglPanel::FormPaint() {
    resetStateLeftByQt();
    useWholeFramebuffer();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer_.RenderFrame();
}

void TglPanel::paintGL() {
    if (!contextReady_) return;
    FormPaint();
    drawOverlayTexts();
    // Counted before the callbacks, so their handlers already see this frame in framesDrawn().
    ++framesDrawn_;
    if (onCaption && !renderer_.caption().empty())
        onCaption(QString::fromStdString(renderer_.caption()));
    emit frameDrawn();
}

void TglPanel::drawOverlayTexts() {
    const auto& texts = renderer_.overlayTexts();
    if (texts.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    QPainter painter(this);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    for (const auto& text : texts) {
        const QString line = QString::fromStdString(text.text);
        if (text.box) {
            const auto& c = *text.box;
            // text.y is the baseline. With x 10, y 50, ascent 12, height 15 and a 40 pixel line,
            // the box starts at (7, 38) and measures 46 by 15.
            painter.fillRect(QRect(text.x - 3, text.y - metrics.ascent(),
                                   metrics.horizontalAdvance(line) + 6, metrics.height()),
                             QColor::fromRgbF(c[0], c[1], c[2]));
        }
        painter.setPen(QColor::fromRgbF(text.colour[0], text.colour[1], text.colour[2]));
        painter.drawText(QPoint(text.x, text.y), line);
    }
}

int TglPanel::PickPart(int x, int y) {
    if (!contextReady_) return -1;
    // Also binds the widget's framebuffer, so the pick draws there.
    makeCurrent();
    resetStateLeftByQt();
    useWholeFramebuffer();
    const int part = renderer_.PickPart(x, y);
    doneCurrent();
    // The buffers now hold a frame without the overlay texts: paint a whole one again.
    update();
    return part;
}

// Unlike PickPart this neither resets state nor asks for a repaint; without a context it returns a
// value-initialised point.
solidview::scope::Vec3d TglPanel::UnprojectCursor(int x, int y) {
    if (!contextReady_) return {};
    makeCurrent();
    const auto point = renderer_.UnprojectCursor(x, y);
    doneCurrent();
    return point;
}

// Qt counts the pressed button among buttons(): left pressed while right is held gives both bits.
void TglPanel::mousePressEvent(QMouseEvent* event) {
    const auto button = buttonOf(event->button());
    if (button && onMouseDown)
        onMouseDown(*button, heldButtons(event->buttons()), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

void TglPanel::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove)
        onMouseMove(heldButtons(event->buttons()), event->position().toPoint().x(),
                    event->position().toPoint().y());
}

// The released button is already gone from buttons(): left released while right is held leaves the
// right bit.
void TglPanel::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = buttonOf(event->button());
    if (button && onMouseUp)
        onMouseUp(*button, heldButtons(event->buttons()), event->position().toPoint().x(),
                  event->position().toPoint().y());
}

}  // namespace solidscope
