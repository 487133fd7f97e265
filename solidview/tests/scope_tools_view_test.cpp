// Solidscope's tools in real windows (under Xvfb): cutting a part, measuring on its surface, the
// tool bar, the options panel and screenshots.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>

#include "platform/image.h"
#include "scope_viewer.h"
#include "solidview/scope/settings.h"
#include "testing/wait.h"

using namespace solidview::scope;
using namespace scope_test;

namespace {

// Pixels of the picture that are not the white background.
int partPixels(const QImage& picture, QRect area) {
    // A null rectangle stands for the whole picture. Whatever is not white counts, so anything
    // else drawn in the area is included.
    if (area.isNull()) area = picture.rect();
    return area.width() * area.height() - countPixels(picture, Qt::white, area, 3);
}

// The whole window as shown, into the test's build folder.
void savePictureForPeople(TForm1& form, const char* name) {
    // The count is taken before drawing, so the wait ends only when a newer frame is out and the
    // grab does not show an old one.
    const int frames = form.view()->framesDrawn();
    form.drawFrame();
    EXPECT_TRUE(testing_support::waitUntil([&] { return form.view()->framesDrawn() > frames; }));
    QApplication::processEvents();
    // Without the variable nothing is saved; the frame is drawn all the same.
    if (const char* folder = std::getenv("TESSA_TEST_BINARY_DIR"))
        form.screen()->grabWindow(form.winId()).save(QString(folder) + "/" + name);
}

// The section plane's tint over the white background: (0.49, 0.73, 0.65) at alpha 0.33.
const QColor kTintOnWhite(212, 232, 225);

}  // namespace

