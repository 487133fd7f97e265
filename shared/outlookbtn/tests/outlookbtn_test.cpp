/*
 * Checks how a TOutlookBtn paints and how it answers the mouse by comparing rendered pixels with
 * exact colours. A Fixture puts one button on a parent whose palette sets a different colour for
 * every role it names, so a pixel tells what painted it. The tests set style, picture and caption,
 * send made-up enter, leave and mouse events straight to the button, and then take a shot. The
 * shot is cut from the parent, so the parent's colour appears wherever the button paints nothing.
 */
#include "outlookbtn/outlookbtn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {

// These colours must stay distinct from one another, because the tests tell parent, frame, face
// and picture apart by exact equality.
const QColor kParent(255, 0, 255);
const QColor kLight(250, 250, 250);
const QColor kDark(60, 60, 60);
const QColor kFace(200, 180, 160);
const QColor kRed(255, 0, 0);
const QColor kKey(0, 200, 0);  // the picture's transparent colour (its bottom-left pixel)

// The application is made on the first call and shared by all later ones. QApplication keeps a
// reference to argc and uses argv for its whole life, so both are static. The instance is not
// deleted, which keeps it out of the destruction of statics at exit.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "outlookbtn_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A 10 x 10 picture: transparent-colour border of 2 pixels around a red 6 x 6 block.
QImage picture() {
    // RGB32 carries no alpha, so whatever turns transparent does so by its colour alone.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(kKey);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            image.setPixelColor(x, y, kRed);
    return image;
}

// Members are constructed in the order of their declaration, so a member of this type placed ahead
// of a widget creates the application in time.
struct AppFirst {
    AppFirst() { app(); }
};

