// Solidscope on a scaled screen: the program runs this test with QT_SCALE_FACTOR at 1, 1.5 and 2
// (one test entry each). Whatever the scale, a click measures, picks and re-centres on the point
// drawn under it, and the overlays stand where the view's own pixels put them.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "scope_viewer.h"
#include "solidview/scope/measure.h"

using namespace solidview::scope;
using namespace scope_test;

namespace {

// The scale the test entry asks for.
double requestedScale() {
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    return scale && *scale ? std::atof(scale) : 1.0;
}

// A plate 300 x 60 x 2 seen from the top at one model unit per view pixel, without the
// information lines and the axis symbol.
class ScaledPlate {
public:
    explicit ScaledPlate(Scratch& scratch)
        : viewer(scratch, {plate(scratch).string()}), form(*viewer.form), view(form.view()) {
        viewer.load();
        form.CheckBox1->setChecked(false);
        form.CheckBox2->setChecked(false);
        form.SB1AVOClick();
        form.camera().zoom = -view->height() / 4.0f;
        scale = view->devicePixelRatioF();
    }

    // The part's picture as view pixels: the smallest rectangle that holds every device pixel
    // that is not background, divided by the scale.
    QRectF partArea() {
        const QImage picture = viewer.picture();
        int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 245 && c.green() > 245 && c.blue() > 245) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right < 0) return {};
        return QRectF(left / scale, top / scale, (right + 1 - left) / scale,
                      (bottom + 1 - top) / scale);
    }

    // The point a fraction of the way along the plate's long side, on its middle line.
    static QPoint along(const QRectF& area, double fraction) {
        const bool lying = area.width() > area.height();
        const QPointF at = lying
                               ? QPointF(area.left() + fraction * area.width(), area.center().y())
                               : QPointF(area.center().x(), area.top() + fraction * area.height());
        return at.toPoint();
    }

    void click(Qt::MouseButton button, QPoint at) {
        QTest::mousePress(view, button, {}, at);
        viewer.clock.advance(100);
        QTest::mouseRelease(view, button, {}, at);
    }

    static std::filesystem::path plate(Scratch& scratch) {
        const auto file = scratch.path("plate.vzk3d");
        writePart(file, box({0, 0, 0}, {300, 60, 2}), {90, 90, 200}, 1, "S235");
        return file;
    }

    Viewer viewer;
    TForm1& form;
    solidscope::TglPanel* view;
    double scale = 1;
};

}  // namespace

TEST(SolidscopeScaled, TheViewRunsAtTheRequestedScale) {
    Scratch scratch;
    ScaledPlate plate(scratch);
    EXPECT_DOUBLE_EQ(plate.scale, requestedScale());
    const QRectF area = plate.partArea();
    // One model unit per view pixel, whatever the device pixels.
    EXPECT_NEAR(std::max(area.width(), area.height()), 300, 2);
    EXPECT_NEAR(std::min(area.width(), area.height()), 60, 2);
}

