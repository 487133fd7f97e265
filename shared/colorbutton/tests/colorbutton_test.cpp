#include "colorbutton/colorbutton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include "testing/wait.h"

namespace {

const QColor kOlive(128, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);

QApplication& app() {
    static int argc = 1;
    static char arg0[] = "colorbutton_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

struct AppFirst {
    AppFirst() { app(); }
};

// The system colours as an image stores them (8 bits a channel).
QColor highlight() {
    return QColor(QGuiApplication::palette().color(QPalette::Light).rgb());
}
QColor shadow() {
    return QColor(QGuiApplication::palette().color(QPalette::Dark).rgb());
}

// An image of the given colours, row by row.
QImage imageOf(int width, std::initializer_list<QColor> colors) {
    const int height = static_cast<int>(colors.size()) / width;
    QImage image(width, height, QImage::Format_RGB32);
    int i = 0;
    for (const QColor& c : colors) {
        image.setPixelColor(i % width, i / width, c);
        ++i;
    }
    return image;
}

void mouse(QWidget* w, QEvent::Type type) {
    QMouseEvent e(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(ColorButton, CalcButtonLayoutTable) {
    using L = TButtonGlyph::Layout;
    const QRect client(2, 3, 100, 40);  // the result moves by its left and top
    const QSize glyph(16, 16), text(30, 13), none;
    struct Case {
        TButtonLayout layout;
        int margin, spacing;
        QSize glyph, text;
        QPoint glyphAt;
        QRect textAt;
    } cases[] = {
        // Margin and spacing -1: the free space (54 across, 11 down) in three.
        {blGlyphLeft, -1, -1, glyph, text, {18, 12}, {52, 14, 30, 13}},
        {blGlyphRight, -1, -1, glyph, text, {66, 12}, {18, 14, 30, 13}},
        {blGlyphTop, -1, -1, glyph, text, {42, 3}, {35, 22, 30, 13}},
        {blGlyphBottom, -1, -1, glyph, text, {42, 21}, {35, 5, 30, 13}},
        // Margin -1 only: what the spacing leaves, halved.
        {blGlyphLeft, -1, 4, glyph, text, {25, 12}, {45, 14, 30, 13}},
        {blGlyphRight, -1, 4, glyph, text, {59, 12}, {25, 14, 30, 13}},
        {blGlyphTop, -1, 4, glyph, text, {42, 4}, {35, 24, 30, 13}},
        {blGlyphBottom, -1, 4, glyph, text, {42, 20}, {35, 3, 30, 13}},
        // Spacing -1 only.
        {blGlyphLeft, 3, -1, glyph, text, {3, 12}, {44, 14, 30, 13}},
        {blGlyphRight, 3, -1, glyph, text, {81, 12}, {26, 14, 30, 13}},
        {blGlyphTop, 3, -1, glyph, text, {42, 3}, {35, 23, 30, 13}},
        {blGlyphBottom, 3, -1, glyph, text, {42, 21}, {35, 4, 30, 13}},
        // No caption: no spacing, the glyph centred.
        {blGlyphLeft, -1, 4, glyph, none, {42, 12}, {58, 20, 0, 0}},
        {blGlyphRight, -1, 4, glyph, none, {42, 12}, {42, 20, 0, 0}},
        {blGlyphTop, -1, 4, glyph, none, {42, 12}, {50, 28, 0, 0}},
        {blGlyphBottom, -1, 4, glyph, none, {42, 12}, {50, 12, 0, 0}},
        // No glyph: the caption centred.
        {blGlyphLeft, -1, -1, none, text, {35, 20}, {35, 14, 30, 13}},
        {blGlyphTop, -1, -1, none, text, {50, 14}, {35, 14, 30, 13}},
        // Given margin and spacing.
        {blGlyphLeft, 3, 4, glyph, text, {3, 12}, {23, 14, 30, 13}},
    };
    for (const Case& c : cases) {
        const L got =
            TButtonGlyph::CalcButtonLayout(client, c.glyph, c.text, c.layout, c.margin, c.spacing);
        EXPECT_EQ(got, (L{c.glyphAt + client.topLeft(), c.textAt.translated(client.topLeft())}))
            << c.layout << " margin " << c.margin << " spacing " << c.spacing << " glyph "
            << c.glyph.width() << " text " << c.text.width() << ": got glyph " << got.glyphPos.x()
            << "," << got.glyphPos.y() << " text " << got.textBounds.x() << ","
            << got.textBounds.y();
    }
    // Too little room: the free space is negative and div cuts toward zero (-26 div 3 = -8).
    EXPECT_EQ(TButtonGlyph::CalcButtonLayout({0, 0, 20, 40}, glyph, text, blGlyphLeft, -1, -1),
              (L{{-8, 12}, {0, 14, 30, 13}}));
}

TEST(ColorButton, SubImagesFromTheBitmapWidth) {
    AppFirst first;
    struct Case {
        int width, height, before, expected;
    } cases[] = {
        {18, 18, 3, 1}, {36, 18, 1, 2},
        {72, 18, 1, 4}, {90, 18, 2, 1},  // five would be too many: one
        {40, 18, 3, 3},                  // not a whole multiple: unchanged
    };
    for (const Case& c : cases) {
        TButtonGlyph glyph;
        glyph.SetNumGlyphs(c.before);
        QImage bitmap(c.width, c.height, QImage::Format_RGB32);
        bitmap.fill(kOlive);
        glyph.SetGlyph(bitmap);
        EXPECT_EQ(glyph.NumGlyphs(), c.expected) << c.width << "x" << c.height;
    }
    TColorButton button;
    button.setNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 4);
}

TEST(ColorButton, StateImagesAndDisabledPixels) {
    AppFirst first;
    const QColor face(10, 200, 30);
    // Two sub-images of 2 x 2 (up, disabled); the transparent colour is the bottom-left olive.
    TButtonGlyph two;
    two.SetGlyph(imageOf(4, {kRed, kRed, kWhite, kGrey,  //
                             kOlive, kRed, kOlive, kRed}));
    ASSERT_EQ(two.NumGlyphs(), 2);
    QImage up = two.StateImage(bsUp, face);
    EXPECT_EQ(up.pixelColor(0, 0), kRed);
    EXPECT_EQ(up.pixelColor(0, 1), face);  // transparent colour shows the face
    QImage disabled = two.StateImage(bsDisabled, face);
    EXPECT_EQ(disabled.pixelColor(0, 0), highlight());  // white
    EXPECT_EQ(disabled.pixelColor(1, 0), shadow());     // grey
    EXPECT_EQ(disabled.pixelColor(0, 1), face);
    EXPECT_EQ(disabled.pixelColor(1, 1), kRed);
    EXPECT_EQ(two.StateImage(bsDown, face), up);  // fewer than three sub-images
    QImage exclusive = two.StateImage(bsExclusive, face);
    EXPECT_EQ(exclusive.pixelColor(0, 1).alpha(), 0);  // drawn transparently
    EXPECT_EQ(exclusive.pixelColor(0, 0), kRed);

    // One sub-image: embossed, highlight one pixel right and down, shadow in place; white and the
    // transparent colour are background.
    TButtonGlyph one;
    one.SetGlyph(imageOf(3, {kRed, kOlive, kOlive,    //
                             kOlive, kWhite, kOlive,  //
                             kOlive, kOlive, kOlive}));
    ASSERT_EQ(one.NumGlyphs(), 1);
    QImage embossed = one.StateImage(bsDisabled, face);
    EXPECT_EQ(embossed.pixelColor(0, 0), shadow());
    EXPECT_EQ(embossed.pixelColor(1, 1), highlight());
    EXPECT_EQ(embossed.pixelColor(2, 2), face);
    EXPECT_EQ(embossed.pixelColor(2, 0), face);
}

// The shades a drawing program leaves next to the transparent colour (a soft shadow drawn on
// magenta) show the face like the transparent colour itself; colours of the picture stay.
TEST(ColorButton, ShadesOfTheTransparentColourShowTheFace) {
    AppFirst first;
    const QColor face(198, 231, 247);
    const QColor magenta(255, 0, 255);
    struct Case {
        QColor pixel;
        bool transparent;
    };
    for (const Case& c : {Case{magenta, true}, Case{QColor(243, 4, 243), true},
                          Case{QColor(231, 24, 255), true}, Case{QColor(230, 0, 255), false},
                          Case{QColor(64, 64, 64), false}, Case{QColor(243, 243, 243), false}}) {
        SCOPED_TRACE(c.pixel.name().toStdString());
        TButtonGlyph glyph;
        glyph.SetGlyph(imageOf(2, {c.pixel, kRed,  //
                                   magenta, kRed}));
        ASSERT_EQ(glyph.TransparentColor(), magenta);
        const QColor expected = c.transparent ? face : c.pixel;
        EXPECT_EQ(glyph.StateImage(bsUp, face).pixelColor(0, 0), expected);
        EXPECT_EQ(glyph.StateImage(bsExclusive, face).pixelColor(0, 0).alpha(),
                  c.transparent ? 0 : 255);
        // Embossed, a shade is background like the transparent colour.
        EXPECT_EQ(glyph.StateImage(bsDisabled, face).pixelColor(0, 0),
                  c.transparent ? face : shadow());
    }
}

// A glyph higher than the face is drawn inside the button's edge: the edge's lines show whole
// above and below it, focused or not.
TEST(ColorButton, AHighGlyphLeavesTheEdgeWhole) {
    AppFirst first;
    QWidget form;
    form.resize(200, 80);
    auto* plain = new TColorButton(&form);
    auto* withGlyph = new TColorButton(&form);
    QImage high(26, 26, QImage::Format_RGB32);
    high.fill(QColor(20, 20, 160));
    high.setPixelColor(0, 25, kOlive);
    for (TColorButton* button : {plain, withGlyph}) {
        button->setText("Close");
        button->setColor(QColor(247, 231, 198));
    }
    withGlyph->setGlyph(high);
    plain->setGeometry(10, 10, 80, 24);
    withGlyph->setGeometry(100, 10, 80, 24);
    form.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return withGlyph->isVisible(); }));
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused);
        if (focused) {
            plain->SetButtonStyle(true);
            withGlyph->SetButtonStyle(true);
        }
        const QImage a = plain->grab().toImage();
        const QImage b = withGlyph->grab().toImage();
        for (int y : {0, 1, a.height() - 2, a.height() - 1})
            for (int x = 0; x < a.width(); ++x)
                ASSERT_EQ(a.pixelColor(x, y), b.pixelColor(x, y)) << x << "," << y;
        for (int x : {0, 1, a.width() - 2, a.width() - 1})
            for (int y = 0; y < a.height(); ++y)
                ASSERT_EQ(a.pixelColor(x, y), b.pixelColor(x, y)) << x << "," << y;
    }
}

