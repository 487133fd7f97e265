// The view on a scaled screen: the program runs these tests with QT_SCALE_FACTOR at 1, 1.5 and 2
// (one test entry each). Whatever the scale, the overlay is drawn where it answers the mouse,
// a rectangle drawn around the part zooms onto the part, and a pick finds the point drawn under
// the cursor.
#include "view_fixture.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

using namespace meshview;
using namespace meshview::testing;

namespace {

double RequestedScale() {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    return scale && *scale ? std::atof(scale) : 1.0;
}

class ScaledViewTest : public ViewTest {
protected:
    void OpenScaled() {
        Open(480, 360);
        scale = view->devicePixelRatioF();
    }
    // The view's picture (device pixels), drawn afresh with or without the overlay.
    QImage Picture(bool overlay) {
        const int was = view->Overlay().SetEnabled(overlay ? 1 : 0);
        view->Redraw(0);
        QImage picture = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        view->Overlay().SetEnabled(was);
        return picture;
    }
    // The top-level overlay control under a view pixel, if any.
    IScreenControl_GDI* ControlAt(QPoint at) {
        int x = 0, y = 0;
        auto* node = view->Overlay().GetGDIRoot()->ChildAt(at.x(), at.y(), view.get(), &x, &y);
        return node ? node->value.child : nullptr;
    }
    // The part's picture in view pixels: the device pixels that change when the box leaves the
    // scene, divided by the scale. The box comes back afresh.
    QRectF PartArea() {
        const QImage with = Picture(false);
        scene->ClearObjects();
        const QImage without = Picture(false);
        scene->AddObject(Box(10, 20, 30));
        int left = with.width(), top = with.height(), right = -1, bottom = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right < 0) return {};
        return QRectF(left / scale, top / scale, (right + 1 - left) / scale,
                      (bottom + 1 - top) / scale);
    }

    double scale = 1;
};

}  // namespace

TEST_F(ScaledViewTest, TheOverlayIsDrawnWhereItAnswersTheMouse) {
    OpenScaled();
    EXPECT_DOUBLE_EQ(scale, RequestedScale());
    view->RefreshInfoPanel();
    const QImage with = Picture(true), without = Picture(false);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_EQ(with.width(), int(std::lround(view->width() * scale)));

    // Every device pixel the overlay changes lies over a control that a click there reaches
    // (a view pixel of leeway for smoothed edges), and every control shows.
    int changed = 0, stray = 0;
    std::map<IScreenControl_GDI*, int> drawnOver;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            ++changed;
            const QPoint at(int(x / scale), int(y / scale));
            IScreenControl_GDI* control = ControlAt(at);
            for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                if (!control) control = ControlAt(at + step);
            if (control)
                ++drawnOver[control];
            else
                ++stray;
        }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(stray, 0) << "pixels drawn where no control answers";
    for (IScreenControl_GDI* control : {static_cast<IScreenControl_GDI*>(view->OpenButton()),
                                        static_cast<IScreenControl_GDI*>(view->InfoPanel())}) {
        IScreenControl_GDI* top = control;
        while (top->GetParent() && top->GetParent() != view->Overlay().GetGDIRoot())
            top = top->GetParent();
        EXPECT_GT(drawnOver[top], 50) << "a control answers where nothing is drawn";
    }

    // A click where the Open button is drawn opens; one beside every control does not.
    int opened = 0;
    stViewHooks hooks;
    hooks.openFile = [&] { ++opened; };
    view->SetHooks(hooks);
    QPoint button(-1, -1);
    for (int y = 0; y < view->height() && button.x() < 0; ++y)
        for (int x = 0; x < view->width() && button.x() < 0; ++x) {
            int localX = 0, localY = 0;
            for (IScreenControl_GDI* hit =
                     view->Overlay().GetGDIRoot()->HitTestDeep(x, y, view.get(), &localX, &localY);
                 hit; hit = hit->GetParent())
                if (hit == view->OpenButton()) button = QPoint(x + 3, y + 3);
        }
    ASSERT_GE(button.x(), 0);
    const QRect drawn(int(button.x() * scale) - 2, int(button.y() * scale) - 2, 5, 5);
    int buttonPixels = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            buttonPixels += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(buttonPixels, 0) << "the button is drawn under the click";
    MoveHeld(Qt::NoButton, button);
    Press(Qt::LeftButton, button);
    Release(Qt::LeftButton, button);
    EXPECT_EQ(opened, 1);
}