TEST(SolidscopeScaled, AMeasurementTakesThePointsDrawnUnderTheClicks) {
    Scratch scratch;
    ScaledPlate plate(scratch);
    TForm1& form = plate.form;
    const QRectF area = plate.partArea();
    ASSERT_FALSE(area.isEmpty());
    struct Click {
        const char* what;
        QPoint at;
        Measuring::Awaited awaitedAfter;
    } clicks[] = {
        {"the background right of the plate",
         QPoint(int(area.right()) + 20, int(area.bottom()) + 20), Measuring::Awaited::First},
        {"further right", QPoint(int(area.right()) + 40, int(area.bottom()) + 20),
         Measuring::Awaited::First},
        {"a sixth along the plate", ScaledPlate::along(area, 1.0 / 6), Measuring::Awaited::Second},
        {"five sixths along", ScaledPlate::along(area, 5.0 / 6), Measuring::Awaited::None},
    };
    form.SpeedButton2Click();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        plate.click(Qt::LeftButton, click.at);
        EXPECT_EQ(form.measuring().awaited(), click.awaitedAfter);
    }
    ASSERT_EQ(form.measuring().measurements().size(), 1u);
    const Measurement& m = form.measuring().measurements()[0];
    // Two thirds of the plate's 300 apart, on its top face and on its middle line.
    EXPECT_NEAR(m.distance, 200, 2);
    EXPECT_NEAR(m.first.z, 2, 0.011);
    EXPECT_NEAR(m.second.z, 2, 0.011);
    const bool alongX = m.axisDistance.x > m.axisDistance.y;
    EXPECT_TRUE(alongX) << "the plate's long side is its x";
    EXPECT_NEAR(m.first.y, 30, 1.5);
    EXPECT_NEAR(std::min(m.first.x, m.second.x), 50, 1.5);

    // The end points show over the line, and the label stands at the midpoint.
    const QImage picture = plate.viewer.picture();
    const double s = plate.scale;
    for (QPoint end : {clicks[2].at, clicks[3].at}) {
        const QRect around(int((end.x() - 6) * s), int((end.y() - 6) * s), int(12 * s),
                           int(12 * s));
        EXPECT_GE(countPixels(picture, Qt::red, around, 10), int(9 * s * s))
            << "a point of five view pixels at " << end.x() << "," << end.y();
    }
    const QPoint mid = (clicks[2].at + clicks[3].at) / 2;
    const QRect label(int((mid.x() - 5) * s), int((mid.y() - 2) * s), int(40 * s), int(20 * s));
    EXPECT_GT(countPixels(picture, QColor(204, 230, 230), label, 4), int(40 * s * s))
        << "the label box at the midpoint";
}

TEST(SolidscopeScaled, AQuickMiddleClickMakesTheClickedPointTheMiddle) {
    Scratch scratch;
    ScaledPlate plate(scratch);
    const QRectF before = plate.partArea();
    const QPoint clicked = ScaledPlate::along(before, 1.0 / 6);
    plate.click(Qt::MiddleButton, clicked);
    const Vec3d pivot = plate.form.camera().pivot;
    // A sixth from one end, whichever way the plate's x runs on the screen.
    EXPECT_NEAR(std::min(pivot.x, 300 - pivot.x), 50, 1.5);
    EXPECT_NEAR(pivot.y, 30, 1.5);
    EXPECT_NEAR(pivot.z, 2, 0.5);
    // The plate moved so that the clicked spot is in the middle of the view.
    const QRectF after = plate.partArea();
    const QPointF middle(plate.view->width() / 2.0, plate.view->height() / 2.0);
    const QPoint spot = ScaledPlate::along(after, 1.0 / 6);
    EXPECT_NEAR(spot.x(), middle.x(), 2);
    EXPECT_NEAR(spot.y(), middle.y(), 2);
}

TEST(SolidscopeScaled, TheAxisSymbolStandsInTheBottomRightCorner) {
    Scratch scratch;
    ScaledPlate plate(scratch);
    plate.form.CheckBox2->setChecked(true);
    plate.form.SB7ISO1Click();  // all three axes seen aslant
    const QImage picture = plate.viewer.picture();
    const double s = plate.scale;
    const QRect corner(picture.width() - int(80 * s), picture.height() - int(80 * s), int(80 * s),
                       int(80 * s));
    // The three axes and their letters.
    for (QColor colour : {QColor(204, 0, 0), QColor(0, 204, 0), QColor(0, 0, 204)}) {
        SCOPED_TRACE(colour.name().toStdString());
        const int inCorner = countPixels(picture, colour, corner, 40);
        EXPECT_GT(inCorner, int(5 * s));
        EXPECT_EQ(countPixels(picture, colour, {}, 40), inCorner) << "nothing elsewhere";
    }
    EXPECT_GT(countPixels(picture, QColor(153, 0, 0), corner, 30), 0) << "the letter X";
}