// A 60 x 60 parent with the button at (10, 10). At its default 30 x 30, or at the 40 x 40 some
// tests choose, the button lies wholly inside the parent, so a shot is not cut off at an edge.
struct Fixture {
    Fixture() {
        parent.resize(60, 60);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, kParent);
        pal.setColor(QPalette::Light, kLight);
        pal.setColor(QPalette::Dark, kDark);
        pal.setColor(QPalette::Button, kFace);
        pal.setColor(QPalette::ButtonText, Qt::black);
        // Differs from ButtonText, so the search for blue finds a caption drawn with WindowText
        // and not one drawn with ButtonText.
        pal.setColor(QPalette::WindowText, Qt::blue);
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        // The parent owns the button and deletes it, so the fixture needs no destructor.
        button = new TOutlookBtn(&parent);
        button->move(10, 10);
        parent.show();
    }
    // Pending events are handled first, then the parent is rendered with its child and cut to the
    // button. Pixel (0, 0) of the image is the button's top-left corner, which is (10, 10) in the
    // parent.
    QImage shot() {
        QApplication::processEvents();
        return parent.grab(button->geometry()).toImage();
    }
    void enter() {
        QEnterEvent e(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &e);
    }
    void leave() {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
    // A mouse event carries the buttons held after it: the pressed one for a press, none for a
    // release. The position is in button coordinates and may lie outside the button, which is how
    // a release elsewhere is played.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton which = Qt::LeftButton) {
        Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(which) : Qt::MouseButtons();
        QMouseEvent e(type, QPointF(pos), button->mapToGlobal(QPointF(pos)), which, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    AppFirst appFirst;  // the application must exist before the first widget
    QWidget parent;
    TOutlookBtn* button = nullptr;
};

// Asks for an exact match, so blended pixels at the edge of a letter do not count. The right and
// bottom of a QRect are inclusive, hence the <= in both loops; an empty area gives false.
bool hasColour(const QImage& image, QRect area, QColor colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

TEST(OutlookBtn, Defaults) {
    Fixture f;
    EXPECT_EQ(f.button->size(), QSize(30, 30));
    EXPECT_EQ(f.button->style(), TOutlookBtn::bsNormal);
    EXPECT_FALSE(f.button->pushed());
    EXPECT_TRUE(f.button->caption().isEmpty());
    // Fifty characters must be at least the limit for this check to hold; the caption is cut to
    // the limit, not refused.
    f.button->setCaption(QString(50, 'x'));
    EXPECT_EQ(f.button->caption().size(), TOutlookBtn::MaxCaptionLength);
}

TEST(OutlookBtn, PictureCentredWithTransparentColour) {
    Fixture f;
    f.button->setStyle(TOutlookBtn::bsNone);
    f.button->setBitmap(picture());
    EXPECT_EQ(f.button->transparentColor(), kKey);
    QImage img = f.shot();
    // (30 - 10) / 2 = 10 on both axes.
    EXPECT_EQ(f.button->bitmapRect(), QRect(10, 10, 10, 10));
    // The red block covers 2 to 7 in the picture, so 12 to 17 on the button; these two are its
    // opposite corners.
    EXPECT_EQ(img.pixelColor(12, 12), kRed);
    EXPECT_EQ(img.pixelColor(17, 17), kRed);
    // Transparent-colour pixels and everything outside the picture show the parent.
    EXPECT_EQ(img.pixelColor(10, 10), kParent);
    EXPECT_EQ(img.pixelColor(19, 19), kParent);
    EXPECT_EQ(img.pixelColor(0, 0), kParent);
    EXPECT_FALSE(hasColour(img, img.rect(), kKey));
}

// Where an icon is wanted the picture loses its transparent colour, and only that.
TEST(OutlookBtn, TransparentBitmapForIcons) {
    const QImage icon = TOutlookBtn::TransparentBitmap(picture());
    ASSERT_EQ(icon.size(), picture().size());
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(icon.width() - 1, icon.height() - 1).alpha(), 0);
    // QColor equality includes alpha, so this also checks that the red stayed fully opaque.
    EXPECT_EQ(icon.pixelColor(2, 2), kRed);
    EXPECT_TRUE(TOutlookBtn::TransparentBitmap(QImage()).isNull());
}

// A picture drawn on magenta leaves a soft edge of magenta shades around its dark outline: on the
// button the edge keeps its own colour and no shade of magenta shows.
TEST(OutlookBtn, SoftEdgeShowsNoShadeOfTheTransparentColour) {
    Fixture f;
    QPalette pal = f.parent.palette();
    // The channels of this grey differ by 212 - 200 = 12 at most, which is where the limit in the
    // pixel check below comes from.
    pal.setColor(QPalette::Window, QColor(212, 208, 200));
    f.parent.setPalette(pal);
    f.button->setStyle(TOutlookBtn::bsNone);
    QImage edged(10, 10, QImage::Format_RGB32);
    edged.fill(QColor(255, 0, 255));
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            edged.setPixelColor(x, y, kDark);
    // The soft edge: shades between the outline and the magenta, nearer to either.
    const QColor shades[] = {{208, 43, 208}, {246, 6, 246}, {193, 46, 193}, {247, 5, 239}};
    // The shades run along the row above the block and the column to its right, six pixels each.
    // The column starts one shade later, so the two sides are not the same.
    for (int i = 0; i < 6; ++i) {
        edged.setPixelColor(2 + i, 1, shades[i % 4]);
        edged.setPixelColor(8, 2 + i, shades[(i + 1) % 4]);
    }
    f.button->setBitmap(edged);
    const QImage shot = f.shot();
    // Every pixel is the grey face, the grey outline or a mix of both: no magenta, nor the
    // green that is left where magenta is taken out of a grey.
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The widest gap between two channels measures how far a pixel is from grey. The face
            // gives 12 and passes, the outline gives 0, and an untreated shade such as (208, 43,
            // 208) gives 165 and is counted.
            coloured += std::max({std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()),
                                  std::abs(c.red() - c.blue())}) > 12;
        }
    EXPECT_EQ(coloured, 0);
    // The outline and the button's face as they were.
    EXPECT_EQ(shot.pixelColor(12, 12), kDark);
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(212, 208, 200));
}