TEST(ColorButton, GlyphListsReuseSlotsAndTheCacheLivesWithTheGlyphs) {
    AppFirst first;
    TGlyphList list(2, 2);
    QImage image = imageOf(2, {kRed, kRed, kRed, kRed});
    EXPECT_EQ(list.Add(image), 0);
    EXPECT_EQ(list.Add(image), 1);
    list.Delete(0);
    list.Delete(0);  // a free slot is not freed twice
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Add(image), 0);  // the freed slot is taken again
    EXPECT_EQ(list.slotCount(), 2);
    EXPECT_EQ(list.AddMasked(image, kRed), 2);
    EXPECT_EQ(list.image(2).pixelColor(0, 0).alpha(), 0);

    EXPECT_EQ(TGlyphCache::current(), nullptr);
    {
        TButtonGlyph a, b;
        a.SetGlyph(imageOf(2, {kRed, kRed, kOlive, kOlive}));
        b.SetGlyph(imageOf(2, {kRed, kWhite, kOlive, kOlive}));
        a.CreateButtonGlyph(bsUp, kWhite);
        b.CreateButtonGlyph(bsUp, kWhite);
        ASSERT_NE(TGlyphCache::current(), nullptr);
        EXPECT_EQ(TGlyphCache::current()->listCount(), 1u);  // one list per size, shared
        a.Invalidate();
        EXPECT_EQ(TGlyphCache::current()->listCount(), 1u);  // b still uses it
        b.Invalidate();
        EXPECT_TRUE(TGlyphCache::current()->Empty());
    }
    EXPECT_EQ(TGlyphCache::current(), nullptr);
}

