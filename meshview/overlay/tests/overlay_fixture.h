#pragma once
// What the overlay tests share: a fake view, a layer picture with its painter and dirty-rectangle
// collector, solid boxes of a given size and probes that log the events they receive.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meshview/overlay/buttons.h"
#include "meshview/overlay/manager.h"
#include "meshview/overlay/panels.h"

namespace overlay_test {

using namespace meshview;

// A view whose window lies at `origin` on the screen; it records what the overlay asks of it.
class FakeView : public IOverlayView {
public:
    bool hasWindow = true;
    bool redrawLocked = false;
    int originX = 0, originY = 0;
    std::vector<int> invalidatedLevels;
    int repaints = 0;

    bool HasWindow() override { return hasWindow; }
    bool IsRedrawLocked() override { return redrawLocked; }
    int GetOverlayInvalidateLevel() override { return 1; }
    void InvalidateCache(int level) override { invalidatedLevels.push_back(level); }
    void RepaintWindow() override { ++repaints; }
    void ScreenToClient(int& x, int& y) override {
        x -= originX;
        y -= originY;
    }
};

class RectLog : public IDirtyRectCollector {
public:
    std::vector<stLayoutRect> rects;
    void AddDirtyRect(const stLayoutRect& rect) override { rects.push_back(rect); }
};

// The overlay layer: a transparent picture, a painter on it and the graphics record.
struct Layer {
    QImage image;
    QPainter painter;
    RectLog collector;
    cGraphicsRecord graphics;

    Layer(int width, int height, QColor fill = Qt::transparent)
        : image(width, height, QImage::Format_ARGB32) {
        image.fill(fill);
        painter.begin(&image);
        graphics.painter = &painter;
        graphics.collector = &collector;
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
};

// A solid picture control of the given size (the picture is owned).
inline cC_Image* MakeBox(int width, int height, QRgb colour = 0xFF204080u) {
    auto* box = new cC_Image;
    auto* picture = new QImage(width, height, QImage::Format_ARGB32);
    picture->fill(colour);
    box->SetImage(picture, true);
    return box;
}

// A push button whose face is a box of the given size.
inline cC_Button* MakeFacedButton(int width, int height) {
    auto* button = new cC_Button;
    cC_Image* face = MakeBox(width, height);
    button->SetContent(face);
    face->Release();
    return button;
}

// A box that logs "<name> <event> x,y" for every mouse event, answering `answer`, and counts
// its measures and layouts.
class Probe : public cC_Image {
public:
    Probe(std::string name, std::vector<std::string>* log, int width, int height,
          QRgb colour = 0xFF204080u)
        : name_(std::move(name)), log_(log) {
        auto* picture = new QImage(width, height, QImage::Format_ARGB32);
        picture->fill(colour);
        SetImage(picture, true);
    }
    int answer = 1;
    int measures = 0;
    int layouts = 0;

    int OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) override {
        return Log("down", x, y);
    }
    int OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) override {
        return Log("up", x, y);
    }
    int OnMouseMove(int x, int y, uint32_t flags, IOverlayView* view) override {
        return Log("move", x, y);
    }
    int OnMouseWheel(uint32_t flags, int delta, int x, int y, IOverlayView* view) override {
        return Log("wheel", x, y);
    }
    int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) override {
        Log("enter", x, y);
        return cC_Image::OnMouseEnter(x, y, flags, view);
    }
    int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) override {
        log_->push_back(name_ + " leave");
        return cC_Image::OnMouseLeave(x, y, flags, view);
    }
    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override {
        ++layouts;
        return cC_Image::Layout(graphics, available, view);
    }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override {
        ++measures;
        return cC_Image::Measure(graphics, view);
    }

private:
    int Log(const char* event, int x, int y) {
        log_->push_back(name_ + " " + event + " " + std::to_string(x) + "," + std::to_string(y));
        return answer;
    }
    std::string name_;
    std::vector<std::string>* log_;
};

// A manager on a fake view of 400 x 300 with a layer to draw on. At the end every control must
// be gone.
class OverlayTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    FakeView view;
    std::optional<cScreenObjectManager> manager;
    std::unique_ptr<Layer> layer;

    void SetUp() override {
        ASSERT_EQ(IScreenVisual::LiveCount(), 0) << "an earlier test left controls behind";
        manager.emplace(&view);
        manager->SetViewSize(kWidth, kHeight);
        NewFrame();
    }
    void TearDown() override {
        layer.reset();
        manager.reset();
        EXPECT_EQ(IScreenVisual::LiveCount(), 0);
    }
    // A fresh transparent layer.
    Layer& NewFrame() {
        layer = std::make_unique<Layer>(kWidth, kHeight);
        return *layer;
    }
    void Draw() { manager->DrawOverlay(&layer->graphics); }
    // Adds the control to the overlay and drops the creator's reference.
    template <class T>
    T* Add(T* control) {
        manager->AddControl(control);
        control->Release();
        return control;
    }
};

}  // namespace overlay_test
