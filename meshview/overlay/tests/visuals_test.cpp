// The frame, picture and text visuals, the tool tip, and drawing that goes on after a failure.
#include "overlay_fixture.h"

#include <QFontInfo>

#include "meshview/overlay/buttons.h"
#include "meshview/overlay/tooltip.h"

namespace overlay_test {
namespace {

// Opaque colours in QRgb order, alpha first, which is also how a pixel of the ARGB32 layer reads
// back. An untouched pixel of a fresh layer reads 0.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;

class VisualsTest : public OverlayTest {};

TEST_F(VisualsTest, FrameShapeFollowsSizeRadiusAndBorder) {
    struct Case {
        const char* what;
        int32_t width, height, radius;
        uint32_t border;
        bool borderVisible;
        stFrameShape want;
    };
    // The expected arc is twice the radius, or the difference between that and the side when the
    // side is no longer than it. With radius 5 a width of 8 gives 10 - 8 = 2, a width of 3 gives 7
    // and a width of 10 gives 0. An arc of 0 on either axis makes the shape a plain rectangle. A
    // visible one-pixel border first takes 1 off each side: 20 x 10 becomes 19 x 9, so the arc
    // height is 10 - 9 = 1.
    const Case cases[] = {
        {"8 wide, radius 5", 8, 20, 5, 2, true, {8, 20, 2, 10, true}},
        {"exactly 10 wide: a plain rectangle", 10, 20, 5, 2, true, {10, 20, 0, 10, false}},
        {"narrower than the radius", 3, 20, 5, 2, true, {3, 20, 7, 10, true}},
        {"one-pixel border lies inside", 20, 10, 5, 1, true, {19, 9, 10, 1, true}},
        {"hidden one-pixel border", 20, 10, 5, 1, false, {20, 10, 10, 0, false}},
        {"radius 0", 20, 20, 0, 2, true, {20, 20, 0, 0, false}},
    };
    for (const Case& c : cases) {
        auto* frame = new cV_Frame;
        frame->SetSize(c.width, c.height);
        frame->SetCorners(1, c.radius);
        frame->SetBorderWidth(c.border);
        frame->SetBorderVisible(c.borderVisible);
        const stFrameShape shape = frame->Shape();
        EXPECT_EQ(shape.width, c.want.width) << c.what;
        EXPECT_EQ(shape.height, c.want.height) << c.what;
        EXPECT_EQ(shape.arcWidth, c.want.arcWidth) << c.what;
        EXPECT_EQ(shape.arcHeight, c.want.arcHeight) << c.what;
        EXPECT_EQ(shape.rounded, c.want.rounded) << c.what;
        // Rounding was asked for in SetCorners, but a radius of 0 overrides the request.
        if (c.radius <= 0) {
            EXPECT_FALSE(frame->IsRounded()) << c.what;
        }
        frame->Release();
    }
}

TEST_F(VisualsTest, FramesDrawRoundedCornersOrPlainRectanglesWithAnInsetPen) {
    struct Case {
        const char* what;
        int32_t width, height;
        bool rounded, fill;
        uint32_t border;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    };
    // The points lie on both sides of an edge, such as 19 and 20 for a frame 20 wide. At 10 wide
    // the arc has no width, so the corner is filled although rounding is on; at 30 wide the corner
    // stays clear. The two-pixel border covers columns 0 and 1, and column 2 is empty because the
    // fill is off.
    const Case cases[] = {
        {"10 wide is filled to its corners",
         10,
         20,
         true,
         true,
         0,
         {{{0, 0}, kRed}, {{9, 19}, kRed}, {{10, 0}, 0}}},
        {"30 wide has round corners", 30, 20, true, true, 0, {{{0, 0}, 0}, {{15, 10}, kRed}}},
        {"a two-pixel border inside the edge",
         20,
         20,
         false,
         false,
         2,
         {{{0, 0}, kBlue}, {{1, 1}, kBlue}, {{2, 2}, 0}, {{19, 19}, kBlue}, {{20, 20}, 0}}},
        {"a one-pixel border on a 20 x 10 frame",
         20,
         10,
         false,
         true,
         1,
         {{{0, 0}, kBlue}, {{19, 9}, kBlue}, {{18, 8}, kRed}, {{20, 5}, 0}, {{5, 10}, 0}}},
    };
    for (const Case& c : cases) {
        // Each case needs its own layer, or pixels of the previous frame would show through. The
        // reference is good only until the next NewFrame, which replaces the layer.
        Layer& frame = NewFrame();
        auto* visual = new cV_Frame;
        visual->SetSize(c.width, c.height);
        visual->SetCorners(c.rounded, 5);
        visual->SetFillColor(kRed);
        visual->SetFillVisible(c.fill);
        visual->SetBorderColor(kBlue);
        visual->SetBorderWidth(c.border);
        // Width and visibility are separate settings, and a width above 0 does not show a hidden
        // border, so both are set.
        visual->SetBorderVisible(c.border != 0);
        visual->Draw(&frame.graphics, 0, 0, &view);
        for (const auto& [point, colour] : c.pixels)
            EXPECT_EQ(frame.At(point.x(), point.y()), colour)
                << c.what << " at " << point.x() << "," << point.y();
        visual->Release();
    }
}

TEST_F(VisualsTest, ABorderOfWidthZeroStaysHiddenUntilShownAgain) {
    auto* frame = new cC_Frame;
    frame->SetFillVisible(0);
    frame->SetBorderColor(kBlue);
    frame->SetCorners(0, 5);
    frame->SetMinSize(20, 20);
    frame->SetHorizontalAlignment(Alignment::Near);
    frame->SetVerticalAlignment(Alignment::Near);
    // Draws on a fresh layer and reads the left column halfway down the 20 x 20 frame. With the
    // fill hidden, the pixel is either the border colour or 0.
    auto leftEdge = [&] {
        Layer& layer = NewFrame();
        manager->DrawControlAt(frame, &layer.graphics, 0, 0);
        return layer.At(0, 10);
    };
    // No width has been set yet, so this pins the defaults: a visible border of 2.
    EXPECT_EQ(leftEdge(), kBlue);
    EXPECT_EQ(frame->GetBorderThickness(), 2);

    frame->SetBorderWidth(0);
    EXPECT_FALSE(frame->IsBorderVisible());
    EXPECT_EQ(leftEdge(), 0u);
    // A width of 0 switched visibility off, and a new width does not switch it on again. The
    // thickness already answers 3 while nothing is drawn, whereas hiding through SetBorderVisible
    // below makes it answer 0.
    frame->SetBorderWidth(3);
    EXPECT_FALSE(frame->IsBorderVisible());
    EXPECT_EQ(frame->GetBorderThickness(), 3);
    EXPECT_EQ(leftEdge(), 0u);
    frame->SetBorderVisible(1);
    EXPECT_EQ(leftEdge(), kBlue);
    frame->SetBorderVisible(0);
    EXPECT_EQ(frame->GetBorderThickness(), 0);
    frame->Release();
}

TEST_F(VisualsTest, TheToolTipStaysShownFromOneButtonToTheNextWithItsTexts) {
    auto* tip = new cVE_GlobalToolTip;
    tip->SetVerticalAlignment(Alignment::Near);
    tip->SetMargin(0, 60, 0, 0);
    auto* toolbar = Add(new cC_Toolbar);
    const std::wstring texts[][2] = {
        {L"Zoom All", L"Sets the view so all objects are visible"},
        {L"Rotate Mode", L"Enables mode when using left mouse button the scene can be rotated"},
    };
    // Three 20 x 20 buttons with spacing 2 from x = 168: 168..188, 190..210, 212..232.
    for (int i = 0; i < 3; ++i) {
        auto* button = MakeFacedButton(20, 20);
        if (i < 2) button->SetTexts(&texts[i][0], &texts[i][1]);
        button->SetSecondaryEffect(tip);
        toolbar->AddItem(button);
        button->Release();
    }
    // The tip is added after the toolbar, so it is drawn on top and its rectangle comes second in
    // the collector. The overlay's reference keeps `tip` usable once Add has dropped the
    // creator's.
    Add(tip);
    Draw();
    EXPECT_FALSE(tip->IsVisible());

    manager->OnMouseMove(175, 150, 0);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetTitleText()->GetText(), texts[0][0]);
    EXPECT_EQ(tip->GetDescriptionText()->GetText(), texts[0][1]);