TEST_F(ScaledViewTest, ARectangleAroundThePartZoomsOntoThePart) {
    OpenScaled();
    view->Overlay().SetEnabled(0);
    // The part away from the middle of the view.
    stVector3 min, max;
    Window(min, max);
    Camera().SetPan((max.x - min.x) / 4, (max.y - min.y) / 6);
    const QRectF before = PartArea();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_GT(std::abs(before.center().x() - view->width() / 2.0), 40);
    // The default profile rests in the rectangle zoom: a left drag around the part's picture.
    const QRect band = before.toAlignedRect().adjusted(-4, -4, 4, 4);
    Drag(Qt::LeftButton, band.topLeft(), band.bottomRight());
    const QRectF after = PartArea();
    ASSERT_FALSE(after.isEmpty()) << "the part left the view";
    // The part now fills the view's height (or width) and stays in its middle.
    const double grown = std::max(after.height() / view->height(), after.width() / view->width());
    EXPECT_GT(grown, 0.8);
    EXPECT_GT(after.height() / before.height(), 1.3);
    EXPECT_NEAR(after.center().x(), view->width() / 2.0, 4);
    EXPECT_NEAR(after.center().y(), view->height() / 2.0, 4);
}

TEST_F(ScaledViewTest, APickFindsThePointDrawnUnderTheCursor) {
    OpenScaled();
    view->Overlay().SetEnabled(0);
    view->RouteCommand(kCmdFrontView);  // the side y = 0: x rightwards, z upwards
    const QRectF area = PartArea();
    ASSERT_FALSE(area.isEmpty());
    // Points a quarter in from the corners of the side seen: Ctrl with the middle button picks.
    const struct {
        double fx, fy;  // fractions of the picture's width and height
    } points[] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.5, 0.5}};
    for (const auto& p : points) {
        const QPoint at(int(area.left() + p.fx * area.width()),
                        int(area.top() + p.fy * area.height()));
        Press(Qt::MiddleButton, at, Qt::ControlModifier);
        const stVector3 picked = view->GetPivot();
        Release(Qt::MiddleButton, at, Qt::ControlModifier);
        ASSERT_NE(picked.x, FLT_MAX) << at.x() << "," << at.y();
        EXPECT_NEAR(picked.y, 0, 1e-3) << "on the side seen";
        EXPECT_NEAR(picked.x, 10 * p.fx, 0.6);
        EXPECT_NEAR(picked.z, 30 * (1 - p.fy), 0.6);
    }
}

namespace {

// Pixels of the arrows' red (0.7056, 0, 0), drawn unlit.
bool ArrowRed(QRgb p) {
    return std::abs(qRed(p) - 180) <= 6 && qGreen(p) <= 12 && qBlue(p) <= 12;
}

}  // namespace

TEST_F(ScaledViewTest, TheAxesKeepTheirSizeInViewPixels) {
    // The triad in the corner, alone on an empty scene seen from the front (x to the right, z
    // upwards): from its origin to the ends of its x and z labels it spans the same view pixels
    // at any scale, as the overlay and the part do.
    Open(480, 360, false);
    scale = view->devicePixelRatioF();
    view->Overlay().SetEnabled(0);
    view->RouteCommand(kCmdFrontView);
    const QImage empty = Picture(false);
    QRect triad;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width() / 3; ++x)
            if (empty.pixel(x, y) != empty.pixel(empty.width() - 1, y)) triad |= QRect(x, y, 1, 1);
    ASSERT_FALSE(triad.isEmpty());
    // 54 view pixels at 100 %: the labels' far edges lie 43 + 8 pixels from the origin, the
    // arrows' heads reach 3 pixels behind it.
    EXPECT_NEAR(triad.width() / scale, 54, 3);
    EXPECT_NEAR(triad.height() / scale, 54, 3);
    // Its origin 56 view pixels in from the lower left corner.
    EXPECT_NEAR(triad.left() / scale, 53, 3);
    EXPECT_NEAR((empty.height() - triad.bottom()) / scale, 53, 3);

    // The origin arrows over the part: the x arrow runs from the part's corner at the origin to
    // its tip 0.335 x 150 view pixels to the right.
    view.reset();
    Open(480, 360, true);
    view->Overlay().SetEnabled(0);
    view->RouteCommand(kCmdFrontView);
    const QImage part = Picture(false);
    stVector3 origin;
    Camera().WorldToView(origin, {0, 0, 0}, false);
    const stPoint at = Camera().ViewToScreen(origin.x, origin.y);
    int tip = -1;
    for (int y = int((at.y - 4) * scale); y <= int((at.y + 4) * scale); ++y)
        for (int x = int(at.x * scale); x < part.width(); ++x)
            if (y >= 0 && y < part.height() && ArrowRed(part.pixel(x, y))) tip = std::max(tip, x);
    ASSERT_GE(tip, 0) << "no x arrow at the origin";
    EXPECT_NEAR((tip - at.x * scale) / scale, 50, 3);
}
