#pragma once
// A real application view under the test's X server, on a scene with a box, with its settings in
// the test's own registry store; synthetic mouse, wheel and key input sent straight to it; a
// frame clock the test ticks by hand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <testing/scratch.h>
#include <testing/wait.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "../../render/tests/gl_host.h"
#include "meshview/model/scene.h"
#include "meshview/render/gl_renderer.h"
#include "meshview/view/application_view.h"

namespace meshview::testing {

// A closed box from the origin to (dx, dy, dz).
inline cTexturedMeshObject* Box(float dx, float dy, float dz) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    for (int i = 0; i < 8; ++i)
        mesh->AddVertex(dx * (i & 1), dy * ((i >> 1) & 1), dz * ((i >> 2) & 1), false, 0);
    const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh->AddTriangle(f[0], f[1], f[2]);
        mesh->AddTriangle(f[0], f[2], f[3]);
    }
    mesh->Rebuild();
    return object;
}

// Frames of the animated zoom only when the test says so.
class cManualClock : public IFrameClock {
public:
    void Start(std::function<void()> tick) override {
        tick_ = std::move(tick);
        ++starts;
    }
    void Stop() override { tick_ = nullptr; }
    bool Running() const { return static_cast<bool>(tick_); }
    void Tick() {
        if (!tick_) return;
        const std::function<void()> tick = tick_;
        tick();
    }
    int starts = 0;

private:
    std::function<void()> tick_;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        InitRegistryPath(key, kViewerApplication, kViewerCompany);
    }
    void TearDown() override {
        view.reset();
        scene.reset();
    }

    // The view of w x h pixels on a scene with a 10 x 20 x 30 box (none when `withMesh` is false),
    // shown, with its first frame drawn and the scene fitted.
    void Open(int width = 480, int height = 360, bool withMesh = true) {
        scene = std::make_unique<cScene>(&key);
        if (withMesh) scene->AddObject(Box(10, 20, 30));
        view = std::make_unique<CFacetraViewerView>();
        auto clock = std::make_unique<cManualClock>();
        this->clock = clock.get();
        view->SetFrameClock(std::move(clock));
        view->SetKeyboardState([this] { return heldKeys; });
        QObject::connect(view.get(), &C3DView::framePresented, [this](int) { ++frames; });
        view->SetScene(scene.get());
        view->move(100, 100);
        view->resize(width, height);
        view->show();
        ASSERT_TRUE(testing_support::waitUntil([&] { return frames > 0; }));
        ASSERT_EQ(view->GetCreateResult(), 0);
        view->ZoomAll();
    }

    cRenderGL& Camera() {
        view->makeCurrent();
        return view->Renderer();
    }
    void Window(stVector3& min, stVector3& max) { Camera().GetWindow(min, max); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
               Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons,
                          modifiers);
        QApplication::sendEvent(view.get(), &event);
    }
    void Press(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, button, button, at, modifiers);
    }
    void Release(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, at, modifiers);
    }
    void MoveHeld(Qt::MouseButtons buttons, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseMove, Qt::NoButton, buttons, at, modifiers);
    }
    // Press, moves in steps of 10 pixels to `to`, release.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to,
              Qt::KeyboardModifiers modifiers = {}) {
        Press(button, from, modifiers);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            MoveHeld(button, from + (to - from) * i / steps, modifiers);
        Release(button, to, modifiers);
    }
    void Wheel(int delta, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(view.get(), &release);
    }
    void CloseContextMenu() {
        if (QMenu* menu = view->GetOpenContextMenu()) menu->close();
        testing_support::waitUntil([&] { return view->GetOpenContextMenu() == nullptr; });
    }

    testing_support::Scratch scratch;
    stRegistryKey key;
    std::unique_ptr<cScene> scene;
    std::unique_ptr<CFacetraViewerView> view;
    cManualClock* clock = nullptr;
    uint32_t heldKeys = 0;
    int frames = 0;
};

// The rotation part of the view matrix is finite and orthonormal.
inline ::testing::AssertionResult IsRotation(const stTransform& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c]))
                return ::testing::AssertionFailure()
                       << "element " << r << "," << c << " not finite";
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int c = 0; c < 3; ++c)
                dot += m.m[a][c] * m.m[b][c];
            if (std::fabs(dot - (a == b ? 1 : 0)) > 1e-6)
                return ::testing::AssertionFailure() << "rows " << a << "," << b << " give " << dot;
        }
    return ::testing::AssertionSuccess();
}

}  // namespace meshview::testing