    // The pointer goes straight from the first button to the second. Only the state after the
    // whole move is checked: the tip is visible and carries the second button's texts.
    manager->OnMouseMove(200, 150, 0);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetTitleText()->GetText(), texts[1][0]);
    EXPECT_EQ(tip->GetDescriptionText()->GetText(), texts[1][1]);
    NewFrame();
    Draw();
    // The tip became visible after the last draw, so it needs this new frame to get a rectangle.
    // Stopping on a wrong count protects the index below.
    ASSERT_EQ(layer->collector.rects.size(), 2u);
    const stLayoutRect shown = layer->collector.rects[1];
    EXPECT_EQ(shown.top, 60);
    // The sum of the edges may be one off because centring truncates: a width of 101 would run
    // from 149 to 250, which adds up to 399.
    EXPECT_NEAR(shown.left + shown.right, kWidth, 1);  // centred
    // Opaque fill, black one-pixel border.
    EXPECT_EQ(layer->At(shown.left + 4, shown.top + 4), 0xFFFAFAFAu);
    EXPECT_EQ(layer->At(shown.left + 8, shown.top), 0xFF000000u);

    // Without texts the lines are empty.
    manager->OnMouseMove(220, 150, 0);
    EXPECT_TRUE(tip->IsVisible());
    // The third button shares the tip but was given no texts, so entering it has to clear the
    // second button's lines.
    EXPECT_EQ(tip->GetTitleText()->GetText(), L"");
    EXPECT_EQ(tip->GetDescriptionText()->GetText(), L"");

