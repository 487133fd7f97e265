/*
 * Paints three kinds of visual, a frame, a picture and a text, through the QPainter that the
 * graphics record hands out. Pictures and texts also report a size, which GetSize works out once
 * and keeps until a setter invalidates it. Setters therefore have to invalidate whenever a change
 * can alter the size, while colours need not. The frame derives its geometry afresh in Shape on
 * every drawing.
 */
#include "meshview/overlay/visuals.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace meshview {

namespace {

bool HasAlpha(uint32_t argb) {
    // The alpha is the top byte: 0x80808080 gives 0x80 and counts as visible, 0x00FFFFFF gives 0
    // and does not.
    return (argb >> 24) != 0;
}

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// Four 90-degree arcs of the given extents in the box, clockwise from the top-left corner
// (angles count clockwise on the screen, so they are negated for the painter).
QPainterPath RoundedFigure(const QRectF& box, double arcWidth, double arcHeight) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const double right = box.right() - arcWidth;
    const double bottom = box.bottom() - arcHeight;
    // Moving to the start of the first arc keeps a line from the origin out of the path. Later
    // arcTo calls join each arc to the one before with a straight line, which forms the sides. The
    // extents are whole diameters, so 10 gives a corner radius of 5.
    path.arcMoveTo(QRectF(box.left(), box.top(), arcWidth, arcHeight), 180);
    path.arcTo(QRectF(box.left(), box.top(), arcWidth, arcHeight), 180, -90);
    path.arcTo(QRectF(right, box.top(), arcWidth, arcHeight), 90, -90);
    path.arcTo(QRectF(right, bottom, arcWidth, arcHeight), 0, -90);
    path.arcTo(QRectF(box.left(), bottom, arcWidth, arcHeight), 270, -90);
    path.closeSubpath();
    return path;
}

}  // namespace

// The foreground colours the outline and the background the fill. Both start translucent, with
// alphas 0xD4 and 0x80.
cV_Frame::cV_Frame() {
    foreground_ = 0xD4FFFFFFu;
    background_ = 0x80808080u;
}

void* cV_Frame::QueryInterface(const stGUID& id) {
    if (id == IID_IV_Frame) return static_cast<IV_Frame*>(this);
    return nullptr;
}

void cV_Frame::SetCorners(int rounded, int32_t radius) {
    radius_ = radius;
    // A radius of zero or less means square corners whatever the flag says.
    rounded_ = radius > 0 && rounded != 0;
}

void cV_Frame::SetBorderWidth(uint32_t width) {
    if (width == borderWidth_) return;
    borderWidth_ = width;
    // Width 0 also hides the border; a non-zero width leaves the visibility as it is.
    if (width == 0) borderVisible_ = 0;
}

void cV_Frame::SetFillColor(uint32_t argb) {
    SetBackgroundColor(argb);
    SetFillVisible(1);
}

stFrameShape cV_Frame::Shape() const {
    stFrameShape shape{size_.width, size_.height};
    // A one-pixel outline is drawn on the last row and column, not beyond them.
    if (borderVisible_ && borderWidth_ == 1) {
        shape.width -= 1;
        shape.height -= 1;
    }
    const int32_t diameter = 2 * radius_;
    // With radius 5 the diameter is 10: a width of 100 gives arcs 10 wide, and a width of 10 gives
    // 10 - 10 = 0, which turns rounding off below.
    shape.arcWidth = shape.width > diameter ? diameter : diameter - shape.width;
    shape.arcHeight = shape.height > diameter ? diameter : diameter - shape.height;
    shape.rounded = rounded_ && shape.arcWidth > 0 && shape.arcHeight > 0;
    return shape;
}