TEST(ColorButton, KindsAndTheColourMakeItCustom) {
    AppFirst first;
    TColorButton button;
    EXPECT_EQ(button.Kind(), bkCustom);
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.Spacing(), 4);
    button.setKind(bkOK);
    EXPECT_EQ(button.Kind(), bkOK);
    EXPECT_EQ(button.text(), "OK");
    EXPECT_TRUE(button.isDefault());
    EXPECT_EQ(button.ModalResult(), 1);
    EXPECT_EQ(button.NumGlyphs(), 2);
    EXPECT_FALSE(button.Glyph().isNull());

    const QColor face(0, 0, 255);
    button.setColor(face);
    EXPECT_EQ(button.Kind(), bkCustom);  // the glyph counts as set by hand now
    const QImage up = button.glyph().StateImage(bsUp, face);
    EXPECT_EQ(up.pixelColor(0, up.height() - 1), face);  // rebuilt in the new colour

    button.setKind(bkNo);
    EXPECT_TRUE(button.Cancel());
    EXPECT_EQ(button.Kind(), bkNo);
    button.setModalResult(0);
    EXPECT_EQ(button.Kind(), bkCustom);
    button.setMargin(-5);  // only -1 or more
    EXPECT_EQ(button.Margin(), -1);
}

TEST(ColorButton, PaintsItsFaceColourAndDisabledCaption) {
    AppFirst first;
    QWidget form;
    form.resize(200, 80);
    auto* button = new TColorButton(&form);
    button->setGeometry(10, 10, 120, 40);
    button->setColor(QColor(250, 0, 0));
    button->setText("Accept");
    form.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return button->isVisible(); }));
    QImage shot = button->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 20), QColor(250, 0, 0));  // the face, inside the raised edge
    EXPECT_NE(shot.pixelColor(0, 20), QColor(250, 0, 0));  // the edge
    button->setEnabled(false);
    shot = button->grab().toImage();
    int greys = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            greys += shot.pixelColor(x, y) == kGrey;
    EXPECT_GT(greys, 5);  // the grey caption of a disabled button
}

