/*
 * Paints a flat picture button and turns mouse events into its pushed and hover state, its
 * repaints and its signals. The event handlers change only flags and call update(); paintEvent
 * then derives the whole look from the flags, the style, the picture and the caption. The picture
 * goes through withoutColour, which clears the transparent colour and then works inwards through
 * the soft edges around it. The helpers in the unnamed namespace keep no state, so the static
 * functions can use them without a button.
 */
#include "outlookbtn/outlookbtn.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

TOutlookBtn::TOutlookBtn(QWidget* parent) : QWidget(parent) {
    resize(30, 30);
    // Not opaque: the parent's background shows wherever the button paints nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoved
    // would stay silent on plain hovering.
    setMouseTracking(true);
    QFont f("MS Sans Serif");
    f.setPointSize(8);
    setFont(f);
    fCaption_ = objectName().left(MaxCaptionLength);
}

void TOutlookBtn::setBitmap(const QImage& bitmap) {
    // A deep copy, so the button does not depend on pixel memory that the caller's image may only
    // wrap.
    fBitmap_ = bitmap.copy();
    update();
}

QColor TOutlookBtn::transparentColor() const {
    // Without a picture there is no bottom-left pixel to read; the result is an invalid QColor.
    if (fBitmap_.isNull()) return {};
    return fBitmap_.pixelColor(0, fBitmap_.height() - 1);
}

void TOutlookBtn::setChecked(bool checked) {
    if (checked == fChecked_) return;
    fChecked_ = checked;
    update();
}

void TOutlookBtn::setStyle(BStyle style) {
    if (style == fStyle_) return;
    fStyle_ = style;
    update();
}

void TOutlookBtn::setCaption(const QString& caption) {
    QString cut = caption.left(MaxCaptionLength);
    // Compares the cut text: a new caption that differs only after the 40th character changes
    // nothing and needs no repaint.
    if (cut == fCaption_) return;
    fCaption_ = cut;
    update();
}