void cV_Frame::Draw(cGraphicsRecord* graphics, int32_t width, int32_t height, IOverlayView* view) {
    if (!fillVisible_ && !borderVisible_) return;
    if (!HasAlpha(foreground_) && !HasAlpha(background_)) return;
    QPainter* painter = graphics->Painter();
    if (!painter) return;

    const stFrameShape shape = Shape();
    const bool outline = borderVisible_ && borderWidth_ != 0;
    const double penWidth = borderWidth_;
    // The pen lies inside the shape: its centre line runs half its width inside the edge. For
    // a one-pixel pen that is the last row and column of the full size.
    const double inset = penWidth / 2;
    // For a size of 100 x 50 and a pen of 3 the box starts at 1.5 and measures 97 x 47, so the
    // stroke covers 0 to 3 at the left and 97 to 100 at the right.
    const QRectF outlineBox(inset, inset, size_.width - penWidth, size_.height - penWidth);
    QPen pen(QColor::fromRgba(foreground_), penWidth);
    const QBrush brush(QColor::fromRgba(background_));
    const QRectF box(0, 0, shape.width, shape.height);

    painter->save();
    if (!shape.rounded) {
        // The fill goes first, so that the outline is painted over its edge.
        if (fillVisible_) painter->fillRect(box, brush);
        if (outline) {
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(outlineBox);
        }
    } else {
        // The painter's mode is changed only if one of the two modes smooths and the other does
        // not; restore() at the end undoes the change.
        if (IsSmoothingMode(smoothingMode_) != IsSmoothingMode(CurrentSmoothingMode(*painter)))
            meshview::SetSmoothingMode(*painter, smoothingMode_);
        if (fillVisible_)
            painter->fillPath(RoundedFigure(box, shape.arcWidth, shape.arcHeight), brush);
        if (outline) {
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // The centre line's corners are smaller by the inset on each side.
            const double shrink = borderWidth_ == 1 ? 0 : penWidth;
            // A one-pixel pen keeps the arcs as they are, because outlineBox then has the reduced
            // size Shape computed them for. A pen of 3 turns arcs of 10 into 7, and the maximum
            // keeps thin arcs from going negative.
            painter->drawPath(RoundedFigure(outlineBox, std::max(0.0, shape.arcWidth - shrink),
                                            std::max(0.0, shape.arcHeight - shrink)));
        }
    }
    painter->restore();
}

cV_Image::~cV_Image() {
    if (owned_) delete picture_;
}

void* cV_Image::QueryInterface(const stGUID& id) {
    if (id == IID_IScreenVisual) return static_cast<IScreenVisual*>(this);
    if (id == IID_IV_Image) return static_cast<IV_Image*>(this);
    return nullptr;
}

void cV_Image::SetImage(QImage* picture, bool owned) {
    // Setting the same picture again changes only who owns it; going on would delete the picture
    // about to be kept.
    if (picture == picture_) {
        owned_ = owned;
        return;
    }
    // Compared before the old picture may be deleted. A null on either side counts as a different
    // size.
    const bool sameSize = picture && picture_ && picture->size() == picture_->size();
    if (owned_) delete picture_;
    picture_ = picture;
    owned_ = owned;
    if (!sameSize) InvalidateMeasure();
}

stLayoutSize cV_Image::GetSize(cGraphicsRecord* graphics, IOverlayView* view) {
    if (!IsMeasureValid()) {
        naturalSize_ =
            picture_ ? stLayoutSize{picture_->width(), picture_->height()} : stLayoutSize{};
        SetMeasureValid();
    }
    return naturalSize_;
}

void cV_Image::Draw(cGraphicsRecord* graphics, int32_t width, int32_t height, IOverlayView* view) {
    if (!picture_) return;
    // A picture object without pixels is reported as a failure, whereas having no picture at all
    // simply draws nothing.
    if (picture_->isNull()) {
        graphics->Fail(kStatusInvalidParameter);
        return;
    }
    if (QPainter* painter = graphics->Painter()) {
        // At its natural size: the host's size does not scale it.
        const QRect whole(0, 0, picture_->width(), picture_->height());
        painter->drawImage(whole, *picture_, whole);
    }
}

void* cV_Text::QueryInterface(const stGUID& id) {
    if (id == IID_IV_Text) return static_cast<IV_Text*>(this);
    if (id == IID_IBaseAggregate) return static_cast<IBase*>(this);
    return nullptr;
}

void cV_Text::SetFontName(const std::wstring& name) {
    fontName_ = name;
    InvalidateMeasure();
}

void cV_Text::SetFontSize(uint32_t points) {
    StoreAndInvalidate(fontSize_, points);
}

void cV_Text::SetFontStyle(int32_t style) {
    fontStyle_ = style;
    InvalidateMeasure();
}

void cV_Text::SetText(const std::wstring& text) {
    StoreAndInvalidate(text_, text);
}

