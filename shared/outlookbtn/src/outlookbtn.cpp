#include "outlookbtn/outlookbtn.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TOutlookBtn::TOutlookBtn(QWidget* parent) : QWidget(parent) {
    resize(30, 30);
    // Not opaque: the parent's background shows wherever the button paints nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    QFont f("MS Sans Serif");
    f.setPointSize(8);
    setFont(f);
    fCaption_ = objectName().left(MaxCaptionLength);
}

void TOutlookBtn::setBitmap(const QImage& bitmap) {
    fBitmap_ = bitmap.copy();
    update();
}

QColor TOutlookBtn::transparentColor() const {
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
    if (cut == fCaption_) return;
    fCaption_ = cut;
    update();
}

namespace {

QImage withoutColour(const QImage& image, QColor transparentColour) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparentColour.rgb() & 0x00FFFFFF;
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col)
            if ((line[col] & 0x00FFFFFF) == key) line[col] = 0;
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
        bRect_ = QRect(bx, by, fBitmap_.width(), fBitmap_.height());
        const int shift = pushed_ ? 1 : 0;
        DrawTransparentBitmap(painter, fBitmap_, bx + shift, by + shift, transparentColor());
    }

    if (!fCaption_.isEmpty()) {
        int top = fBitmap_.isNull() ? (height() - th) / 2 : bRect_.bottom() + 1 + 3;
        int left = 0;
        if (pushed_) {
            top += 1;
            left = 2;
        }
        const QRect textRect(left, top, width() - left, th);
        if (fChecked_) {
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
        const int w = width() - 1, h = height() - 1;
        painter.setPen(topLeft);
        painter.drawLine(0, 0, w, 0);
        painter.drawLine(0, 0, 0, h);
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
    emit mousePressed(event->button(), event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        pushed_ = true;
        update();
    }
}

void TOutlookBtn::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseReleased(event->button(), event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPushed = pushed_;
    fMouseOver_ = inside;
    pushed_ = false;
    update();
    if (inside && wasPushed) emit clicked();
}