namespace {

// The shades that a drawing program leaves next to the transparent colour are no colour of the
// picture either.
constexpr int kTolerance = 24;

// Each channel is compared by itself and alpha is ignored. For the key (255, 0, 255), the pixel
// (231, 24, 231) is still near and (230, 0, 255) is not.
bool nearKey(QRgb pixel, QRgb key) {
    return std::abs(qRed(pixel) - qRed(key)) <= kTolerance &&
           std::abs(qGreen(pixel) - qGreen(key)) <= kTolerance &&
           std::abs(qBlue(pixel) - qBlue(key)) <= kTolerance;
}

// Whether a pixel looks like a shade of the transparent colour: its colour leans the same way
// from grey (a dark or pale magenta for magenta), clearly.
bool tintedLike(QRgb pixel, QRgb key) {
    // Takes the mean off each channel and compares the directions of what is left. Magenta (255,
    // 0, 255) leans (85, -170, 85); the dark (128, 0, 128) leans about (43, -85, 43), the same
    // way, and counts as tinted. A grey, black or white key leans nowhere, so kLength is 0 and no
    // pixel is tinted like it.
    const double p[] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
    const double k[] = {double(qRed(key)), double(qGreen(key)), double(qBlue(key))};
    const double pGrey = (p[0] + p[1] + p[2]) / 3, kGrey = (k[0] + k[1] + k[2]) / 3;
    double dot = 0, pLength = 0, kLength = 0;
    for (int c = 0; c < 3; ++c) {
        dot += (p[c] - pGrey) * (k[c] - kGrey);
        pLength += (p[c] - pGrey) * (p[c] - pGrey);
        kLength += (k[c] - kGrey) * (k[c] - kGrey);
    }
    // Least distance from grey: (110, 90, 110) leans the right way but only by about 16, so it
    // stays a colour of the picture.
    constexpr double kClearly = 32.0;
    return pLength >= kClearly * kClearly && kLength > 0 &&
           dot >= 0.9 * std::sqrt(pLength) * std::sqrt(kLength);
}

// A pixel of a soft edge as the mix of the picture's colour next to it and the transparent
// colour: that colour, as opaque as its share in the mix.
QRgb unmixed(QRgb pixel, QRgb key, QRgb picture) {
    // Projects the pixel onto the line from the picture's colour to the key. With black beside a
    // magenta key, (128, 0, 128) lies about 0.502 of the way to the key and becomes black with
    // alpha 127.
    const int p[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int k[] = {qRed(key), qGreen(key), qBlue(key)};
    const int c[] = {qRed(picture), qGreen(picture), qBlue(picture)};
    double along = 0, length = 0;
    for (int i = 0; i < 3; ++i) {
        along += double(p[i] - c[i]) * (k[i] - c[i]);
        length += double(k[i] - c[i]) * (k[i] - c[i]);
    }
    // The clamp holds pixels that lie beyond either end of the line. Two equal colours give no
    // line to divide by and count as all key.
    const double share = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 1.0;
    return qRgba(c[0], c[1], c[2], int(std::lround((1.0 - share) * 255)));
}

QImage withoutColour(const QImage& image, QColor transparentColour) {
    // One QRgb per pixel, as the casts below need. Writing through scanLine detaches shared data,
    // so the caller's image stays as it was.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparentColour.rgb();
    const int w = masked.width(), h = masked.height();
    // Marks the pixels already dealt with: first those near the key, later also the soft-edge
    // pixels, although these may stay partly visible.
    std::vector<bool> clear(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < w; ++col)
            if (nearKey(line[col], key)) {
                line[col] = 0;
                clear[size_t(row) * w + col] = true;
            }
    }
    // From there, through the shades of the transparent colour that a soft edge leaves (also a
    // band of them), each keeps its own colour, as translucent as its share of the transparent
    // colour: no fringe of that colour on the button's face.
    std::vector<std::pair<int, int>> reached;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (clear[size_t(row) * w + col]) reached.emplace_back(row, col);
    // A flood fill with a stack. A pixel is marked before it is pushed, so it goes in once at most
    // and the loop ends.
    while (!reached.empty()) {
        const auto [row, col] = reached.back();
        reached.pop_back();
        for (int y = std::max(0, row - 1); y <= std::min(h - 1, row + 1); ++y)
            for (int x = std::max(0, col - 1); x <= std::min(w - 1, col + 1); ++x) {
                QRgb& pixel = reinterpret_cast<QRgb*>(masked.scanLine(y))[x];
                // The fill stops at colours that are not tinted. A tinted detail that touches no
                // cleared pixel is therefore never reached and keeps its colour.
                if (clear[size_t(y) * w + x] || !tintedLike(pixel, key)) continue;
                clear[size_t(y) * w + x] = true;
                reached.emplace_back(y, x);
                // The picture's own colour beside it, where there is one.
                QRgb picture = 0;
                bool found = false;
                for (int v = std::max(0, y - 1); v <= std::min(h - 1, y + 1) && !found; ++v)
                    for (int u = std::max(0, x - 1); u <= std::min(w - 1, x + 1) && !found; ++u) {
                        const QRgb next = reinterpret_cast<const QRgb*>(masked.constScanLine(v))[u];
                        // Pixels that the fill has changed are marked in clear and never serve as
                        // the picture's colour, so the result does not depend on the order in
                        // which the fill visits them.
                        found = !clear[size_t(v) * w + u] && !tintedLike(next, key);
                        if (found) picture = next;
                    }
                // No colour of the picture beside it means the pixel lies inside a wide band of
                // shades; it vanishes altogether.
                pixel = found ? unmixed(pixel, key, picture) : 0;
            }
    }
    return masked;
}

}  // namespace

void TOutlookBtn::DrawTransparentBitmap(QPainter& painter, const QImage& image, int x, int y,
                                        QColor transparentColour) {
    if (image.isNull()) return;
    painter.drawImage(x, y, withoutColour(image, transparentColour));
}

QImage TOutlookBtn::TransparentBitmap(const QImage& bitmap) {
    if (bitmap.isNull()) return {};
    return withoutColour(bitmap, bitmap.pixelColor(0, bitmap.height() - 1));
}