void cV_Text::SetVerticalTextAlignment(int32_t value) {
    StoreAndInvalidate(verticalTextAlignment_, value);
}

void cV_Text::SetHorizontalTextAlignment(int32_t value) {
    StoreAndInvalidate(horizontalTextAlignment_, value);
}

QFont cV_Text::Font() const {
    QFont font(ToQString(fontName_));
    font.setPointSizeF(fontSize_);
    // The style is a set of bits, so bold and underline, for example, can be combined.
    font.setBold(fontStyle_ & kFontBold);
    font.setItalic(fontStyle_ & kFontItalic);
    font.setUnderline(fontStyle_ & kFontUnderline);
    font.setStrikeOut(fontStyle_ & kFontStrikeOut);
    return font;
}

int cV_Text::AlignmentFlags() const {
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    auto pick = [](const int* table, int32_t value) {
        // Values 0, 1 and 2 pick left, centre, right or top, centre, bottom; a value outside that
        // range counts as 0.
        return table[value >= 0 && value <= 2 ? value : 0];
    };
    return pick(horizontal, horizontalTextAlignment_) | pick(vertical, verticalTextAlignment_);
}

double cV_Text::EndRoom(QPaintDevice* device) const {
    const double dpi = device ? device->logicalDpiY() : 96.0;
    // Points become pixels at 72 points to the inch, then a sixth is taken: 12 points at 96 dpi
    // are 16 pixels, giving about 2.67.
    return fontSize_ * dpi / 72.0 / 6.0;
}

stLayoutSize cV_Text::GetSize(cGraphicsRecord* graphics, IOverlayView* view) {
    if (IsMeasureValid()) return measuredSize_;
    // An empty text keeps this zero size, with no room added at the ends.
    measuredSize_ = {};
    if (!text_.empty()) {
        // Measured for the device drawn on; without one, for a picture of the layer's kind.
        static const QImage reference(1, 1, QImage::Format_ARGB32);
        QPaintDevice* device = graphics && graphics->painter && graphics->painter->device()
                                   ? graphics->painter->device()
                                   : const_cast<QImage*>(&reference);
        const QFontMetricsF metrics(Font(), device);
        const QRectF extent =
            metrics.boundingRect(QRectF(0, 0, 0, 0), AlignmentFlags(), ToQString(text_));
        // Strings were always measured with a sixth of an em of room at either end, which
        // keeps neighbouring texts apart; drawing leaves the same room.
        const double room = 2 * EndRoom(device);
        // Rounded up so that no fraction of a pixel is lost: an extent of 30.2 with 5.33 of room
        // gives 35.53 and so 36.
        measuredSize_ = {int32_t(std::ceil(extent.width() + room)),
                         int32_t(std::ceil(extent.height()))};
    }
    SetMeasureValid();
    return measuredSize_;
}

void cV_Text::Draw(cGraphicsRecord* graphics, int32_t width, int32_t height, IOverlayView* view) {
    if (text_.empty() || !HasAlpha(foreground_)) return;
    QPainter* painter = graphics->Painter();
    if (!painter) return;
    const int savedHint = graphics->textRenderingHint;
    const bool savedSmoothing = painter->testRenderHint(QPainter::TextAntialiasing);
    // When the hint already matches, the painter's smoothing is neither changed nor restored.
    const bool changeHint = renderingHint_ != savedHint;
    if (changeHint) {
        graphics->textRenderingHint = renderingHint_;
        // 1 and 2 draw single-bit glyphs; the others smooth them.
        painter->setRenderHint(QPainter::TextAntialiasing,
                               renderingHint_ == 0 ? savedSmoothing : renderingHint_ >= 3);
    }
    painter->setFont(Font());
    painter->setPen(QColor::fromRgba(foreground_));
    const double room = EndRoom(painter->device());
    // The room taken off here at both ends is what GetSize added, so a text given its measured
    // width has its full extent to draw in.
    painter->drawText(QRectF(room, 0, width - 2 * room, height), AlignmentFlags(),
                      ToQString(text_));
    // Only the hint and the smoothing are put back; the font and the pen stay set on the painter.
    if (changeHint) {
        graphics->textRenderingHint = savedHint;
        painter->setRenderHint(QPainter::TextAntialiasing, savedSmoothing);
    }
}

}  // namespace meshview