    manager->OnMouseMove(20, 20, 0);
    EXPECT_FALSE(tip->IsVisible());
}

TEST_F(VisualsTest, TextsAreMeasuredInTheirFont) {
    auto* text = new cC_Text;
    // QFontInfo reports the font actually used, which confirms that the fontconfig file written in
    // main is in effect.
    EXPECT_EQ(QFontInfo(text->Font()).family(), "Liberation Sans");
    EXPECT_EQ(text->GetDesiredSize(nullptr, &view), (stLayoutSize{0, 0}));

    text->SetText(L"Triangles");
    const stLayoutSize regular = text->GetDesiredSize(nullptr, &view);
    EXPECT_GT(regular.width, 0);
    EXPECT_GT(regular.height, 0);
    // Each setter has to drop the cached measure, or the next call would answer the old size and
    // the comparison would fail. Only the direction of the change is checked, not exact font
    // metrics.
    text->SetFontStyle(kFontBold);
    EXPECT_GT(text->GetDesiredSize(nullptr, &view).width, regular.width);
    text->SetFontSize(20);
    EXPECT_GT(text->GetDesiredSize(nullptr, &view).height, regular.height);

    // The rendering hint is no reason to measure again, and it is the text's alone.
    text->SetRenderingHint(1);
    EXPECT_TRUE(text->IsMeasureValid());
    Layer& frame = NewFrame();
    // The painter's hint is set beforehand so that the check after Draw can tell whether the text
    // put the caller's state back.
    frame.painter.setRenderHint(QPainter::TextAntialiasing, true);
    text->SetForegroundColor(0xFF000000u);
    text->Draw(&frame.graphics, 200, 40, &view);
    EXPECT_EQ(frame.graphics.textRenderingHint, 0);
    EXPECT_TRUE(frame.painter.testRenderHint(QPainter::TextAntialiasing));
    // Counting painted pixels over the 200 x 40 area proves that text was drawn, so the restored
    // hints are not just the result of a Draw that did nothing.
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            inked += qAlpha(frame.At(x, y)) != 0;
    EXPECT_GT(inked, 0);
    text->Release();
}

TEST_F(VisualsTest, ATransparentTextIsMeasuredButNotDrawn) {
    auto* text = new cC_Text;
    text->SetText(L"Size");
    text->SetForegroundColor(0x00FFFFFFu);
    // A width above 0 rules out an empty text as the reason for the blank picture; what suppresses
    // the drawing is the alpha of 0.
    EXPECT_GT(text->GetDesiredSize(nullptr, &view).width, 0);
    Layer& frame = NewFrame();
    text->Draw(&frame.graphics, 200, 40, &view);
    // A new QImage has undefined contents, so it must be filled before it can stand for an
    // untouched layer.
    QImage empty(frame.image.size(), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_EQ(frame.image, empty);
    text->Release();
}

TEST_F(VisualsTest, DrawingGoesOnAfterAFailedCallAndRecordsIt) {
    auto* toolbar = Add(new cC_Toolbar);
    auto* button = MakeFacedButton(20, 20);
    toolbar->AddItem(button);
    button->Release();

    QPainter idle;  // never begun: every call on it fails
    RectLog collector;
    cGraphicsRecord broken{&idle, kStatusOk, &collector};
    manager->DrawOverlay(&broken);
    EXPECT_EQ(broken.lastStatus, kStatusWrongState);
    // The dirty rectangle is reported even though painting failed, so the control went through its
    // whole draw.
    EXPECT_EQ(collector.rects.size(), 1u);

    // The same controls now draw on a working painter. The status belongs to the graphics record,
    // so the earlier failure does not carry over, and the centred 20 x 20 button covers (200,
    // 150).
    Draw();
    EXPECT_EQ(layer->graphics.lastStatus, kStatusOk);
    EXPECT_EQ(qAlpha(layer->At(200, 150)), 255);
}

}  // namespace
}  // namespace overlay_test