TEST(SolidscopeSection, CuttingTheCubeRemovesOneSideInvertFlipsItAndLeavingRestoresAll) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string()});
    viewer.load();
    TForm1& form = *viewer.form;
    form.CheckBox1->setChecked(false);
    form.CheckBox2->setChecked(false);
    const int viewHeight = form.view()->height();
    form.SB1AVOClick();
    // The uncut cube from the top is the measure for the last count, which must therefore be taken
    // from the same view.
    const int whole = partPixels(viewer.picture(), {});

    form.Button1Click();
    EXPECT_TRUE(form.sectionMode());
    EXPECT_TRUE(form.GroupBox10->isVisible());
    EXPECT_EQ(form.view()->height(), viewHeight - 52) << "form height - 185 instead of - 133";
    EXPECT_EQ(form.Label3->text(), TForm1::kMoveSection);
    EXPECT_TRUE(form.CheckBox4->isChecked());
    EXPECT_EQ(form.camera().side, (Vec3f{-1, 1, 0})) << "the first isometric view";
    EXPECT_EQ(form.camera().up, (Vec3f{0.5f, 0.5f, 1}));

    form.SB1AVOClick();  // from the top: one half of the view is one half of the cube
    QImage picture = viewer.picture();
    const int w = picture.width(), h = picture.height();
    // Left and right are 0 and 1, upper and lower 2 and 3, so flipping the lowest bit gives the
    // opposite half. The second of each pair takes the odd pixel. All four are tried because the
    // test does not presume which way model x runs in the window.
    const QRect halves[] = {
        {0, 0, w / 2, h}, {w / 2, 0, w - w / 2, h}, {0, 0, w, h / 2}, {0, h / 2, w, h - h / 2}};
    auto opposite = [](int half) { return half ^ 1; };
    for (const QRect& half : halves)
        ASSERT_GT(partPixels(picture, half), 5000) << "nothing is cut on entering";

    // The slider's 0 to 200 cover the cube's 0 to 100, so 101 stands for 101 / 200 * 100 = 50.5,
    // just past the middle.
    form.ScrollBar1->setValue(101);  // x = 50.5 (box 0..100): keeps x >= 50.5
    EXPECT_EQ(form.Label3->text(), "X: 50.50");
    picture = viewer.picture();
    // The side that went empty is searched for rather than presumed. It stays -1 when no half
    // falls below 1000 pixels, which the assertion then reports.
    int removed = -1;
    for (int half = 0; half < 4; ++half)
        if (partPixels(picture, halves[half]) < 1000) removed = half;
    ASSERT_GE(removed, 0) << "one half shows the background";
    EXPECT_GT(partPixels(picture, halves[opposite(removed)]), 5000);

    // The expectations swap: the half that was empty must now be filled, and its opposite nearly
    // empty.
    form.CheckBox3->setChecked(true);
    picture = viewer.picture();
    EXPECT_GT(partPixels(picture, halves[removed]), 5000) << "invert keeps the other side";
    // What is left there is the strip from the middle (x = 50) to the cut (x = 50.5).
    EXPECT_LT(partPixels(picture, halves[opposite(removed)]), 1000);

    // Seen from aside, the plane shows as a tinted quad beyond the part.
    form.SB7ISO1Click();
    picture = viewer.picture();
    // The tint is mixed with white: for red, 255 * (0.49 * 0.33 + 0.67) = 212. From the top this
    // plane is seen edge-on, so the count needs the isometric view.
    EXPECT_GT(countPixels(picture, kTintOnWhite, {}, 4), 300);
    savePictureForPeople(form, "solidscope_section.png");
    form.CheckBox4->setChecked(false);
    picture = viewer.picture();
    EXPECT_EQ(countPixels(picture, kTintOnWhite, {}, 4), 0);

    // Index 2 is the z axis. Slider position and inversion carry over from the x cut, hence 50.50
    // again.
    form.ComboBoxEx1->setCurrentIndex(2);
    EXPECT_EQ(form.Label3->text(), "Z: 50.50");
    EXPECT_TRUE(form.CheckBox4->isChecked()) << "a new axis shows the plane";

    auto* end = form.findChild<TOutlookBtn*>("Button8");
    ASSERT_TRUE(end);
    // A real click on the button, where the steps above mostly call the handlers, so its wiring is
    // tested too.
    QTest::mouseClick(end, Qt::LeftButton);
    EXPECT_FALSE(form.sectionMode());
    EXPECT_FALSE(form.GroupBox10->isVisible());
    EXPECT_FALSE(form.CheckBox4->isChecked());
    EXPECT_EQ(form.Label3->text(), "");
    EXPECT_EQ(form.view()->height(), viewHeight);
    form.SB1AVOClick();
    // One per cent of leeway allows for small differences between two drawings of the same view.
    EXPECT_NEAR(partPixels(viewer.picture(), {}), whole, whole / 100) << "the whole part again";

    // Entering again keeps the last plane.
    form.Button1Click();
    ASSERT_TRUE(form.renderer().clipPlane);
    // The plane is the inverted z cut set above: -z + 50.5 >= 0 keeps what lies at or below 50.5.
    // It must be checked for presence first, because it is dereferenced here.
    EXPECT_EQ(*form.renderer().clipPlane, (std::array<double, 4>{0, 0, -1, 50.5}));
    form.Button1Click();
    EXPECT_FALSE(form.sectionMode()) << "the section button also leaves";
}

namespace {

// A plate 300 x 60 x 2 seen from the top at one model unit per pixel, with the model point under
// each pixel known from the view's middle.
class PlateFromTheTop {
public:
    // The form is a reference into the viewer, so the viewer has to be built first; the order in
    // which the members are declared sees to that.
    explicit PlateFromTheTop(Scratch& scratch)
        : viewer(scratch, {plate(scratch).string()}), form(*viewer.form) {
        viewer.load();
        form.SB1AVOClick();
        // The zoom follows the view's height, so that a pixel covers one model unit whatever size
        // the window gets: a height of 400 gives -100. The two step checks below confirm the
        // scale. The frame is drawn afterwards, before any point is read from the view.
        form.camera().zoom = -form.view()->height() / 4.0f;
        form.drawFrame();
        view = form.view();
        middle = QPoint(view->width() / 2, view->height() / 2);
        // The plate must lie under the middle; otherwise the points read next would not be on its
        // surface.
        EXPECT_EQ(view->PickPart(middle.x(), middle.y()), 0);
        const Vec3d centre = view->UnprojectCursor(middle.x(), middle.y());
        const Vec3d right = view->UnprojectCursor(middle.x() + 10, middle.y());
        const Vec3d down = view->UnprojectCursor(middle.x(), middle.y() + 10);
        // Which model axis runs along the window's x and y, and which way.
        xAlongWindowX = std::abs(right.x - centre.x) > 5;
        // Ten pixels to the right move one model axis by about 10 and the other by about 0, which
        // is why 5 tells them apart. The division gives units per pixel with the sign kept, so an
        // axis that runs against the window has a step near -1.
        stepX = (xAlongWindowX ? right.x - centre.x : right.y - centre.y) / 10;
        stepY = (xAlongWindowX ? down.y - centre.y : down.x - centre.x) / 10;
        EXPECT_NEAR(std::abs(stepX), 1, 1e-3);
        EXPECT_NEAR(std::abs(stepY), 1, 1e-3);
        modelAtMiddle = centre;
    }