// At the width a layout gives it, a button shows its whole caption and glyph inside the dotted
// focus rectangle, whatever the desktop's font.
TEST(ColorButton, SizeHintHoldsCaptionAndGlyphClearOfTheFocusRectangle) {
    AppFirst first;
    const QImage glyph = TColorButton::StockGlyph(bkOK);
    struct Case {
        QString caption;
        bool withGlyph;
        TButtonLayout layout;
    };
    for (const Case& c :
         {Case{"Remove just one", false, blGlyphLeft}, Case{"Remove All 12345", true, blGlyphLeft},
          Case{"OK", true, blGlyphRight}, Case{"Übernehmen und schließen", true, blGlyphTop}}) {
        SCOPED_TRACE(c.caption.toStdString());
        TColorButton button;
        button.setText(c.caption);
        if (c.withGlyph) {
            button.setGlyph(glyph);
            button.setNumGlyphs(2);
        }
        button.setLayout(c.layout);
        const int width = button.sizeHint().width();
        // The client rectangle of a focused button, as it paints itself.
        const QRect client(4, 4, width - 8, button.sizeHint().height() - 8);
        const QSize text(button.fontMetrics().horizontalAdvance(c.caption),
                         button.fontMetrics().height());
        const QSize glyphSize = c.withGlyph ? QSize(glyph.width() / 2, glyph.height()) : QSize();
        const auto placed =
            TButtonGlyph::CalcButtonLayout(client, glyphSize, text, c.layout, -1, button.Spacing());
        // The dotted rectangle runs 4 pixels in from either side; a pixel of room beside it.
        EXPECT_GT(placed.textBounds.left(), 5);
        EXPECT_LT(placed.textBounds.right(), width - 6);
        if (c.withGlyph) {
            EXPECT_GT(placed.glyphPos.x(), 5);
            EXPECT_LT(placed.glyphPos.x() + glyphSize.width() - 1, width - 6);
        }
    }
}

TEST(ColorButton, DoubleClickIsTwoClicks) {
    AppFirst first;
    TColorButton button;
    button.resize(80, 30);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    mouse(&button, QEvent::MouseButtonPress);
    mouse(&button, QEvent::MouseButtonRelease);
    mouse(&button, QEvent::MouseButtonDblClick);
    mouse(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(ColorButton, CloseAndHelpKindsAndModalResults) {
    AppFirst first;
    // bkClose closes its form instead of clicking.
    QWidget form;
    auto* close = new TColorButton(&form);
    close->setKind(bkClose);
    close->resize(80, 30);
    form.show();
    QSignalSpy closeClicks(close, &QAbstractButton::clicked);
    mouse(close, QEvent::MouseButtonPress);
    mouse(close, QEvent::MouseButtonRelease);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(closeClicks.count(), 0);

    // bkHelp: the help of the nearest control up the chain that has a help context.
    QWidget outer;
    outer.setProperty(TColorButton::HelpContextProperty, 42);
    QWidget* inner = new QWidget(&outer);
    auto* help = new TColorButton(inner);
    help->setKind(bkHelp);
    QWidget* asked = nullptr;
    int context = 0;
    TColorButton::SetApplicationHelp([&](QWidget* control, int c) {
        asked = control;
        context = c;
    });
    QSignalSpy helpClicks(help, &QAbstractButton::clicked);
    help->Click();
    EXPECT_EQ(asked, &outer);
    EXPECT_EQ(context, 42);
    EXPECT_EQ(helpClicks.count(), 0);
    outer.setProperty(TColorButton::HelpContextProperty, QVariant());
    help->Click();  // nothing has a help context: an ordinary click
    EXPECT_EQ(helpClicks.count(), 1);
    TColorButton::SetApplicationHelp(nullptr);

    // A stock kind's modal result ends its dialog; Escape clicks the cancel button.
    for (auto [kind, expected] : {std::pair{bkOK, 1}, std::pair{bkCancel, 2}}) {
        QDialog dialog;
        auto* ok = new TColorButton(&dialog);
        ok->setKind(bkOK);
        auto* cancel = new TColorButton(&dialog);
        cancel->setKind(bkCancel);
        cancel->move(0, 40);
        QTimer::singleShot(0, &dialog, [&, kind = kind] {
            if (kind == bkOK)
                ok->Click();
            else
                cancel->Click();
        });
        EXPECT_EQ(dialog.exec(), expected);
    }
}