// Paints from back to front: face, picture, caption, frame. The frame comes last so that neither
// picture nor caption covers it.
void TOutlookBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r(0, 0, width(), height());
    const QPalette& pal = palette();
    const bool outlookHover = fMouseOver_ && fStyle_ == bsOutlook;
    if (outlookHover) painter.fillRect(r, pal.color(QPalette::Button));

    painter.setFont(font());
    QColor textColour =
        outlookHover ? pal.color(QPalette::ButtonText) : pal.color(QPalette::WindowText);
    const int th = QFontMetrics(font()).height();

    if (!fBitmap_.isNull()) {
        const int bx = (width() - fBitmap_.width()) / 2;
        const int by = fCaption_.isEmpty() ? (height() - fBitmap_.height()) / 2
                                           : (height() - fBitmap_.height() - th) / 2;
        // Recorded without the pushed shift: the caption is placed from it and adds its own shift.
        bRect_ = QRect(bx, by, fBitmap_.width(), fBitmap_.height());
        const int shift = pushed_ ? 1 : 0;
        DrawTransparentBitmap(painter, fBitmap_, bx + shift, by + shift, transparentColor());
    }

    if (!fCaption_.isEmpty()) {
        // QRect::bottom() is the last row inside the picture, so + 1 gives the first row below it
        // and + 3 the gap.
        int top = fBitmap_.isNull() ? (height() - th) / 2 : bRect_.bottom() + 1 + 3;
        int left = 0;
        if (pushed_) {
            top += 1;
            // Moving the left edge by 2 also narrows the rectangle by 2, so the centred text moves
            // by 1, in step with the picture.
            left = 2;
        }
        const QRect textRect(left, top, width() - left, th);
        if (fChecked_) {
            // Only the measured text gets a background, clipped to the caption's rectangle in case
            // the caption is wider than the button.
            const QRect ink =
                painter.fontMetrics()
                    .boundingRect(textRect, Qt::AlignHCenter | Qt::TextExpandTabs, fCaption_)
                    .intersected(textRect);
            painter.fillRect(ink, pal.color(QPalette::Button));
            textColour = pal.color(QPalette::ButtonText);
        }
        painter.setPen(textColour);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextExpandTabs, fCaption_);
    }

    // One-pixel frame: raised = highlight top and left, shadow bottom and right.
    auto frame = [&](bool sunken) {
        const QColor light = pal.color(QPalette::Light);
        const QColor dark = pal.color(QPalette::Dark);
        const QColor topLeft = sunken ? dark : light;
        const QColor bottomRight = sunken ? light : dark;
        // drawLine paints both end points, so the last column of a button 30 wide is 29.
        const int w = width() - 1, h = height() - 1;
        painter.setPen(topLeft);
        painter.drawLine(0, 0, w, 0);
        painter.drawLine(0, 0, 0, h);
        // Drawn second, so the top-right and bottom-left corners take this colour.
        painter.setPen(bottomRight);
        painter.drawLine(0, h, w, h);
        painter.drawLine(w, 0, w, h);
    };
    switch (fStyle_) {
        case bsNormal:
            frame(pushed_);
            break;
        case bsMSOffice:
        case bsOutlook:
            // Pushed goes before hover: a button held down looks sunken whether or not the mouse
            // is over it.
            if (pushed_)
                frame(true);
            else if (fMouseOver_)
                frame(false);
            break;
        case bsNone:
            break;
    }
}

void TOutlookBtn::enterEvent(QEnterEvent* event) {
    fMouseOver_ = true;
    // The other two styles look the same with and without the mouse, so they need no repaint.
    if (hoverStyle()) update();
    QWidget::enterEvent(event);
}

void TOutlookBtn::leaveEvent(QEvent* event) {
    fMouseOver_ = false;
    if (hoverStyle()) update();
    QWidget::leaveEvent(event);
}

void TOutlookBtn::mouseMoveEvent(QMouseEvent* event) {
    if (fStyle_ != bsNone) fMouseOver_ = true;  // no repaint: enter already painted
    emit mouseMoved(event->position().toPoint());
}

void TOutlookBtn::mousePressEvent(QMouseEvent* event) {
    // Sent for every mouse button and before the state changes: a slot still sees pushed() as it
    // was.
    emit mousePressed(event->button(), event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        pushed_ = true;
        update();
    }
}

void TOutlookBtn::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    // Qt keeps sending the mouse to the widget where the press began, so the release can lie
    // outside; that cancels the click.
    const bool inside = rect().contains(event->position().toPoint());
    // Kept before the flag is cleared: a release without a left press on this button gives no
    // click.
    const bool wasPushed = pushed_;
    fMouseOver_ = inside;
    pushed_ = false;
    update();
    // Emitted last, when the state is settled: a slot sees pushed() false.
    if (inside && wasPushed) emit clicked();
}
