// The colour list and the colour button.
#include <gtest/gtest.h>

#include <testing/display.h>
#include <testing/wait.h>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "gl_host.h"
#include "meshview/render/colour_controls.h"

using namespace meshview;

// The initialiser runs while the program's globals are set up, ahead of the tests. The comma
// expression only supplies a value for the constant, which nothing reads.
[[maybe_unused]] const bool colourControlsDisplayChecked =
    (testing_support::requireDisplay(), true);

namespace {

// Records the regions a widget is painted in.
class cPaintRecorder : public QObject {
public:
    // The recorder watches from outside, so the widget under test needs no subclass.
    explicit cPaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // Returning false passes the event on, so the widget still paints itself.
        return false;
    }
    std::vector<QRegion> regions;
};

}  // namespace

TEST(ColourControls, SetItemColorRepaintsOnlyForANewColour) {
    meshview::testing::EnsureApplication();
    CListBoxColorPickerST list;
    list.resize(200, 120);
    EXPECT_EQ(list.AddColorItem("Background Top", 0x3A3527), 0);
    EXPECT_EQ(list.AddColorItem("Selection", 0x00009D), 1);
    ASSERT_TRUE(list.SetItemSettingId(1, 5));
    list.show();
    // An item view paints its contents in its viewport, so the filter goes there and not on the
    // list itself.
    cPaintRecorder recorder(list.viewport());
    // The first paint after show must be over before the calls below, or it would be mistaken for
    // one that they caused.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !recorder.regions.empty(); }));

    EXPECT_EQ(list.SetItemColor(7, 0x0000FF), -1) << "no such item";
    EXPECT_EQ(list.SetItemColor(1, 0x00009D), -1) << "the colour it shows";
    // A sentinel: one pixel asked to repaint after the calls. Had they asked for a repaint of
    // the list, the paint would cover the whole list.
    recorder.regions.clear();
    const QRect sentinel(0, 0, 1, 1);
    // Qt merges pending updates into one paint event, so an unwanted repaint would show up as a
    // larger region here.
    list.viewport()->update(sentinel);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !recorder.regions.empty(); }));
    EXPECT_EQ(recorder.regions.front(), QRegion(sentinel));

    recorder.regions.clear();
    EXPECT_EQ(list.SetItemColor(1, 0x00FF00), 0);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !recorder.regions.empty(); }));
    EXPECT_EQ(recorder.regions.front(), QRegion(list.viewport()->rect()));
    const auto record = list.ItemRecord(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->colour, 0x00FF00u);
    // Changing the colour must not disturb the setting id given earlier.
    EXPECT_EQ(record->settingId, 5);
}

TEST(ColourControls, ItemsShowAFramedSwatchBeforeTheirText) {
    meshview::testing::EnsureApplication();
    CListBoxColorPickerST list;
    list.resize(200, 120);
    list.AddColorItem("Boundaries", 0x0000FF);  // red
    list.show();
    const QRect item = list.visualItemRect(list.item(0));
    const int h = item.height(), right = 4 * h / 3;
    // The samples below need this much room. At a height of 7 and a left edge of 0, right is 9:
    // the colour is read at 4 and 7, the frame at 2 and 8, all distinct.
    ASSERT_GT(h, 6);
    const QImage image = list.viewport()->grab().toImage();
    // Inside the frame the record's colour; the frame black, 2 pixels in from the item.
    EXPECT_EQ(image.pixelColor(item.left() + 4, item.top() + h / 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(right - 2, item.top() + h / 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(item.left() + 2, item.top() + h / 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(right - 1, item.top() + h / 2), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(right, item.top() + h / 2), QColor(Qt::black));
}

TEST(ColourControls, ItemsAreHighEnoughForTheirTextsDescenders) {
    meshview::testing::EnsureApplication();
    CListBoxColorPickerST list;
    list.resize(200, 120);
    list.AddColorItem("Background Top", 0x3A3527);
    list.AddColorItem("Object Back", 0xCC4444);
    list.show();
    const QFontMetrics metrics(list.font());
    for (int row = 0; row < list.count(); ++row) {
        // The text starts 2 pixels down; its line, below the baseline too, lies inside the item.
        const QRect item = list.visualItemRect(list.item(row));
        // QRect::bottom() is the last row inside, hence the 1 added. An item 20 high starting at 0
        // has bottom 19 and leaves 19 + 1 - 2 = 18 pixels for the text.
        EXPECT_GE(item.bottom() + 1 - (item.top() + 2), metrics.height()) << row;
    }
}

TEST(ColourControls, ColourButtonFaceIsItsColourInABlackFrame) {
    meshview::testing::EnsureApplication();
    CColorButton button;
    button.resize(60, 30);
    button.red = 68, button.green = 68, button.blue = 204;
    // Grabbing renders the button afresh, so the fields set directly above are picked up without
    // an update call.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 15), QColor(68, 68, 204));
    // The two opposite corners are black while (1, 1) already has the face colour, so the frame is
    // one pixel thick there.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(59, 29), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(68, 68, 204));
}