    // The pixel over the model point (x, y) of the top face.
    QPoint pixelOf(double x, double y) const {
        // The offset from the middle is divided by the signed step and rounded to whole pixels.
        // With the middle over (150, 30), x along the window and steps 1 and -1, the point (100,
        // 20) lies 50 pixels left of the middle and 10 below it.
        const double dx = x - modelAtMiddle.x, dy = y - modelAtMiddle.y;
        const double along = xAlongWindowX ? dx : dy, across = xAlongWindowX ? dy : dx;
        return middle + QPoint(static_cast<int>(std::lround(along / stepX)),
                               static_cast<int>(std::lround(across / stepY)));
    }

    // The time held passes on the hand-driven clock between press and release, so a long press
    // costs no real waiting and its length is exact.
    void click(QPoint at, uint32_t heldMs = 100) {
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        viewer.clock.advance(heldMs);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }

    static std::filesystem::path plate(Scratch& scratch) {
        // One box from the origin, 2 thick, so clicks from the top meet the face at z = 2.
        const auto file = scratch.path("plate.vzk3d");
        writePart(file, box({0, 0, 0}, {300, 60, 2}), {90, 90, 200}, 1, "S235");
        return file;
    }

    // Must stay ahead of the form, which refers to an object this member holds.
    Viewer viewer;
    TForm1& form;
    solidscope::TglPanel* view = nullptr;
    QPoint middle;
    Vec3d modelAtMiddle;
    bool xAlongWindowX = true;
    // Model units per pixel along the window's x and y, negative where the model axis runs the
    // other way.
    double stepX = 1, stepY = 1;
};

}  // namespace