TEST(OutlookBtn, PushMovesPictureAndCaptionOnePixel) {
    Fixture f;
    f.button->resize(40, 40);
    f.button->setStyle(TOutlookBtn::bsNone);
    f.button->setBitmap(picture());
    f.button->setCaption("Ab");
    QImage up = f.shot();
    const QRect pic = f.button->bitmapRect();
    // With a caption the picture moves up so that both are centred together.
    const int th = QFontMetrics(f.button->font()).height();
    // With a font height of 17, for example, this is (40 - 10 - 17) / 2 = 6. The gap between
    // picture and caption does not enter the sum.
    EXPECT_EQ(pic.top(), (40 - 10 - th) / 2);
    EXPECT_EQ(up.pixelColor(pic.left() + 2, pic.top() + 2), kRed);

    f.mouse(QEvent::MouseButtonPress, QPoint(20, 20));
    EXPECT_TRUE(f.button->pushed());
    QImage down = f.shot();
    // This was the first red pixel. After the shift the picture's transparent border lies on it,
    // so the parent shows through.
    EXPECT_EQ(down.pixelColor(pic.left() + 2, pic.top() + 2), kParent);
    EXPECT_EQ(down.pixelColor(pic.left() + 3, pic.top() + 3), kRed);
    // The far corner of the block, offset 7 before, is now at offset 8.
    EXPECT_EQ(down.pixelColor(pic.left() + 8, pic.top() + 8), kRed);
    // The caption, 3 pixels under the picture, moved down as well: its first inked row is lower.
    auto firstTextRow = [&](const QImage& img) {
        // The search starts just under the unpushed picture. The pushed picture reaches one row
        // into it, but holds no blue and cannot be taken for text.
        for (int y = pic.bottom() + 1; y < img.height(); ++y)
            if (hasColour(img, QRect(0, y, img.width(), 1), Qt::blue)) return y;
        return -1;
    };
    // At least, not exactly, because the ink of a letter may begin below the top of its line. A
    // caption that was not found gives -1 and stops the test here.
    ASSERT_GE(firstTextRow(up), pic.bottom() + 1 + 3);
    EXPECT_EQ(firstTextRow(down), firstTextRow(up) + 1);

    f.mouse(QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_FALSE(f.button->pushed());
    // The whole image is compared, so nothing of the pushed look may remain after the release.
    EXPECT_EQ(f.shot(), up);
}

TEST(OutlookBtn, CaptionWithoutPictureIsVerticallyCentred) {
    Fixture f;
    f.button->resize(40, 40);
    f.button->setStyle(TOutlookBtn::bsNone);
    f.button->setCaption("WW");
    QImage img = f.shot();
    const int th = QFontMetrics(f.button->font()).height();
    // With a font height of 17 the line takes rows 11 to 27, leaving 11 rows above and 12 below,
    // in which no blue may appear.
    const int top = (40 - th) / 2;
    EXPECT_TRUE(hasColour(img, QRect(0, top, 40, th), Qt::blue));
    EXPECT_FALSE(hasColour(img, QRect(0, 0, 40, top), Qt::blue));
    EXPECT_FALSE(hasColour(img, QRect(0, top + th, 40, 40 - top - th), Qt::blue));
}

TEST(OutlookBtn, CheckedChangesOnlyTheCaptionBackground) {
    Fixture f;
    f.button->resize(40, 40);
    f.button->setBitmap(picture());
    f.button->setCaption("Ab");
    QImage plain = f.shot();
    f.button->setChecked(true);
    QImage checked = f.shot();
    const int th = QFontMetrics(f.button->font()).height();
    // bottom() is the picture's last row, so + 1 is the first row under it and + 4 leaves the gap
    // of 3 pixels.
    const QRect captionRect(0, f.button->bitmapRect().bottom() + 4, 40, th);
    // Without this flag the test would also pass if setChecked painted nothing at all.
    bool anyDifference = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (plain.pixelColor(x, y) != checked.pixelColor(x, y)) {
                anyDifference = true;
                EXPECT_TRUE(captionRect.contains(x, y)) << x << "," << y;
            }
    EXPECT_TRUE(anyDifference);
    EXPECT_TRUE(hasColour(checked, captionRect, kFace));
}

// Style x state -> colour of the top-left and bottom-right frame pixels (parent: no frame), and
// whether the face is filled.
TEST(OutlookBtn, FrameTable) {
    enum State { Idle, Hover, Pushed };
    struct Case {
        TOutlookBtn::BStyle style;
        State state;
        QColor topLeft, bottomRight;
        bool faceFilled;
    };
    const Case cases[] = {
        {TOutlookBtn::bsNone, Idle, kParent, kParent, false},
        {TOutlookBtn::bsNone, Hover, kParent, kParent, false},
        {TOutlookBtn::bsNone, Pushed, kParent, kParent, false},
        {TOutlookBtn::bsNormal, Idle, kLight, kDark, false},
        {TOutlookBtn::bsNormal, Hover, kLight, kDark, false},
        {TOutlookBtn::bsNormal, Pushed, kDark, kLight, false},
        {TOutlookBtn::bsMSOffice, Idle, kParent, kParent, false},
        {TOutlookBtn::bsMSOffice, Hover, kLight, kDark, false},
        {TOutlookBtn::bsMSOffice, Pushed, kDark, kLight, false},
        {TOutlookBtn::bsOutlook, Idle, kParent, kParent, false},
        {TOutlookBtn::bsOutlook, Hover, kLight, kDark, true},
        {TOutlookBtn::bsOutlook, Pushed, kDark, kLight, true},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no hover or press carries over from the case
        // before.
        Fixture f;
        f.button->setStyle(c.style);
        // A pushed button is entered first, as with a real mouse, which has to be over the button
        // to press it.
        if (c.state != Idle) f.enter();
        if (c.state == Pushed) f.mouse(QEvent::MouseButtonPress, QPoint(15, 15));
        QImage img = f.shot();
        SCOPED_TRACE(testing::Message() << "style " << c.style << " state " << c.state);
        EXPECT_EQ(img.pixelColor(0, 0), c.topLeft);
        // 29 is the last pixel of the default 30 x 30 size.
        EXPECT_EQ(img.pixelColor(29, 29), c.bottomRight);
        // The centre is free to show the face because the button has neither picture nor caption
        // here.
        EXPECT_EQ(img.pixelColor(15, 15), c.faceFilled ? kFace : kParent);
    }
}

TEST(OutlookBtn, HoverFrameGoesWhenTheMouseLeaves) {
    Fixture f;
    f.button->setStyle(TOutlookBtn::bsMSOffice);
    f.enter();
    // This style has no frame when idle, so a light corner proves that the enter event took effect
    // before leaving is tested.
    EXPECT_EQ(f.shot().pixelColor(0, 0), kLight);
    f.leave();
    EXPECT_FALSE(f.button->mouseOver());
    EXPECT_EQ(f.shot().pixelColor(0, 0), kParent);
}

TEST(OutlookBtn, ClickOnlyWhenReleasedOverTheButton) {
    Fixture f;
    QSignalSpy clicks(f.button, &TOutlookBtn::clicked);
    QSignalSpy presses(f.button, &TOutlookBtn::mousePressed);
    f.mouse(QEvent::MouseButtonPress, QPoint(5, 5));
    f.mouse(QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    // No enter event was sent; the press and release inside the button are enough to set this.
    EXPECT_TRUE(f.button->mouseOver());

    f.mouse(QEvent::MouseButtonPress, QPoint(5, 5));
    // (50, 50) lies outside the 30 x 30 button, so the press is undone without a click.
    f.mouse(QEvent::MouseButtonRelease, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(f.button->mouseOver());
    EXPECT_FALSE(f.button->pushed());

    // A right press is reported but neither pushes nor clicks.
    f.mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(f.button->pushed());
    f.mouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1);
    // Two left presses and the right one.
    EXPECT_EQ(presses.count(), 3);
}