TEST(SolidscopeMeasuring, ClickSeriesOnAPlateSeenFromTheTop) {
    using Awaited = Measuring::Awaited;
    // The place is a function because pixels are known only once the window of the case exists and
    // its scale has been read.
    struct Click {
        std::function<QPoint(const PlateFromTheTop&)> at;
        uint32_t heldMs;
        Awaited awaitedAfter;
        const char* status;
    };
    auto onPlate = [](double x, double y) {
        return [x, y](const PlateFromTheTop& p) { return p.pixelOf(x, y); };
    };
    auto background = [](const PlateFromTheTop& p) { return QPoint(5, p.view->height() - 5); };
    // With the bounds ending at x = 150 the limit is 150 + 100 = 250; 251.5 and 248.5 keep 1.5
    // away from it, more than the rounding to a pixel. A press of 399 ms is still a click, one of
    // 450 ms is not. Clicks that do not count leave both the awaited point and the text unchanged.
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<std::string> distances;
    } cases[] = {
        {"two clicks",
         {{onPlate(100, 20), 100, Awaited::Second, "click second point"},
          {onPlate(103, 24), 100, Awaited::None, ""}},
         {"5.0"}},
        {"the background does nothing",
         {{background, 100, Awaited::First, "click first point"},
          {onPlate(100, 20), 100, Awaited::Second, "click second point"},
          {background, 100, Awaited::Second, "click second point"}},
         {}},
        {"a point just over 100 beyond the bounds is refused",
         {{onPlate(251.5, 30), 100, Awaited::First, "click first point"},
          {onPlate(248.5, 30), 100, Awaited::Second, "click second point"}},
         {}},
        {"a long press is no click",
         {{onPlate(100, 20), 450, Awaited::First, "click first point"},
          {onPlate(100, 20), 399, Awaited::Second, "click second point"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        // Each case has its own folder and window, so neither points nor changed bounds reach the
        // next.
        PlateFromTheTop plate(scratch);
        // The bounds end at x = 150, so that the plate reaches beyond them.
        plate.form.renderer().bounds.max.x = 150;
        plate.form.SpeedButton2Click();
        EXPECT_EQ(plate.view->cursor().shape(), Qt::CrossCursor);
        for (const Click& click : c.clicks) {
            plate.click(click.at(plate), click.heldMs);
            EXPECT_EQ(plate.form.measuring().awaited(), click.awaitedAfter);
            EXPECT_EQ(plate.form.Label3->text(), click.status);
        }
        EXPECT_EQ(plate.form.measuring().distanceTexts(), c.distances);
        if (!c.distances.empty()) {
            const Measurement& m = plate.form.measuring().measurements().at(0);
            // Points are taken with two decimals, so each end may be off by 0.005 and the distance
            // by 0.01; the tolerance is just above that. Both ends lie on the same flat face, so z
            // must agree exactly.
            EXPECT_NEAR(m.axisDistance.x, 3, 0.011);
            EXPECT_NEAR(m.axisDistance.y, 4, 0.011);
            EXPECT_EQ(m.axisDistance.z, 0);
            EXPECT_NEAR(m.first.z, 2, 0.011) << "on the top face";
            // The arrow is back because the second point ended the measuring.
            EXPECT_EQ(plate.view->cursor().shape(), Qt::ArrowCursor);
        }
    }
}

TEST(SolidscopeMeasuring, MeasurementsAreDrawnWithLabelsAndNumberingGoesOnAfterDeleting) {
    Scratch scratch;
    PlateFromTheTop plate(scratch);
    TForm1& form = plate.form;
    const QColor labelBox(204, 230, 230);
    // Measuring is started anew each time, since the mode ends with the second point.
    auto measure = [&](double x1, double y1, double x2, double y2) {
        form.SpeedButton2Click();
        plate.click(plate.pixelOf(x1, y1));
        plate.click(plate.pixelOf(x2, y2));
    };
    // The spans are 40 by 30, which gives 50.0, and 60 by 40, which gives the root of 5200, 72.1.
    measure(20, 10, 60, 40);
    measure(200, 10, 260, 50);
    EXPECT_EQ(form.measuring().distanceTexts(), (std::vector<std::string>{"50.0", "72.1"}));
    QImage picture = plate.viewer.picture();
    // The middle of the first measurement, from (20, 10) to (60, 40). The label is looked for from
    // a little above and left of it.
    const QPoint mid = plate.pixelOf(40, 25);
    EXPECT_GT(countPixels(picture, labelBox, QRect(mid.x() - 10, mid.y() - 10, 60, 40), 4), 40)
        << "the label box at the midpoint";
    EXPECT_GE(countPixels(picture, Qt::red, {}, 10), 2) << "the points";
    savePictureForPeople(form, "solidscope_measures.png");

    auto* deleteAll = form.findChild<TOutlookBtn*>("Button5");
    ASSERT_TRUE(deleteAll);
    QTest::mouseClick(deleteAll, Qt::LeftButton);
    EXPECT_TRUE(form.measuring().measurements().empty());
    picture = plate.viewer.picture();
    // Searched over the whole picture, so a label left behind anywhere would be found.
    EXPECT_EQ(countPixels(picture, labelBox, {}, 4), 0);
    measure(20, 10, 23, 14);
    // The two deleted measurements keep their entries, so the new one is the third, while only its
    // own distance is listed.
    EXPECT_EQ(form.measuring().checkList(), (std::vector<std::string>{"M 1", "M 2", "M 3"}));
    EXPECT_EQ(form.measuring().distanceTexts(), (std::vector<std::string>{"5.0"}));
}

TEST(SolidscopeToolBar, EveryButtonWithItsHintAndWhatItsClickChanges) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string()});
    viewer.load();
    TForm1& form = *viewer.form;
    // Lives through the whole loop, because several buttons open dialogs that would otherwise wait
    // for a person.
    testing_support::ModalAnswers answers;  // the save dialog: cancelled
    // Builds a check for one view: a copy of the present camera is turned to that view, and side
    // and up are compared. Pivot and zoom play no part.
    auto looksAt = [&](ViewDirection view) {
        return [&form, view] {
            Camera expected = form.camera();
            SetViewDirection(expected, view);
            return form.camera().side == expected.side && form.camera().up == expected.up;
        };
    };
    // A side direction that none of the views uses, so the check fails before the click and
    // passing shows that the click turned the camera.
    auto elsewhere = [&] { form.camera().side = {1, 2, 3}; };
    // Two short clicks 10 pixels apart make one measurement. The assertion inside ends only this
    // lambda, not the test.
    auto measureOnce = [&] {
        form.SpeedButton2Click();
        const QPoint middle(form.view()->width() / 2, form.view()->height() / 2);
        for (int i = 0; i < 2; ++i) {
            QTest::mousePress(form.view(), Qt::LeftButton, {}, middle + QPoint(i * 10, 0));
            viewer.clock.advance(50);
            QTest::mouseRelease(form.view(), Qt::LeftButton, {}, middle + QPoint(i * 10, 0));
        }
        ASSERT_EQ(form.measuring().measurements().size(), 1u);
    };
    // The rows share one form and their order matters: "Button8" can only end the section that
    // "Button1" opened, and "Button9" closes the panel that "SpeedButton6" opened. A new row must
    // leave the state its followers need.
    struct Row {
        const char* name;
        const char* hint;
        std::function<void()> before;
        std::function<bool()> changed;
    } rows[] = {
        {"SB1AVO", "Top View", elsewhere, looksAt(ViewDirection::Top)},
        {"SB2AVU", "bottom View", elsewhere, looksAt(ViewDirection::Bottom)},
        {"SB3AVL", "Left View", elsewhere, looksAt(ViewDirection::Left)},
        {"SB4AVR", "Right View", elsewhere, looksAt(ViewDirection::Right)},
        {"SB5AVV", "Front View", elsewhere, looksAt(ViewDirection::Front)},
        {"SB6AVH", "Rear View", elsewhere, looksAt(ViewDirection::Rear)},
        {"SB7ISO1", "ISO View", elsewhere, looksAt(ViewDirection::Iso1)},
        {"SB8ISO2", "ISO View", elsewhere, looksAt(ViewDirection::Iso2)},
        {"SpeedButton1", "center on part", [&] { form.camera().pivot = {}; },
         [&] { return form.camera().pivot.x != 0; }},
        {"Button4", "Measure", [] {}, [&] { return form.measuring().measuring(); }},
        {"Button5", "Delete all Measures", measureOnce,
         [&] { return form.measuring().measurements().empty(); }},
        {"Button1", "Define Section", [] {}, [&] { return form.sectionMode(); }},
        {"Button8", "end sectioning", [] {}, [&] { return !form.sectionMode(); }},
        {"SpeedButton6", "show further option", [] {}, [&] { return form.optionsPanelShown(); }},
        {"Button9", "close extended options!", [] {}, [&] { return !form.optionsPanelShown(); }},
        {"SpeedButton3", "Screenshot to Clipboard", [] {},
         [&] { return form.Label3->text() == TForm1::kInClipboard; }},
        {"SpeedButton10", "Screenshot to File", [] {},
         [&] { return form.Label3->text() == TForm1::kUserAbort; }},
        {"SpeedButton11", "Screenshot to predefined Folder", [] {},
         [&] {
             // The notice has to come as an information box and must not appear in the status text
             // as well.
             return !answers.messages.empty() &&
                    answers.messages.back().text == TForm1::kNotYetAvailable &&
                    answers.messages.back().icon == QMessageBox::Information &&
                    form.Label3->text() != TForm1::kNotYetAvailable;
         }},
    };
    // Ties the table to the form: a button added to the tool bar without a row here fails the
    // test.
    ASSERT_EQ(form.toolButtons.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* button = form.findChild<TOutlookBtn*>(row.name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), row.hint);
        EXPECT_EQ(button->style(), TOutlookBtn::bsMSOffice);
        // Read before the click, so this is the state at the time the row is reached; just these
        // two buttons are expected to be checked.
        EXPECT_EQ(button->checked(),
                  std::string(row.name) == "SB8ISO2" || std::string(row.name) == "Button8");
        row.before();
        // The effect must be absent beforehand, or the check after the click would prove nothing.
        // It is then waited for, as it need not be there when the click returns.
        EXPECT_FALSE(row.changed());
        ASSERT_TRUE(button->isVisible()) << "its group is shown";
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(testing_support::waitUntil(row.changed));
    }
    for (const char* group : {"GroupBox2", "GroupBox3", "GroupBox4", "GroupBox6", "GroupBox8"})
        EXPECT_TRUE(form.findChild<QGroupBox*>(group)) << group;
    EXPECT_EQ(form.GroupBox3->title(), " Measure / Sectioning");
    EXPECT_EQ(form.GroupBox4->title(), " Take a Snapshot ");
    EXPECT_EQ(form.GroupBox8->title(), " Options");

    EXPECT_EQ(form.CloseButton->text(), "Close");
    QTest::mouseClick(form.CloseButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST(SolidscopeOptions, OnlyThePanelsOwnCloseButtonStoresTheNavigationStyle) {
    Scratch scratch;
    const auto ini = scratch.path("vzk3d.ini");
    const std::string part = writeCube(scratch).string();
    {
        Viewer viewer(scratch, {part});
        TForm1& form = *viewer.form;
        // The panel widths are reckoned from this sum. Showing the options narrows the panel by
        // 214 - 30 = 184, and hiding them gives that back.
        const int formWidth = form.width() + 16;
        form.SpeedButton6Click();
        EXPECT_TRUE(form.GroupBox7->isVisible());
        EXPECT_EQ(form.Panel2->width(), formWidth - 214);
        form.RadioButton2->setChecked(true);
        form.SpeedButton6Click();
        EXPECT_FALSE(form.GroupBox7->isVisible());
        EXPECT_EQ(form.Panel2->width(), formWidth - 30);
        // The style was changed and the panel closed, yet no file may exist: closing it this way
        // does not store the choice.
        EXPECT_FALSE(std::filesystem::exists(ini)) << "the options button stores nothing";

        form.SpeedButton6Click();
        form.Button9Click();
        EXPECT_FALSE(form.GroupBox7->isVisible());
        EXPECT_EQ(form.Panel2->width(), formWidth - 30);
        EXPECT_TRUE(ReadNavigationStyle(ini));
    }
    {
        // The first viewer has ended with its block, so this one gets the style from the settings
        // file in the shared folder, not from memory.
        Viewer viewer(scratch, {part});
        EXPECT_TRUE(viewer.form->RadioButton2->isChecked()) << "the next start reads it";
        viewer.form->RadioButton1->setChecked(true);
        viewer.form->Button9Click();
        EXPECT_FALSE(ReadNavigationStyle(ini));
    }
}

TEST(SolidscopeOptions, EveryRowOfThePanelTakesItsOwnClicks) {
    Scratch scratch;
    const auto ini = scratch.path("vzk3d.ini");
    Viewer viewer(scratch, {writeCube(scratch).string()});
    TForm1& form = *viewer.form;
    form.SpeedButton6Click();
    auto* close = form.findChild<TOutlookBtn*>("Button9");
    ASSERT_TRUE(close);
    // Button and rows are mapped to the form's coordinates, since positions relative to different
    // parents could not be compared.
    const QRect closeArea(close->mapTo(&form, QPoint(0, 0)), close->size());
    const QList<QAbstractButton*> rows = form.GroupBox7->findChildren<QAbstractButton*>();
    for (QAbstractButton* row : rows) {
        // The search also returns buttons nested deeper in the group, so the close button is
        // passed over should it be among them.
        if (static_cast<QWidget*>(row) == close) continue;
        SCOPED_TRACE(row->text().toStdString());
        const QRect area(row->mapTo(&form, QPoint(0, 0)), row->size());
        EXPECT_FALSE(area.intersects(closeArea)) << "the close button lies over the row";
        // Clicks along the row, its right end included, go to what lies there and leave the
        // panel open.
        for (int x : {2, row->width() / 2, row->width() - 3}) {
            const QPoint at = row->mapTo(&form, QPoint(x, row->height() / 2));
            // Finds the widget on top at that point, as a user's click would. If the close button
            // covered the row, it would be the one hit and the next check would fail.
            QWidget* hit = form.childAt(at);
            ASSERT_TRUE(hit);
            EXPECT_NE(hit, close);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, at));
            EXPECT_TRUE(form.optionsPanelShown());
        }
    }
    // The clicks may have changed the choice in the panel, but nothing is stored until its own
    // close button is pressed.
    EXPECT_FALSE(std::filesystem::exists(ini));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(form.optionsPanelShown());
    EXPECT_TRUE(std::filesystem::exists(ini));
}

TEST(SolidscopeScreenshot, APictureOfTheViewTopRowFirstToTheClipboardAndToFiles) {
    Scratch scratch;
    Viewer viewer(scratch, {writeCube(scratch).string(), "Gear", "S235", "12,5"});
    viewer.load();
    TForm1& form = *viewer.form;
    // With the options panel the view is the form's width less 202 and its height less 96.
    form.setOptionsPanelShown(true);
    form.resize(800 + 202, 500 + 96);
    // The new size reaches the view through events, so it is waited for before the exact sizes are
    // relied on.
    ASSERT_TRUE(testing_support::waitUntil([&] { return form.view()->width() == 800; }));
    ASSERT_EQ(form.view()->height(), 500);

    const platform::image::Image shot = form.CopyScreenshot();
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 500);
    // The information lines stand at the top left, the axis symbol at the bottom right.
    auto count = [&](QRect area, auto match) {
        // QRect's bottom() and right() are the last row and column inside, hence <= in both loops.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += match(shot.pixel(x, y));
        return n;
    };
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Blue is left out of the
    // darkness test.
    auto dark = [](uint32_t p) { return ((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80; };
    auto red = [](uint32_t p) {
        return ((p >> 16) & 0xff) > 150 && ((p >> 8) & 0xff) < 60 && (p & 0xff) < 60;
    };
    // Each mark is looked for in its place and in the one mirrored from top to bottom, which must
    // be empty. A picture with its rows upside down would fail both pairs.
    EXPECT_GT(count(QRect(5, 5, 200, 50), dark), 50);
    EXPECT_EQ(count(QRect(5, 445, 200, 50), dark), 0);
    EXPECT_GT(count(QRect(720, 420, 80, 80), red), 10);
    EXPECT_EQ(count(QRect(720, 0, 80, 80), red), 0);

    viewer.clock.advance(10000);  // the start's ten seconds are over
    form.SpeedButton3Click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(800, 500));
    EXPECT_EQ(form.Label3->text(), TForm1::kInClipboard);
    // One millisecond short of 10000 the text still stands, and the next one clears it, which pins
    // the limit exactly.
    viewer.clock.advance(9999);
    EXPECT_EQ(form.Label3->text(), TForm1::kInClipboard);
    viewer.clock.advance(1);
    EXPECT_EQ(form.Label3->text(), "") << "cleared after ten seconds";

    // A name without an extension gets ".bmp"; one with another extension is refused and not
    // renamed.
    struct Case {
        const char* answer;
        const char* written;  // nothing when empty
        const char* status;
    } cases[] = {
        {"shot.JPG", "shot.JPG", "shot.JPG has been saved"},
        {"shot", "shot.bmp", "shot.bmp has been saved"},
        {"shot.png", "", "shot.png has not been saved: only .bmp and .jpg pictures can be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Made anew for each case, so a count of 1 means that this click opened the dialog once.
        testing_support::ModalAnswers answers;
        answers.fileAnswer = QString::fromStdString(scratch.path(c.answer).string());
        form.SpeedButton10Click();
        EXPECT_EQ(answers.fileDialogFolders.size(), 1u);
        EXPECT_EQ(form.Label3->text(), c.status);
        // The result of a save is to be cleared later too, so its timer must be running, even
        // after a refusal.
        EXPECT_TRUE(viewer.clock.timerEnabled(form.timer2()));
        platform::image::Image back;
        if (std::string(c.written) == "shot.JPG") {
            ASSERT_TRUE(platform::image::readJpeg(scratch.path(c.written), back));
            EXPECT_EQ(back.width, 800);
        } else if (*c.written) {
            ASSERT_TRUE(platform::image::readBmp(scratch.path(c.written), back));
            // Compared with the picture taken at the beginning, so no step in between may change
            // what the view shows.
            EXPECT_EQ(back.pixels, shot.pixels) << "the same picture, without loss";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path("shot.png")));
}
